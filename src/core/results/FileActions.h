#pragma once
// Acting on the marked files of a result: delete them, move them to the Trash, move
// them into a folder that mirrors their former paths (so that they can be restored),
// or copy them there.
//
// A run takes every marked file of the list that is not yet removed, in list order:
//   1. an archive member is never touched (its path is relative to its archive);
//   2. the file must still be as the search saw it: a regular file with the recorded
//      size and, where the walk recorded them, device, inode and modification time;
//   3. before a file of a same-content group is removed, it must equal byte for byte
//      a member of its group that stays (not handled in this run, still unchanged);
//   4. then the action itself (PerformFileAction).
// Every file gives one report line. Success sets DoneInAction and clears Marked; the
// run turns DoneInAction into Removed however it ends (stop, halt, error).

#include "results/FileTransfer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

class TLibraryTrackRemoval;
class TProgress;
class TUseFileList;
class TUseFileProperty;

enum class TFileAction { Delete, Trash, Move, Copy };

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
};

struct TActionLine {
    std::string Path; // the file acted on (for a restore: the former path)
    bool Ok = false;
    TActionProblem Problem = TActionProblem::None;
    std::string Message; // the system's message for SystemError
    std::string Other;   // a second path that explains the problem
    std::string Target;  // where a move or copy put the file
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
    TPendingLines(TMoveBatch& batch, TRecord record) : batch_(batch), record_(std::move(record)) {}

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
};

// The report in English, for the command line: "PATH - ok" or "PATH - error: "reason"".
std::string DescribeLine(const TActionLine& line);
// The reason alone, in English ("" for a line that is ok).
std::string DescribeProblem(const TActionLine& line);

// The moved-files layout: /home/ann/a.txt under /mnt/keep/ goes to /mnt/keep/home/ann/
// (the folder's text, ending with "/"; UniqueTargetName creates it).
std::string MirrorFolderName(const std::string& fullPath, const std::string& target);
// "a.txt" with counter 2 gives "a-copy-2.txt"; ".bashrc" gives ".bashrc-copy-2";
// "archive.tar.gz" gives "archive.tar-copy-2.gz".
std::string CopyName(std::string_view name, int counter);
// The full target name for one file: the mirror folder plus the name, or the first
// free CopyName. Throws ETargetFolderError when the mirror folder cannot be created.
std::string UniqueTargetName(const std::string& target, const std::string& fullPath);

// False with the system's message in error. The freedesktop.org Trash: the home
// trash, or .Trash-UID at the top of another file system.
bool RecycleFile(const std::string& path, std::string& error);

// Whether the file at path is still the file the record describes: a regular file of
// the recorded size and, where known, the same device, inode and modification time.
enum class TStampCheck { Unchanged, Changed, Unreadable };
// Unreadable: nothing can be looked up at the path; error holds the errno.
TStampCheck CheckSinceSearch(const TUseFileProperty& record, const std::string& path, int& error);
bool IsUnchangedSinceSearch(const TUseFileProperty& record, const std::string& path);

// Some group of a searched method that would have every file handled by the run.
struct TWholeGroup {
    int Method = 0;
    std::int32_t Group = -1;
    std::vector<std::int32_t> Files; // record indexes, in list order
};
// Every such group, by method and then group number. Members of archives count as kept
// unless their archive is handled; removed files do not count.
std::vector<TWholeGroup> GroupsLostWhole(const TUseFileList& list);

class TFileActionRun {
public:
    // target: the folder for Move and Copy (ending with "/"); ignored otherwise.
    TFileActionRun(TUseFileList& list, TFileAction action, std::string target);

    // The records the run will take, in list order.
    const std::vector<std::int32_t>& Files() const { return files_; }

    // A dry run checks as a real one does and reports what it would do, touching nothing.
    void SetDryRun(bool dryRun) { dryRun_ = dryRun; }

    // Bar: maximum = files - 1, position advanced before each file; one tick after each.
    // EMyStop and EMyHalt from the ticks, ETargetFolderError and other errors pass on,
    // after the done marks are committed.
    void Run(TActionReport& report, TProgress& progress);

    std::int64_t FreedSize() const { return freedSize_; }
    std::int32_t Failures() const { return failures_; }

private:
    // One file, without the checks of the run: the action itself. A move to another
    // file system waits in the run's batch: Ok then says that it was staged.
    bool PerformFileAction(const std::string& fullPath, TActionLine& line);
    TActionLine HandleFile(std::int32_t index);
    void Record(std::int32_t index, const TActionLine& line, TActionReport& report);
    // A member of the record's content group that stays, to compare with; none when
    // every member goes.
    std::optional<std::int32_t> StayingCopy(std::int32_t index);

    TUseFileList& list_;
    TFileAction action_;
    std::string target_;
    bool dryRun_ = false;
    TMoveBatch moves_;
    std::vector<std::int32_t> files_;
    std::vector<bool> handled_; // per record: taken by this run
    std::map<std::int32_t, std::vector<std::int32_t>> contentGroups_;
    std::map<std::int32_t, std::optional<std::int32_t>> stayingCopies_;
    TLibraryTrackRemoval* libraryTracks_ = nullptr; // Run()'s, while it runs
    std::int64_t freedSize_ = 0;
    std::int32_t failures_ = 0;
};

} // namespace ts
