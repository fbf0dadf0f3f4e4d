/*
 * Carries out one file action (move, copy, delete, trash or link) on the marked files of a search
 * result list and reports one line per file. TFileActionRun gathers the marked, unremoved files
 * when it is built; Run opens the target and the record of moved files, then hands each file to
 * HandleFile. HandleFile checks the file against what the search saw, finds a copy that stays, and
 * acts. Moves may be staged in a batch (moves_), and TPendingLines holds report lines back until
 * their batch commits, so lines keep file order and carry commit failures. Record updates marks
 * and totals, and the Describe functions word a line in English.
 */
#include "results/FileActions.h"

#include "engine/ITunesInformation.h"
#include "engine/Progress.h"
#include "engine/SearchMethods.h"
#include "engine/UsePropertyFile.h"
#include "results/FileTransfer.h"
#include "results/MovedFiles.h"
#include "results/StayingCopy.h"
#include "shell/Diverse.h"
#include "shell/FolderChecks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace ts {

namespace {

// Text after the last slash; a path with no slash comes back whole, and one ending in a slash
// gives an empty name. For example, "/a/b.txt" gives "b.txt".
std::string FileNameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Marks DoneInAction as Removed however the run ends.
class TCommitDoneMarks {
public:
    explicit TCommitDoneMarks(TUseFileList& list) : list_(list) {}
    // The destructor also runs when Run throws, so files already done still reach the list as
    // Removed.
    ~TCommitDoneMarks() { list_.CommitDoneMarks(); }
    TCommitDoneMarks(const TCommitDoneMarks&) = delete;
    TCommitDoneMarks& operator=(const TCommitDoneMarks&) = delete;

private:
    TUseFileList& list_;
};

// Only Ok, Problem and Message change; Other and the other fields keep what they held.
void SetFailure(TActionLine& line, TFailure failure)
{
    line.Ok = false;
    line.Problem = failure.Problem;
    line.Message = std::move(failure.Message);
}

void SetSystemError(TActionLine& line, int error) { SetFailure(line, SystemFailure(error)); }

// A batch is committed at this many staged files or bytes. The first is small, so that
// the report's first lines wait little; each next one holds twice as many files, so
// that a long run pays few flushes (each costs a wait of its own beyond the bytes).
constexpr std::size_t kFirstBatchFiles = 256;
// The file limit doubles after each commit, capped here: 256, 512, 1024, 2048, 4096, then 8192
// from the fifth commit on.
constexpr std::size_t kMostBatchFiles = 8192;
// 256 MiB of staged bytes also forces a commit, however few files are staged.
constexpr std::int64_t kBatchBytes = 256LL << 20;

} // namespace

// batchFiles_ starts at the first limit and grows only in CommitIfFull.
TPendingLines::TPendingLines(TMoveBatch& batch, TRecord record)
    : batch_(batch), record_(std::move(record)), batchFiles_(kFirstBatchFiles)
{
}

// For each item: advance the bar, note the batch size, handle the item, then pass its line to Add,
// marked as staged if the batch grew. bytes(item) is called for every item but counts only for
// staged ones. On an exception the batch is still committed, so staged moves finish and their
// lines are recorded before the rethrow.
void TPendingLines::Run(std::size_t count, TProgress& progress,
                        const std::function<TActionLine(std::int32_t item)>& handle,
                        const std::function<std::int64_t(std::int32_t item)>& bytes)
{
    progress.Bar = TProgressBar{0, static_cast<std::int64_t>(count), 0};
    try {
        for (std::size_t i = 0; i < count; ++i) {
            const auto item = static_cast<std::int32_t>(i);
            ++progress.Bar.Position;
            // A rise in this count after handle means this item's move was staged rather than done
            // at once.
            const std::size_t staged = batch_.Staged();
            TActionLine line = handle(item);
            Add(item, std::move(line), batch_.Staged() > staged, bytes(item));
            CommitIfFull();
            progress.Tick(std::string());
        }
    } catch (...) {
        Commit();
        throw;
    }
    Commit();
}

// A line is recorded at once only when it was not staged and nothing is waiting. Otherwise it
// queues behind earlier staged lines, so lines are reported in item order. For example, if item 1
// is a staged move and item 2 is not, item 2 waits until item 1's batch commits.
void TPendingLines::Add(std::int32_t item, TActionLine line, bool staged, std::int64_t stagedBytes)
{
    if (!staged && pending_.empty()) {
        record_(item, line);
        return;
    }
    if (staged)
        stagedBytes_ += stagedBytes;
    pending_.push_back(TPending{item, std::move(line), staged});
}

void TPendingLines::CommitIfFull()
{
    // After either limit is reached, the file limit doubles. For example, the first commit comes
    // at 256 staged files, and the next waits for 512.
    if (batch_.Staged() >= batchFiles_ || stagedBytes_ >= kBatchBytes) {
        Commit();
        batchFiles_ = std::min(batchFiles_ * 2, kMostBatchFiles);
    }
}

void TPendingLines::Commit()
{
    // The code expects batch_.Commit to return one failure per staged move, in staging order. Each
    // staged pending line takes the next failure in turn, and unstaged lines take none.
    std::vector<TFailure> failures = batch_.Commit();
    std::size_t next = 0;
    for (TPending& pending : pending_) {
        if (pending.Staged) {
            TFailure& failure = failures[next++];
            // A None problem means the staged move succeeded, so the line keeps its Ok.
            if (failure.Problem != TActionProblem::None)
                SetFailure(pending.Line, std::move(failure));
        }
        record_(pending.Item, pending.Line);
    }
    pending_.clear();
    stagedBytes_ = 0;
}

// The what() text names the step, the folder and the system's reason. SystemMessage keeps the
// reason alone, so a front end can word the rest itself.
ETargetFolderError::ETargetFolderError(TKind kind, const std::string& folder, int error)
    : std::runtime_error((kind == TKind::CreateFolder ? "Cannot create the folder " : "Cannot write the record of moved files in ")
                         + folder + ": " + std::strerror(error)),
      Kind(kind), Folder(folder), SystemMessage(std::strerror(error))
{
}

namespace {

// A system error and a change since the search are lines of their own kind.
std::string LinkProblemText(TLinkProblem problem)
{
    // These three give empty text because ReplaceByLink turns them into TActionProblem values of
    // their own and never into LinkFailed.
    switch (problem) {
    case TLinkProblem::None:
    case TLinkProblem::SystemError:
    case TLinkProblem::ChangedSinceSearch:
        break;
    case TLinkProblem::CannotShare:
        return "the file system cannot share blocks between these files; nothing shared";
    case TLinkProblem::ContentDiffers:
        return "the files differ; nothing shared";
    case TLinkProblem::SharedNothing:
        return "the file system shared nothing";
    case TLinkProblem::OtherFileSystem:
        return "the copy that stays is on another file system: no hard link can join them";
    case TLinkProblem::StayingChanged:
        return "the copy that stays changed; not touched";
    }
    // Reached only for a value outside the listed cases.
    return std::string();
}

} // namespace

// Cases that word Other or Message show what HandleFile, ReplaceByLink or the failure put there;
// SystemError shows the system's reason alone.
std::string DescribeProblem(const TActionLine& line)
{
    switch (line.Problem) {
    case TActionProblem::None:
        return std::string();
    case TActionProblem::SystemError:
        return line.Message;
    case TActionProblem::ChangedSinceSearch:
        return "changed since the search; not touched";
    case TActionProblem::ContentDiffers:
        return "its content differs from " + line.Other + ", which stays; not touched";
    case TActionProblem::InsideArchive:
        return "inside the archive " + line.Other + "; not touched";
    case TActionProblem::TargetExists:
        return "a file of that name is already there";
    case TActionProblem::FolderMissing:
        return "its folder does not exist";
    case TActionProblem::NoStayingCopy:
        return "no copy that stays is as the search saw it; not touched";
    case TActionProblem::PathRedirected:
        return "a folder of its path is a symbolic link or no folder now; not touched";
    case TActionProblem::NotSameContent:
        return "only files of same-content groups are replaced by links; not touched";
    case TActionProblem::LinkFailed:
        return LinkProblemText(line.Link);
    case TActionProblem::FolderIsLink:
        return "the folder " + line.Other + " is now a symbolic link, which is not followed; not restored";
    case TActionProblem::FolderIsFile:
        return line.Other + " is now no folder; not restored";
    case TActionProblem::NotListed:
        return "not listed in the record of moved files; not restored (--unlisted restores it)";
    case TActionProblem::NotAsMoved:
        return "its size or content differ from the record of moved files; not restored (--unlisted restores it)";
    case TActionProblem::SkippedLink:
        return "a symbolic link, which is never restored; skipped";
    case TActionProblem::SkippedSpecial:
        return "not a regular file (a named pipe, device or socket); skipped";
    case TActionProblem::SkippedStaging:
        return "a partial copy left by an interrupted move; skipped";
    case TActionProblem::NoTrashFolder:
        return "no trash folder on its file system: " + line.Message;
    case TActionProblem::ChangedAfterCopy:
        return "changed after it was copied; left in place";
    case TActionProblem::RemovedAfterCopy:
        return "removed by another program after it was copied; the copy stays";
    }
    return std::string();
}

// Set notes are joined in this fixed order with "; ", followed by the count of other names. For
// example, kNoteReplaced with OtherNames 2 gives "replaced the file that was there; its other 2
// names remain, so no space was freed".
std::string DescribeNotes(const TActionLine& line)
{
    std::string text;
    const auto add = [&text, &line](TActionNote note, const char* words) {
        if ((line.Notes & note) != 0)
            text += (text.empty() ? "" : "; ") + std::string(words);
    };
    add(kNoteReplaced, "replaced the file that was there");
    add(kNoteNotListed, "not listed in the record of moved files");
    add(kNoteNotAsMoved, "its size or content differ from the record of moved files");
    add(kNoteTookAttributes, "its own owner, mode or times are now those of the copy that stays");
    add(kNoteStayingHandled, "the copy it links to lies in a folder this run also handles");
    if (line.OtherNames > 0)
        text += (text.empty() ? "its other " : "; its other ") + std::to_string(line.OtherNames)
            + (line.OtherNames == 1 ? " name remains" : " names remain") + ", so no space was freed";
    return text;
}

// For example: "/x/a.txt - ok", "/x/a.txt - ok (notes)" or "/x/a.txt - error:"reason"".
std::string DescribeLine(const TActionLine& line)
{
    if (line.Ok && (line.Notes != 0 || line.OtherNames > 0))
        return line.Path + " - ok (" + DescribeNotes(line) + ")";
    if (line.Ok)
        return line.Path + " - ok";
    return line.Path + " - error:\"" + DescribeProblem(line) + "\"";
}

// Appends the path's folder, without its leading slashes, to the target. For example,
// "/home/u/a.txt" with target "/backup" gives "/backup/home/u/". For "/a.txt", start is 1 and
// slash is 0, so nothing is appended and the result is "/backup/".
std::string MirrorFolderName(const std::string& fullPath, const std::string& target)
{
    std::string folder = IncludeTrailingSlash(target);
    const std::size_t slash = fullPath.rfind('/');
    const std::size_t start = fullPath.find_first_not_of('/');
    if (slash != std::string::npos && start != std::string::npos && start <= slash)
        folder += fullPath.substr(start, slash + 1 - start);
    return folder;
}

// With counter 2, "-copy-2" goes between the name's stem and its extension.
std::string CopyName(std::string_view name, int counter)
{
    std::string result(FileStem(name));
    result += "-copy-" + std::to_string(counter);
    result += FileExtension(name);
    return result;
}

// Makes the mirror folder first and throws when it cannot. Then it tries the plain name, then
// -copy-2, -copy-3 and so on, until PathExists reports a name as free.
std::string UniqueTargetName(const std::string& target, const std::string& fullPath)
{
    const std::string folder = MirrorFolderName(fullPath, target);
    if (const int error = MakeFolders(folder); error != 0)
        throw ETargetFolderError(ETargetFolderError::TKind::CreateFolder, folder, error);
    const std::string name = FileNameOf(fullPath);
    std::string candidate = folder + name;
    for (int counter = 2; PathExists(candidate); ++counter)
        candidate = folder + CopyName(name, counter);
    return candidate;
}

// The first pass counts, for each (method, group), the members the run handles and the real files
// it leaves. A group with some handled member and no staying file is lost whole. The second pass
// runs only when such a group exists. It lists every unremoved member of each lost group, and
// separately the archive members whose archive the run does not handle.
std::vector<TWholeGroup> GroupsLostWhole(const TUseFileList& list)
{
    // A member goes with its archive; one whose archive stays is still no copy that
    // stays (the archive may change or go unseen), only worth naming.
    const auto handled = [&list](std::int32_t index) {
        const TUseFileProperty& record = list[index];
        // An archive member is handled exactly when its archive is.
        const std::int32_t owner = record.IsArchiveMember(index) ? record.ArchiveLink : index;
        return list[owner].Marked && !list[owner].Removed;
    };
    struct TCount {
        std::int32_t Handled = 0;
        std::int32_t Staying = 0; // real files the run does not take
    };
    std::map<std::pair<int, std::int32_t>, TCount> counts;
    for (std::int32_t index = 0; index < list.Count(); ++index) {
        const TUseFileProperty& record = list[index];
        if (record.Removed)
            continue;
        const bool goes = handled(index);
        // Archive members never count as staying, even when their archive stays.
        const bool stays = !goes && !record.IsArchiveMember(index);
        for (int method = kFirstMethod; method <= kLastMethod; ++method) {
            const std::int32_t group = record.Viewed.GroupOf(method);
            // A negative group means the file is in no group of that method.
            if (group < 0)
                continue;
            TCount& count = counts[{method, group}];
            count.Handled += goes ? 1 : 0;
            count.Staying += stays ? 1 : 0;
        }
    }
    std::vector<TWholeGroup> lost;
    std::map<std::pair<int, std::int32_t>, std::size_t> positions;
    for (const auto& [key, count] : counts)
        if (count.Handled > 0 && count.Staying == 0) {
            positions[key] = lost.size();
            lost.push_back(TWholeGroup{key.first, key.second, {}, {}});
        }
    if (lost.empty())
        return lost;
    for (std::int32_t index = 0; index < list.Count(); ++index) {
        if (list[index].Removed)
            continue;
        for (int method = kFirstMethod; method <= kLastMethod; ++method) {
            const auto found = positions.find({method, list[index].Viewed.GroupOf(method)});
            if (found == positions.end())
                continue;
            TWholeGroup& group = lost[found->second];
            group.Files.push_back(index);
            // A file in several lost groups is listed in each of them.
            if (list[index].IsArchiveMember(index) && !handled(index))
                group.ArchiveCopies.push_back(index);
        }
    }
    return lost;
}

// The folder a move or copy puts files into, opened once: the mirror folders below it
// are made and opened without following links.
class TMoveTarget {
public:
    // The target itself is opened following links. A failure is kept in error_ and thrown by the
    // first NameFor, so the run fails at its first file rather than here.
    explicit TMoveTarget(const std::string& target) : target_(IncludeTrailingSlash(target))
    {
        error_ = TOpenFolder::OpenFollowing(target_, root_);
    }

    // A free name in the file's mirror folder; throws ETargetFolderError when the
    // folder cannot be made.
    TAnchoredName NameFor(const std::string& fullPath, std::string& targetPath) const
    {
        const std::string folder = MirrorFolderName(fullPath, target_);
        TAnchoredName name;
        int error = error_;
        // The mirror folder is opened relative to the target by the part of its path below the
        // target.
        if (error == 0)
            error = root_.OpenBelow(folder.substr(target_.size()), true, name.Folder);
        if (error != 0)
            throw ETargetFolderError(ETargetFolderError::TKind::CreateFolder, folder, error);
        const std::string fileName = FileNameOf(fullPath);
        name.Name = fileName;
        struct stat info {};
        // Each name that already exists (Stat returns 0) makes way for the next counter, starting
        // at -copy-2.
        for (int counter = 2; name.Stat(info) == 0; ++counter)
            name.Name = CopyName(fileName, counter);
        targetPath = folder + name.Name;
        return name;
    }

private:
    std::string target_;
    TOpenFolder root_;
    int error_ = 0;
};

namespace {

// A function-local static, so there is one hook for the process. It starts empty, so CallHook does
// nothing until SetActionHook sets one.
TActionHook& ActionHook()
{
    static TActionHook hook;
    return hook;
}

void CallHook(TActionHookPoint point, const std::string& path)
{
    if (ActionHook())
        ActionHook()(point, path);
}

} // namespace

void SetActionHook(TActionHook hook)
{
    ActionHook() = std::move(hook);
}

// Takes the marked, unremoved files in list order. handled_ flags them by index and
// handledFolders_ holds their folder indices; staying_ receives the flags, and HandleFile uses the
// folders for kNoteStayingHandled.
TFileActionRun::TFileActionRun(TUseFileList& list, TFileAction action, std::string target)
    : list_(list), action_(action), target_(std::move(target)), handled_(static_cast<std::size_t>(list.Count()))
{
    for (std::int32_t index = 0; index < list_.Count(); ++index)
        if (list_[index].Marked && !list_[index].Removed) {
            files_.push_back(index);
            handled_[static_cast<std::size_t>(index)] = true;
            handledFolders_.insert(list_[index].Item.PathIndex);
        }
    staying_ = std::make_unique<TStayingCopies>(list_, handled_, TOverlayMounts::OfThisSystem());
}

TFileActionRun::~TFileActionRun() = default;

void TFileActionRun::AllowWholeGroups(const std::vector<TWholeGroup>& groups)
{
    staying_->AllowWholeGroups(groups);
}

// Steps in order: clear the done marks (not in a dry run), open the move target, set how much
// content comparison the staying check leaves to the action, arm the commit of done marks, open
// the record of moved files for a real move, then handle every file.
void TFileActionRun::Run(TActionReport& report, TProgress& progress)
{
    if (!dryRun_)
        list_.SetDoneMarks(false);
    if (action_ == TFileAction::Move || action_ == TFileAction::Copy)
        moveTarget_ = std::make_unique<TMoveTarget>(target_);
    // Sharing blocks compares the files in the kernel, which shares no range that
    // differs; a dry run still reads them to tell what would be done.
    const bool kernelCompares = action_ == TFileAction::Link && linkKind_ == TLinkKind::SharedBlocks && !dryRun_;
    staying_->LeaveContentToAction(kernelCompares ? kShareBlocksWholeUpTo : 0);
    // Armed before the record is opened, so its destructor commits the marks even when opening the
    // record throws.
    TCommitDoneMarks commit(list_);
    // The record of what this run moved, so that a restore knows the files as its own.
    TMovedManifest manifest;
    if (action_ == TFileAction::Move && !dryRun_)
        if (const int error = manifest.Open(target_); error != 0)
            throw ETargetFolderError(ETargetFolderError::TKind::WriteRecord, target_, error);
    TLibraryTrackRemoval libraryTracks(list_); // the library is rewritten once, when the run ends
    // Points at a local of this call, so it is valid only while Run is running; PerformFileAction,
    // which uses it, runs only from here.
    libraryTracks_ = &libraryTracks;
    const auto file = [this](std::int32_t item) { return files_[static_cast<std::size_t>(item)]; };
    // In a real move the record lists each moved file with its target before the line is reported;
    // in other runs the record is not open.
    TPendingLines lines(moves_, [this, &report, &manifest, file](std::int32_t item, const TActionLine& line) {
        if (line.Ok && manifest.IsOpen())
            manifest.AddMoved(line.Path, line.Target);
        Record(file(item), line, report);
    });
    lines.Run(
        files_.size(), progress, [this, file](std::int32_t item) { return HandleFile(file(item)); },
        [this, file](std::int32_t item) { return list_[file(item)].Item.Size; });
}

// freedSize_ grows in a dry run too. A copy leaves its file marked. A link only unmarks it. A
// move, delete or trash also sets DoneInAction, which TCommitDoneMarks turns into Removed.
void TFileActionRun::Record(std::int32_t index, const TActionLine& line, TActionReport& report)
{
    if (line.Ok) {
        freedSize_ += line.Bytes;
        // A link keeps the path: the file stays in its group, no longer marked.
        if (!dryRun_ && action_ == TFileAction::Link)
            list_[index].Marked = false;
        else if (!dryRun_ && action_ != TFileAction::Copy) {
            list_[index].DoneInAction = true;
            list_[index].Marked = false;
        }
    } else {
        ++failures_;
    }
    report.Line(line);
}

// Steps in order: refuse archive members; reopen the file and compare it with the search; require
// a same-content group for a link; require a copy that stays for every action but copy; stop in a
// dry run; otherwise act.
TActionLine TFileActionRun::HandleFile(std::int32_t index)
{
    const TUseFileProperty& record = list_[index];
    TActionLine line;
    line.Path = list_.FullPath(index);
    if (record.IsArchiveMember(index)) {
        line.Problem = TActionProblem::InsideArchive;
        line.Other = list_.FullPath(record.ArchiveLink);
        return line;
    }
    CallHook(TActionHookPoint::BeforeChecks, line.Path);
    TOpenedFile file;
    int error = 0;
    switch (OpenAsSearched(record, line.Path, file, error)) {
    case TStampCheck::Unchanged:
        break;
    case TStampCheck::Unreadable:
        // ELOOP or ENOTDIR means a folder of the path became a link or a non-folder since the
        // search.
        if (error == ELOOP || error == ENOTDIR)
            line.Problem = TActionProblem::PathRedirected;
        else
            SetSystemError(line, error);
        return line;
    case TStampCheck::Changed:
        line.Problem = TActionProblem::ChangedSinceSearch;
        return line;
    }
    // Starts as the searched size and drops to 0 when other names keep the blocks.
    line.Bytes = record.Item.Size;
    if (action_ == TFileAction::Link && record.Viewed.GroupOf(smContent) < 0) {
        line.Problem = TActionProblem::NotSameContent;
        return line;
    }
    std::int32_t stayingIndex = -1;
    if (action_ != TFileAction::Copy) {
        const TStayingVerdict staying = staying_->Check(index, file);
        // A link needs a real file of the same content to point at.
        if (!staying.Found || (action_ == TFileAction::Link && staying.ContentCopy < 0)) {
            line.Problem = staying.Found ? TActionProblem::NoStayingCopy : staying.Problem;
            line.Other = staying.Other;
            line.Message = staying.Message;
            return line;
        }
        stayingIndex = staying.ContentCopy;
        // The names its inode keeps elsewhere: they hold its blocks after it goes.
        line.OtherNames = static_cast<std::int64_t>(file.Info.st_nlink) - 1;
        if (line.OtherNames > 0)
            line.Bytes = 0;
    }
    if (action_ == TFileAction::Link) {
        line.Target = list_.FullPath(stayingIndex);
        if (handledFolders_.contains(list_[stayingIndex].Item.PathIndex))
            line.Notes |= kNoteStayingHandled;
    }
    if (dryRun_) {
        line.Ok = true;
        // Shows the plain mirror name. It makes no folder and adds no copy counter, so a real run
        // can choose another name.
        if (action_ == TFileAction::Move || action_ == TFileAction::Copy)
            line.Target = MirrorFolderName(line.Path, target_) + FileNameOf(line.Path);
        return line;
    }
    if (action_ == TFileAction::Link) {
        CallHook(TActionHookPoint::BeforeAct, line.Path);
        ReplaceByLink(file, stayingIndex, line);
        return line;
    }
    CallHook(TActionHookPoint::BeforeAct, line.Path);
    PerformFileAction(file, line);
    return line;
}

// The copy that stays is reopened and checked against the search again before anything is
// replaced. If it changed, the line gets NoStayingCopy and nothing is touched.
void TFileActionRun::ReplaceByLink(const TOpenedFile& file, std::int32_t stayingIndex, TActionLine& line)
{
    TOpenedFile staying;
    int error = 0;
    if (OpenAsSearched(list_[stayingIndex], line.Target, staying, error) != TStampCheck::Unchanged) {
        line.Problem = TActionProblem::NoStayingCopy;
        return;
    }
    TLinkOutcome outcome;
    switch (linkKind_) {
    case TLinkKind::SharedBlocks:
        outcome = ShareBlocks(file, staying);
        line.OtherNames = 0; // shared blocks serve every name of the inode
        break;
    case TLinkKind::Hard:
        outcome = ReplaceByHardLink(file, staying);
        break;
    case TLinkKind::Symbolic:
    case TLinkKind::SymbolicRelative:
        outcome = ReplaceBySymbolicLink(file, line.Path, line.Target, linkKind_ == TLinkKind::SymbolicRelative);
        break;
    }
    line.Ok = outcome.Ok;
    // The link's own count of freed bytes replaces the earlier figure.
    line.Bytes = outcome.Freed;
    if (!outcome.Lost.empty())
        line.Notes |= kNoteTookAttributes;
    switch (outcome.Problem) {
    case TLinkProblem::None:
        break;
    case TLinkProblem::SystemError:
        line.Problem = TActionProblem::SystemError;
        line.Message = outcome.Error;
        break;
    case TLinkProblem::ChangedSinceSearch:
        line.Problem = TActionProblem::ChangedSinceSearch;
        break;
    // Every other link problem becomes LinkFailed, keeping its detail in Link for LinkProblemText.
    default:
        line.Problem = TActionProblem::LinkFailed;
        line.Link = outcome.Problem;
    }
}

// Acts only when the name still leads to the file that was opened; the line stays failed unless
// the action succeeds.
void TFileActionRun::PerformFileAction(TOpenedFile& file, TActionLine& line)
{
    line.Ok = false;
    const TFileState state = TFileState::Of(file.Info);
    // The name must still be the file that was opened and checked.
    if (int error = 0; !StillTheSame(file.Name, state, error)) {
        if (error != 0)
            SetSystemError(line, error);
        else
            line.Problem = TActionProblem::ChangedSinceSearch;
        return;
    }
    TFailure failure;
    switch (action_) {
    case TFileAction::Copy: {
        const TAnchoredName target = moveTarget_->NameFor(line.Path, line.Target);
        std::string error;
        line.Ok = CopyFile(file.Fd(), target, error);
        if (!line.Ok)
            failure = {TActionProblem::SystemError, error};
        break;
    }
    case TFileAction::Move: {
        TAnchoredName target = moveTarget_->NameFor(line.Path, line.Target);
        TAnchoredName source;
        source.Name = file.Name.Name;
        source.Folder = std::move(file.Name.Folder);
        // A staged move counts as ok here; its real outcome arrives at commit through
        // TPendingLines. The source folder is moved out of file, so file.Name.Folder must not be
        // used after this.
        line.Ok = moves_.Move(std::move(source), std::move(target), state, false, failure) != TMoveBatch::TStep::Failed;
        break;
    }
    case TFileAction::Delete:
        // Removes the name relative to the opened folder, not through the full path.
        line.Ok = unlinkat(file.Name.Folder.Fd(), file.Name.Name.c_str(), 0) == 0;
        if (!line.Ok)
            failure = SystemFailure(errno);
        break;
    case TFileAction::Trash:
        line.Ok = RecycleFile(file.Name, line.Path, failure);
        break;
    }
    // The library loses a track only when its file is gone.
    if (line.Ok && (action_ == TFileAction::Delete || action_ == TFileAction::Trash))
        libraryTracks_->Remove(line.Path);
    // failure is filled only on a failing path, so a successful line is left as it is.
    if (!line.Ok)
        SetFailure(line, std::move(failure));
}

} // namespace ts
