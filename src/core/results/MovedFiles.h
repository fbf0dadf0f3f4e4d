#pragma once
// Restoring files that a move put into a moved-files folder. The folder mirrors the
// former absolute paths: /mnt/keep/home/ann/a.txt goes back to /home/ann/a.txt.
//
// The listing walks the folder (subfolders first, each followed by its content, then
// the files, in the order the directory gives them) and says of each entry where it
// returns to and whether that place is free. The run moves the chosen files back.

#include "results/FileActions.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ts {

enum class TRestoreRowState : std::uint8_t {
    Normal = 0,
    FolderGone = 1, // a folder that no longer exists at its former place (grey)
    FileExists = 2, // a file is already at the former path (red)
};

struct TRestoreEntry {
    std::string EntryPath;  // inside the moved-files folder; a folder ends with "/"
    std::string FormerPath; // where it returns to; a folder ends with "/"
    bool IsFile = false;
    std::int64_t FileSize = 0;
    TRestoreRowState RowState = TRestoreRowState::Normal;
    std::int32_t Parent = -1; // index of the folder entry it lies in; -1 at the top
    std::int32_t Depth = 0;   // 0 for the top-level folders
};

// "/" plus the path below the moved-files folder. movedFolder ends with "/".
std::string RestorePathOf(const std::string& movedFolder, const std::string& entryPath);

// Calls add for every entry, a folder before its content; entries get indexes 0, 1,
// ... in the order of the calls. Ends early when stop becomes true. Entries that are
// neither folders nor regular files (links, devices) are left out.
void ListMovedFiles(const std::string& movedFolder, const std::function<void(const TRestoreEntry&)>& add,
                    const std::atomic<bool>& stop);

struct TRestoreOptions {
    bool CreateFolders = true; // cbxRestoreCreateDir
    bool Replace = true;       // cbxRestoreCopyExist
};

// The target to move back to, or "" with the reason in line when the file must not or
// cannot be restored. Creates the missing former folders when allowed. Never deletes
// a file: a replaced file is replaced by the move itself, so a failed move loses nothing.
std::string PrepareRestoreTarget(const std::string& formerPath, const TRestoreOptions& options, TActionLine& line);

// Moves one file back through the batch (a move to another file system waits there);
// false with the reason in line.
bool MoveBack(const std::string& entryPath, const std::string& target, const TRestoreOptions& options,
              TMoveBatch& batch, TActionLine& line);

class TRestoreRun {
public:
    // files: the chosen file entries, in tree order.
    TRestoreRun(std::vector<TRestoreEntry> files, TRestoreOptions options);

    // A dry run reports what would happen, touching nothing.
    void SetDryRun(bool dryRun) { dryRun_ = dryRun; }

    // Bar: maximum = files, position advanced before each file; one tick after each.
    // Each line's Path is the former path.
    void Run(TActionReport& report, TProgress& progress);

    std::int64_t RestoredSize() const { return restoredSize_; }
    std::int32_t Failures() const { return failures_; }

private:
    void Record(const TRestoreEntry& file, const TActionLine& line, TActionReport& report);

    std::vector<TRestoreEntry> files_;
    TRestoreOptions options_;
    bool dryRun_ = false;
    std::int64_t restoredSize_ = 0;
    std::int32_t failures_ = 0;
};

} // namespace ts
