/*
 * Checks a file action before anything is touched, then runs it under a report. RunFileAction
 * builds the run first, so that its file list gives the bytes a move or copy needs. It then
 * refuses the action when a group would lose every copy, unless that is allowed and never for a
 * copy, or when the target folder of a move or copy cannot take the files; the reason goes to
 * stderr and the result is 1. Only when both checks pass does the report call the run and write
 * its lines and summary.
 */
#include "ActionCommand.h"

#include "ActionReport.h"
#include "ByteCount.h"
#include "CommandLine.h"
#include "TerminalProgress.h"

#include "engine/UsePropertyFile.h"
#include "results/StayingCopy.h"
#include "results/MovedFiles.h"
#include "shell/Diverse.h"
#include "shell/FolderChecks.h"
#include "shell/Utf8.h"

#include <algorithm>
#include <cstdio>

namespace ts::cli {

namespace {

// The most file paths, and the most archive paths, that a refusal names; the group count in its
// first line covers the rest.
constexpr std::size_t kListedFiles = 5;

// The files of groups that would lose every copy; empty when there are none.
std::string WholeGroupsRefusal(const TUseFileList& list)
{
    // An empty result means the check passes and RunFileAction goes on to the folder check.
    const std::vector<TWholeGroup> lost = GroupsLeftWithoutCopy(list);
    if (lost.empty())
        return std::string();
    // A copy inside an archive is no copy that stays; the archives are named.
    std::vector<std::string> archives;
    // Each archive is named once, in the order it is first met, however many lost groups keep a
    // copy inside it.
    for (const TWholeGroup& group : lost)
        for (const std::int32_t member : group.ArchiveCopies)
            if (std::string archive = list.FullPath(list[member].ArchiveLink);
                std::find(archives.begin(), archives.end(), archive) == archives.end())
                archives.push_back(std::move(archive));
    // With two lost groups and a copy in an archive the first line reads "2 groups would lose
    // every file outside an archive, among them:".
    std::string text = std::to_string(lost.size()) + (lost.size() == 1 ? " group" : " groups")
        + " would lose every file" + (archives.empty() ? "" : " outside an archive") + ", among them:\n";
    // listed counts every file of every lost group, but only the first kListedFiles are written:
    // with 7 such files, 5 paths appear and 2 are left unnamed.
    std::size_t listed = 0;
    for (const TWholeGroup& group : lost)
        for (const std::int32_t index : group.Files)
            if (listed++ < kListedFiles)
                text += "  " + ReadableText(list.DisplayPath(index)) + "\n";
    for (std::size_t k = 0; k < std::min(archives.size(), kListedFiles); ++k)
        text += "Only a copy inside " + ReadableText(archives[k]) + " would remain.\n";
    return text + "Give --allow-whole-group to act on them all the same.";
}

// Why the folder cannot receive the files, or "". A move's folder first loses the
// partial copies that an interrupted move left there (a dry run only names them).
std::string TargetFolderProblem(const TUseFileList& list, const TActionRequest& request, std::int64_t neededBytes)
{
    const std::string& folder = request.Target;
    const std::string name = ReadableText(folder);
    bool onlyLeftovers = false;
    // The move-only steps need an existing folder; for a copy, or a folder that does not exist,
    // CheckTargetFolder alone decides.
    if (*request.Action == TFileAction::Move && IsFolder(folder)) {
        if (TargetInsideSearch(list, folder))
            return "the target folder lies inside a searched folder: " + name
                + " (the next search would find the moved files as duplicates)";
        // An interrupted move's partial copies are looked for only after the inside-search check,
        // so a refused folder is never cleared.
        const TStaleStaging stale = FindStaleStaging(folder);
        // A dry run removes nothing, so the leftovers are still there when CheckTargetFolder
        // looks; stale.OnlyLeftovers, kept in onlyLeftovers, lets the NotEmpty case below pass.
        if (!stale.Files.empty() && request.DryRun) {
            std::fprintf(stderr, "twinsifter-cli: would remove the partial copies that an interrupted move left in %s "
                         "(%zu files)\n", name.c_str(), stale.Files.size());
            onlyLeftovers = stale.OnlyLeftovers;
        } else if (!stale.Files.empty()) {
            std::fprintf(stderr, "twinsifter-cli: removed the partial copies that an interrupted move left in %s (%zu files)\n",
                         name.c_str(), RemoveStaleStaging(folder, stale));
        }
    }
    // neededBytes is the sum from SizeOf, so the room check covers every file the run would move
    // or copy.
    switch (CheckTargetFolder(folder, neededBytes)) {
    case TTargetFolderProblem::None:
        break;
    case TTargetFolderProblem::NotAFolder:
        return "the target is not an existing folder: " + name;
    case TTargetFolderProblem::NotWritable:
        return "the target folder cannot be written to: " + name;
    case TTargetFolderProblem::NoRoom: {
        // The free space is asked again only to word the message; a negative value gets its own
        // message rather than a size.
        const std::int64_t free = DiskFreeBytes(folder);
        if (free < 0)
            return "the free space of the target folder cannot be found: " + name;
        return "not enough free space on " + name + ": the marked files need " + FormatByteCount(neededBytes) + ", "
            + FormatByteCount(free) + " are free";
    }
    case TTargetFolderProblem::NotEmpty:
        // A dry run's folder that holds only leftovers would be empty after a real run, so it is
        // not refused.
        if (onlyLeftovers)
            break;
        return "the target folder is not empty: " + name + " (choose an empty folder)";
    }
    // Reached for None and for that dry-run case: an empty text means the folder can take the
    // files.
    return std::string();
}

// The bytes a move or copy needs: the sum of Item.Size over the given list indexes; 0 for an empty
// list.
std::int64_t SizeOf(const TUseFileList& list, const std::vector<std::int32_t>& files)
{
    std::int64_t size = 0;
    for (const std::int32_t index : files)
        size += list[index].Item.Size;
    return size;
}

} // namespace

int RunFileAction(TUseFileList& list, const TActionRequest& request, bool json, TTerminalProgress& progress)
{
    // request.Action must hold a value; it is read here without a check.
    const TFileAction action = *request.Action;
    TFileActionRun run(list, action, request.Target);
    run.SetDryRun(request.DryRun);
    run.SetLinkKind(request.Link);
    // Groups that may lose every file are handed to the run only with --allow-whole-group; without
    // it the refusal below stops the action before the run starts.
    if (request.AllowWholeGroup)
        run.AllowWholeGroups(GroupsLostWhole(list));
    std::string refusal;
    // A copy removes nothing, so no group can lose its files and that check is skipped.
    if (action != TFileAction::Copy && !request.AllowWholeGroup)
        refusal = WholeGroupsRefusal(list);
    // The folder is checked only after the whole-group check passed, so a refusal carries one
    // reason.
    if (refusal.empty() && (action == TFileAction::Move || action == TFileAction::Copy))
        refusal = TargetFolderProblem(list, request, SizeOf(list, run.Files()));
    if (!refusal.empty()) {
        // A refusal writes nothing on stdout, not even a summary, and no report is made.
        std::fprintf(stderr, "twinsifter-cli: nothing was touched: %s\n", refusal.c_str());
        return 1;
    }

    TCliReport report(action, request.DryRun, json, progress);
    progress.SetStep(20108);
    // The handled size is read after the run ends, also when it throws, so the summary shows what
    // was done until then.
    return report.Run([&] { run.Run(report, progress); }, [&] { return run.FreedSize(); });
}

} // namespace ts::cli
