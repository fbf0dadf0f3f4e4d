#pragma once
// Moving, copying and comparing single files by their exact path bytes, so that a
// failure never leaves half a file behind or loses the source.

#include <cstdint>
#include <string>
#include <vector>

namespace ts {

// The folder part of a path, ending with "/".
std::string FolderOf(const std::string& path);

// Creates every missing folder of the text (which ends with "/"), from the left.
// 0 on success, else the errno of the first folder that could not be made.
int MakeFolders(const std::string& folder);

// Rename; across file systems a copy into a temporary name beside the target, flushed,
// its size checked, given the source's permission bits and times, renamed into place,
// and only then the source removed. Any failure removes the partial copy and leaves
// the source as it was. An existing target is replaced (atomically) only with replace.
bool MoveFile(const std::string& source, const std::string& target, bool replace, std::string& error);

// Moves in batches. Within a file system a move is a rename, done at once. Across file
// systems each file is copied into a temporary name beside its target; the batch's
// commit flushes those file systems once, renames the copies into place, flushes
// again, and only then removes the sources. One flush per batch instead of one per
// file: moving ten thousand small files to another disk takes seconds, not minutes.
// Whatever fails leaves the source as it was and no partial copy behind.
class TMoveBatch {
public:
    enum class TStep { Done, Staged, Failed };

    TMoveBatch() = default;
    TMoveBatch(const TMoveBatch&) = delete;
    TMoveBatch& operator=(const TMoveBatch&) = delete;
    ~TMoveBatch(); // an uncommitted copy is taken back; its source stays

    // An existing target is replaced (atomically) only with replace.
    TStep Move(const std::string& source, const std::string& target, bool replace, std::string& error);
    std::size_t Staged() const { return staged_.size(); }
    // Finishes the staged moves: for each, in order, "" when done or the system's message.
    std::vector<std::string> Commit();

private:
    struct TStagedMove {
        std::string Source;
        std::string Temporary;
        std::string Target;
        bool Replace = false;
    };
    std::vector<TStagedMove> staged_;
};

// A copy through a temporary name beside the target, renamed into place; an existing
// target is never replaced.
bool CopyFile(const std::string& source, const std::string& target, std::string& error);

enum class TCompareResult { Same, Different, Unreadable };
// Byte for byte; Unreadable with the system's message when either cannot be read.
TCompareResult CompareFiles(const std::string& first, const std::string& second, std::string& error);

} // namespace ts
