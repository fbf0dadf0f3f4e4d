#include "ActionCommand.h"

#include "ActionReport.h"
#include "CommandLine.h"
#include "TerminalProgress.h"

#include "engine/UsePropertyFile.h"
#include "shell/Diverse.h"
#include "shell/FolderChecks.h"
#include "shell/Utf8.h"

#include <cstdio>

namespace ts::cli {

namespace {

constexpr std::size_t kListedFiles = 5;

// The files of groups that would lose every copy; empty when there are none.
std::string WholeGroupsRefusal(const TUseFileList& list)
{
    const std::vector<TWholeGroup> lost = GroupsLostWhole(list);
    if (lost.empty())
        return std::string();
    std::string text = std::to_string(lost.size()) + (lost.size() == 1 ? " group" : " groups")
        + " would lose every file, among them:\n";
    std::size_t listed = 0;
    for (const TWholeGroup& group : lost)
        for (const std::int32_t index : group.Files)
            if (listed++ < kListedFiles)
                text += "  " + ReadableText(list.DisplayPath(index)) + "\n";
    return text + "Give --allow-whole-group to act on them all the same.";
}

// Why the folder cannot receive the files, or "".
std::string TargetFolderProblem(const std::string& folder, std::int64_t neededBytes)
{
    const std::string name = ReadableText(folder);
    switch (CheckTargetFolder(folder, neededBytes)) {
    case TTargetFolderProblem::None:
        break;
    case TTargetFolderProblem::NotAFolder:
        return "the target is not an existing folder: " + name;
    case TTargetFolderProblem::NotWritable:
        return "the target folder cannot be written to: " + name;
    case TTargetFolderProblem::NoRoom: {
        const std::int64_t free = DiskFreeBytes(folder);
        if (free < 0)
            return "the free space of the target folder cannot be found: " + name;
        return "not enough free space on " + name + ": the marked files need " + FormatSizeKb(neededBytes) + ", "
            + FormatSizeKb(free) + " are free";
    }
    case TTargetFolderProblem::NotEmpty:
        return "the target folder is not empty: " + name + " (choose an empty folder)";
    }
    return std::string();
}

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
    const TFileAction action = *request.Action;
    TFileActionRun run(list, action, request.Target);
    run.SetDryRun(request.DryRun);
    std::string refusal;
    if (action != TFileAction::Copy && !request.AllowWholeGroup)
        refusal = WholeGroupsRefusal(list);
    if (refusal.empty() && (action == TFileAction::Move || action == TFileAction::Copy))
        refusal = TargetFolderProblem(request.Target, SizeOf(list, run.Files()));
    if (!refusal.empty()) {
        std::fprintf(stderr, "twinsifter-cli: nothing was touched: %s\n", refusal.c_str());
        return 1;
    }

    TCliReport report(action, request.DryRun, json, progress);
    progress.SetStep(20108);
    return report.Run([&] { run.Run(report, progress); }, [&] { return run.FreedSize(); });
}

} // namespace ts::cli
