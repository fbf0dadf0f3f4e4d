#pragma once
// Restoring files that a move put into a moved-files folder. The folder mirrors the
// former absolute paths: /mnt/keep/home/ann/a.txt goes back to /home/ann/a.txt.
//
// The listing walks the folder (subfolders first, each followed by its content, then
// the files, in the order the directory gives them) and says of each entry where it
// returns to and whether that place is free. The run moves the chosen files back,
// through folders reached without following any link (OpenFolder.h).
//
// Each move run keeps a record of what it moved in its target (TMovedManifest): a
// restore takes back the files it names; others (moved by an earlier version, or put
// there by another hand) only when asked to.

#include "results/FileActions.h"
#include "shell/OpenFolder.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ts {

class TUseFileList;

// What the record says of one moved file.
struct TManifestEntry {
    std::int64_t Size = 0;
    std::uint64_t Xxh3 = 0;
};

// The record of a move run: one line per moved file, its XXH3, size and former path.
// Lines are appended as the files are moved, so a run that is killed keeps the record
// of what it moved.
class TMovedManifest {
public:
    TMovedManifest() = default;
    TMovedManifest(const TMovedManifest&) = delete;
    TMovedManifest& operator=(const TMovedManifest&) = delete;
    ~TMovedManifest(); // flushed to disk

    // Opens the record of the target folder for appending, creating it. 0 or the errno.
    int Open(const std::string& targetFolder);
    bool IsOpen() const { return fd_ >= 0; }
    // Appends one file. 0 or the errno.
    int Add(const std::string& formerPath, std::int64_t size, std::uint64_t xxh3);
    // Appends the file that a move put at movedPath (inside the target folder), with the
    // size and XXH3 read from it there. 0 or the errno.
    int AddMoved(const std::string& formerPath, const std::string& movedPath);

    // The record of a moved-files folder by former path; empty when it has none. A
    // line cut short (a run killed while writing it) is left out.
    static std::map<std::string, TManifestEntry> Read(const std::string& movedFolder);

private:
    std::string folder_; // the target, ending with "/"
    TOpenFolder target_;
    int fd_ = -1;
};

// The XXH3 (64 bits) of an open file's content from its start. 0 or the errno.
int Xxh3OfOpenFile(int fd, std::uint64_t& hash);
// The same for a file reached without following links; 0 or the errno.
int Xxh3OfFile(const std::string& path, std::uint64_t& hash);

// How an entry of the folder stands against the record.
enum class TListedState : std::uint8_t {
    Listed,
    Unlisted,   // not in the record, or no record at all
    NotAsMoved, // in the record with another size (the content is checked by the run)
};

// An entry that is never restored, and why.
enum class TSkippedEntry : std::uint8_t { None, Link, Special, Staging };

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
    TListedState Listed = TListedState::Unlisted; // files only
    std::uint64_t Xxh3 = 0;                       // what the record says, when listed
    TSkippedEntry Skipped = TSkippedEntry::None;  // entries given to ListMovedFiles' skipped
};

// "/" plus the path below the moved-files folder. movedFolder ends with "/".
std::string RestorePathOf(const std::string& movedFolder, const std::string& entryPath);

// Calls add for every folder and regular file, a folder before its content; entries
// get indexes 0, 1, ... in the order of the calls. The entries that are never restored
// (links, named pipes, devices, sockets, the program's own partial copies) go to
// skipped instead, without an index. The record itself is left out. Ends early when
// stop becomes true.
void ListMovedFiles(const std::string& movedFolder, const std::function<void(const TRestoreEntry&)>& add,
                    const std::atomic<bool>& stop,
                    const std::function<void(const TRestoreEntry&)>& skipped = {});

struct TRestoreOptions {
    bool CreateFolders = true; // cbxRestoreCreateDir
    bool Replace = true;       // cbxRestoreCopyExist
    bool Unlisted = false;     // also files the record does not name, or names otherwise
};

// Whether the file goes back when the run is allowed what options say; the reason
// in line when not. Changes nothing. A file at the former path sets kNoteReplaced.
bool CheckRestoreTarget(const std::string& formerPath, const TRestoreOptions& options, TActionLine& line);

// The program's own partial copies (TMoveBatch's staging names) below a move's target
// that the record does not name: what an interrupted move left behind.
struct TStaleStaging {
    std::vector<std::string> Files;
    // Nothing else is below the folder but folders that hold only such files.
    bool OnlyLeftovers = false;
};
TStaleStaging FindStaleStaging(const std::string& targetFolder);
// Removes the files, then the folders that they alone kept from being empty (never the
// target itself). The number of files removed.
std::size_t RemoveStaleStaging(const std::string& targetFolder, const TStaleStaging& stale);

// Whether a move's target lies in a folder the list's search walked (and in none it
// left out): the next search would find the moved files as duplicates. Folders are
// compared by device and inode.
bool TargetInsideSearch(const TUseFileList& list, const std::string& targetFolder);

class TRestoreRun {
public:
    // files: the chosen file entries, in tree order; skipped: the entries
    // ListMovedFiles skipped, each of which gets a line first.
    TRestoreRun(std::vector<TRestoreEntry> files, TRestoreOptions options, std::vector<TRestoreEntry> skipped = {});

    // A dry run reports what would happen, touching nothing.
    void SetDryRun(bool dryRun) { dryRun_ = dryRun; }

    // Bar: maximum = files, position advanced before each file; one tick after each.
    // Each line's Path is the former path.
    void Run(TActionReport& report, TProgress& progress);

    std::int64_t RestoredSize() const { return restoredSize_; }
    std::int32_t Failures() const { return failures_; }

private:
    TActionLine RestoreFile(const TRestoreEntry& entry, TMoveBatch& moves) const;
    void Record(const TRestoreEntry& file, const TActionLine& line, TActionReport& report);

    std::vector<TRestoreEntry> files_; // the skipped first
    TRestoreOptions options_;
    bool dryRun_ = false;
    std::int64_t restoredSize_ = 0;
    std::int32_t failures_ = 0;
};

} // namespace ts
