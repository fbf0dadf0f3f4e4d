#pragma once
// Step 1 of a search: walks the request's folders breadth first, folder by folder
// in the order of the system's listing, and adds every regular file that passes
// the user filter. Symbolic links are never followed, only regular files are
// collected, /proc, /sys, /dev and /run are never entered, and a folder or file
// reached by a second path (hard links, bind mounts, nested folders) is taken once.
// A folder that cannot be listed, a path longer than the system takes and a chosen
// file or library track that cannot be looked up are skipped and kept in the list's
// Skipped.

#include "shell/DateTime.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <string>
#include <unordered_set>
#include <vector>

#include <dirent.h>

struct statx;

namespace ts {

class TProgress;
class TUseFileList;
struct TFileDetails;

// /proc/, /sys/, /dev/ and /run/ (the folder text ends with "/"): pseudo file systems
// whose "files" are no user data and may block on reading; never entered.
bool IsPseudoFileSystemFolder(std::string_view folder);

class TFileCollector {
public:
    // rememberEveryFile: chosen files will be added after the walk, so every walked
    // file must be known by its node, not only those with several links.
    TFileCollector(TUseFileList& list, TProgress& progress, bool rememberEveryFile);

    enum class TPathSource { ChosenFile, LibraryTrack };

    void WalkFolder(const std::string& folder);
    // A chosen file passes the alternative test and is added once; a library track
    // passes as it is.
    void AddFileByPath(const std::string& path, TPathSource source);
    // Tracks of the music library; a library that cannot be read is reported and left out.
    void AddLibraryTracks(const std::string& libraryFile);
    // The final tick of the collection.
    void Finish();

private:
    struct TNodeId {
        std::uint64_t Device;
        std::uint64_t Inode;
        bool operator==(const TNodeId&) const = default;
    };
    struct TNodeHash {
        std::size_t operator()(const TNodeId& id) const { return id.Inode * 0x9E3779B97F4A7C15ull ^ id.Device; }
    };

    using TFolderHandle = std::unique_ptr<DIR, int (*)(DIR*)>;

    bool IsSkippedFolder(const std::string& folder) const;
    // A folder not reached before, open for listing; null when it was or cannot be opened.
    TFolderHandle OpenFolder(const std::string& folder, bool start);
    // Adds a regular file unless it was reached before; an enabled archive's members follow it.
    void AddFile(const std::string& folder, std::string_view name, const struct statx& info,
                 const TFileDetails& details, bool openArchive);
    void AddArchiveMembers(std::int32_t archive);
    // The folder's index in the list's table, interned once for all its files.
    std::int32_t FolderIndex(const std::string& folder);
    // start: a folder of the request, which is missed also when it does not exist.
    void ListFolder(const std::string& folder, bool start, std::vector<std::string>& queue);
    void CountEntry();

    TUseFileList& list_;
    TProgress& progress_;
    std::vector<std::string> excluded_;
    std::unordered_set<TNodeId, TNodeHash> seenFolders_;
    // A file with one link is reached by one path only: the folders are taken once.
    std::unordered_set<TNodeId, TNodeHash> seenFiles_;
    bool rememberEveryFile_;
    TLocalTimes localTimes_;
    std::int64_t entries_ = 0;
    std::string lastFolder_;
    std::int32_t lastFolderIndex_ = -1;
};

} // namespace ts
