#pragma once
// Moving, copying and comparing single files, each reached through its open folder
// (OpenFolder.h), so that a failure never leaves half a file behind or loses the
// source, and no symbolic link swapped into a path redirects the act.

#include "results/ActionProblem.h"
#include "shell/OpenFolder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ts {

// The folder part of a path, ending with "/".
std::string FolderOf(const std::string& path);

// Creates every missing folder of the text (which ends with "/"), from the left.
// 0 on success, else the errno of the first folder that could not be made.
int MakeFolders(const std::string& folder);

// What a file was when it was looked at: a later look that differs in any part means
// that it was replaced or written to (the change time cannot be set back).
struct TFileState {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = 0;
    std::int64_t ModifiedNs = 0;
    std::int64_t ChangedNs = 0;

    static TFileState Of(const struct stat& info);
    bool operator==(const TFileState&) const = default;
};

// Whether the name in its folder is still the file of that state; false with the
// errno (0 when it is another file now).
bool StillTheSame(const TAnchoredName& name, const TFileState& state, int& error);

// Moves in batches. Within a file system a move is a rename, done at once. Across file
// systems each file is copied into a temporary name beside its target; the batch's
// commit flushes those file systems once, renames the copies into place, flushes
// again, and only then removes the sources. One flush per batch instead of one per
// file: moving ten thousand small files to another disk takes seconds, not minutes.
// Whatever fails leaves the source as it was and no partial copy behind; a source that
// changed after it was copied stays, and its copy is taken back.
class TMoveBatch {
public:
    enum class TStep { Done, Staged, Failed };

    TMoveBatch() = default;
    TMoveBatch(const TMoveBatch&) = delete;
    TMoveBatch& operator=(const TMoveBatch&) = delete;
    ~TMoveBatch(); // an uncommitted copy is taken back; its source stays

    // An existing target is replaced (atomically) only with replace. Both paths are
    // absolute and reached without following links.
    TStep Move(const std::string& source, const std::string& target, bool replace, TFailure& failure);
    // The same for names in folders already open; expected: what the source must
    // still be (a rename checks it just before, a staged copy before its source goes).
    TStep Move(TAnchoredName source, TAnchoredName target, const TFileState& expected, bool replace,
               TFailure& failure);
    std::size_t Staged() const { return staged_.size(); }
    // Finishes the staged moves: for each, in order, no problem when done or why not.
    std::vector<TFailure> Commit();

private:
    struct TStagedMove {
        TAnchoredName Source;
        TFileState SourceState;
        TAnchoredName Target;
        std::string Temporary; // in the target's folder
        bool Replace = false;
    };
    std::vector<TStagedMove> staged_;
};

// The name for MoveFile and TMoveBatch's own temporary files: ".twinsifter-" and six
// letters or digits.
bool IsStagingName(const std::string& name);
// A new random name of that kind (not yet taken: the caller creates it exclusively).
std::string NewStagingName();

// One move through a batch of its own.
bool MoveFile(const std::string& source, const std::string& target, bool replace, TFailure& failure);

// A copy of the open file through a temporary name in the target's folder, renamed
// into place; an existing target is never replaced.
bool CopyFile(int sourceFd, const TAnchoredName& target, std::string& error);
bool CopyFile(const std::string& source, const std::string& target, std::string& error);

enum class TCompareResult { Same, Different, Unreadable };
// Byte for byte from the start; Unreadable with the system's message when either
// cannot be read.
TCompareResult CompareOpenFiles(int first, int second, std::string& error);
TCompareResult CompareFiles(const std::string& first, const std::string& second, std::string& error);

} // namespace ts
