#pragma once
// Acting on the marked files of a result: delete them, move them to the Trash, move
// them into a folder that mirrors their former paths (so that they can be restored),
// or copy them there.
//
// A run takes every marked file of the list that is not yet removed, in list order:
//   1. an archive member is never touched (its path is relative to its archive);
//   2. the file is opened through its folder, no link followed on the way, and must
//      still be as the search saw it: a regular file with the recorded size and,
//      where the walk recorded them, device, inode and modification time;
//   3. before it is removed, every group it belongs to must keep a copy that stays
//      (StayingCopy.h), looked for again for each file; only a whole group that the
//      user confirmed goes without one;
//   4. then the action itself, on the name in the folder opened in step 2, once more
//      checked to be the file that was opened.
// Every file gives one report line. A removal sets DoneInAction and clears Marked; the
// run turns DoneInAction into Removed however it ends (stop, halt, error). A copy
// leaves its file in its group as it was.

#include "results/FileTransfer.h"
#include "results/LinkReplace.h"
#include "results/Trash.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

class TMoveTarget;
struct TOpenedFile;
class TStayingCopies;
class TLibraryTrackRemoval;
class TProgress;
class TUseFileList;
class TUseFileProperty;

// Link: the file is replaced by a link to its same-content copy that stays (LinkReplace.h).
enum class TFileAction { Delete, Trash, Move, Copy, Link };

// A folder under the target could not be created: the run ends with this error.
class ETargetFolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Why a file was not handled. SystemError carries strerror's text in Message.
enum class TActionProblem {
    None,
    SystemError,
    ChangedSinceSearch,
    ContentDiffers,    // Other: the member of its group it was compared with
    InsideArchive,     // Other: the archive
    TargetExists,      // a restore that may not replace
    FolderMissing,     // a restore that may not create folders
    NoStayingCopy,     // no other member of its group is still as the search saw it
    NotSameContent,    // a link run: the file is in no same-content group
    LinkFailed,        // a link run: Link says why nothing was replaced
    PathRedirected,    // a folder of its path is no longer a folder (a link took its place)
    FolderIsLink,      // Other: a folder of the former path that is now a symbolic link
    FolderIsFile,      // Other: a folder of the former path that is now no folder
    NotListed,         // a restore of a file the record of moved files does not name
    NotAsMoved,        // a restore of a file whose size or content differ from the record
    SkippedLink,       // a restore: an entry that is a symbolic link
    SkippedSpecial,    // a restore: a named pipe, device or socket
    SkippedStaging,    // a restore: a partial copy left by an interrupted move
};

// What an ok line adds about the file, as bits.
enum TActionNote : std::uint8_t {
    kNoteReplaced = 1,  // a restore replaced the file that was at the former path
    kNoteNotListed = 2, // restored though the record of moved files does not name it
    kNoteNotAsMoved = 4, // restored though its size or content differ from the record
    kNoteTookAttributes = 8, // a hard link: its owner, mode or times are now the staying copy's
    kNoteStayingHandled = 16, // a link to a copy whose folder this run also handles
};

struct TActionLine {
    std::string Path; // the file acted on (for a restore: the former path)
    bool Ok = false;
    TActionProblem Problem = TActionProblem::None;
    std::string Message; // the system's message for SystemError
    TLinkProblem Link = TLinkProblem::None; // for LinkFailed
    std::string Other;   // a second path that explains the problem
    std::string Target;  // where a move or copy put the file
    // Names the file's inode keeps elsewhere after the action: nothing was freed.
    std::int64_t OtherNames = 0;
    std::uint8_t Notes = 0; // TActionNote bits
    // What the line frees (or, for a copy, copies).
    std::int64_t Bytes = 0;
};

// Receives the report lines of a run as they are made.
class TActionReport {
public:
    virtual ~TActionReport() = default;
    virtual void Line(const TActionLine& line) = 0;
};

// Report lines of a run whose moves wait for their batch to be committed: a line is
// recorded at once while nothing waits, else in order when the batch is committed.
class TPendingLines {
public:
    using TRecord = std::function<void(std::int32_t item, const TActionLine& line)>;
    TPendingLines(TMoveBatch& batch, TRecord record);

    // Handles items 0 .. count-1 in order, each by handle (which may stage a move in
    // the batch), with the bar and one tick per item; commits whatever waits however
    // the loop ends. bytes(item): what a staged item adds to the batch.
    void Run(std::size_t count, TProgress& progress, const std::function<TActionLine(std::int32_t item)>& handle,
             const std::function<std::int64_t(std::int32_t item)>& bytes);

private:
    void Add(std::int32_t item, TActionLine line, bool staged, std::int64_t stagedBytes);
    void CommitIfFull();
    void Commit();

    struct TPending {
        std::int32_t Item;
        TActionLine Line;
        bool Staged;
    };
    TMoveBatch& batch_;
    TRecord record_;
    std::vector<TPending> pending_;
    std::int64_t stagedBytes_ = 0;
    std::size_t batchFiles_;
};

// The report in English, for the command line: "PATH - ok" or "PATH - error: "reason"".
std::string DescribeLine(const TActionLine& line);
// The reason alone, in English ("" for a line that is ok).
std::string DescribeProblem(const TActionLine& line);
// The notes of the line, in English, joined by "; " ("" for none).
std::string DescribeNotes(const TActionLine& line);

// The moved-files layout: /home/ann/a.txt under /mnt/keep/ goes to /mnt/keep/home/ann/
// (the folder's text, ending with "/"; UniqueTargetName creates it).
std::string MirrorFolderName(const std::string& fullPath, const std::string& target);
// "a.txt" with counter 2 gives "a-copy-2.txt"; ".bashrc" gives ".bashrc-copy-2";
// "archive.tar.gz" gives "archive.tar-copy-2.gz".
std::string CopyName(std::string_view name, int counter);
// The full target name for one file: the mirror folder plus the name, or the first
// free CopyName. Throws ETargetFolderError when the mirror folder cannot be created.
std::string UniqueTargetName(const std::string& target, const std::string& fullPath);

// Some group of a searched method that would have every real file handled by the run.
struct TWholeGroup {
    int Method = 0;
    std::int32_t Group = -1;
    std::vector<std::int32_t> Files; // record indexes, in list order
    // The members of Files inside archives that the run leaves: the only copies that
    // would remain. Empty when nothing would.
    std::vector<std::int32_t> ArchiveCopies;
};
// Every such group, by method and then group number: some file of it is handled and no
// real file of it stays. A member of an archive goes with its archive and otherwise
// is no copy that stays; removed files do not count.
std::vector<TWholeGroup> GroupsLostWhole(const TUseFileList& list);

// Points in a file's handling where tests step in (to change or swap what the run is
// about to act on); unset in the programs.
enum class TActionHookPoint { BeforeChecks, BeforeAct };
using TActionHook = std::function<void(TActionHookPoint point, const std::string& path)>;
void SetActionHook(TActionHook hook);

class TFileActionRun {
public:
    // target: the folder for Move and Copy (ending with "/"); ignored otherwise.
    TFileActionRun(TUseFileList& list, TFileAction action, std::string target);
    ~TFileActionRun();

    // The user confirmed that these groups (GroupsLeftWithoutCopy, or GroupsLostWhole
    // for all of them) may lose every file: theirs go without a copy that stays.
    void AllowWholeGroups(const std::vector<TWholeGroup>& groups);

    // The records the run will take, in list order.
    const std::vector<std::int32_t>& Files() const { return files_; }

    // For Link: which link replaces the files (shared blocks by default).
    void SetLinkKind(TLinkKind kind) { linkKind_ = kind; }

    // A dry run checks as a real one does and reports what it would do, touching nothing.
    void SetDryRun(bool dryRun) { dryRun_ = dryRun; }

    // Bar: maximum = files - 1, position advanced before each file; one tick after each.
    // EMyStop and EMyHalt from the ticks, ETargetFolderError and other errors pass on,
    // after the done marks are committed.
    void Run(TActionReport& report, TProgress& progress);

    // What the run freed (a file whose inode keeps other names frees nothing), or for
    // a copy what it copied.
    std::int64_t FreedSize() const { return freedSize_; }
    std::int32_t Failures() const { return failures_; }

private:
    TActionLine HandleFile(std::int32_t index);
    // The action itself on the opened file; a move to another file system waits in the
    // run's batch (Ok then says that it was staged).
    void PerformFileAction(TOpenedFile& file, TActionLine& line);
    void Record(std::int32_t index, const TActionLine& line, TActionReport& report);

    void ReplaceByLink(const TOpenedFile& file, std::int32_t stayingIndex, TActionLine& line);

    TUseFileList& list_;
    TFileAction action_;
    std::string target_;
    TLinkKind linkKind_ = TLinkKind::SharedBlocks;
    bool dryRun_ = false;
    TMoveBatch moves_;
    std::vector<std::int32_t> files_;
    std::vector<bool> handled_; // per record: taken by this run
    std::set<std::int32_t> handledFolders_; // their folders' indexes
    std::unique_ptr<TStayingCopies> staying_;
    std::unique_ptr<TMoveTarget> moveTarget_;
    std::map<std::int32_t, std::vector<std::int32_t>> contentGroups_;
    std::map<std::int32_t, std::optional<std::int32_t>> stayingCopies_;
    TLibraryTrackRemoval* libraryTracks_ = nullptr; // Run()'s, while it runs
    std::int64_t freedSize_ = 0;
    std::int32_t failures_ = 0;
};

} // namespace ts
