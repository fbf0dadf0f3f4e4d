#pragma once
// Replacing a duplicate by a link to the copy that stays, so that its path keeps
// working while its space is freed:
//   - shared blocks: the kernel's FIDEDUPERANGE, which compares each range itself and
//     shares it only when equal; both files keep their own name, inode, owner, mode
//     and times, and a later write to one leaves the other as it was;
//   - a hard link or a symbolic link: made under a temporary name in the duplicate's
//     folder and renamed over it, so the path holds the old file or the new link at
//     every moment.
// The caller has checked both files (StayingCopy.h); these act on the open folders.

#include "shell/OpenFolder.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ts {

struct TOpenedFile;

enum class TLinkKind { SharedBlocks, Hard, Symbolic, SymbolicRelative };

// Why no link was made.
enum class TLinkProblem {
    None,
    SystemError,     // Error holds strerror's text
    CannotShare,     // the file system shares no blocks between these files
    ContentDiffers,  // the kernel found the files different
    SharedNothing,   // the kernel shared no byte of a range
    OtherFileSystem, // a hard link across file systems
    StayingChanged,  // the new name is not the copy that stays
    ChangedSinceSearch,
};

struct TLinkOutcome {
    bool Ok = false;
    TLinkProblem Problem = TLinkProblem::None; // when not Ok
    std::string Error;        // the system's message for SystemError
    std::int64_t Freed = 0;   // bytes the file system gets back
    std::string Lost;         // for a hard link: what the duplicate's own owner, mode and times became
};

// Called between making the link under its temporary name and the rename over the
// duplicate (tests stop there); unset in the programs.
void SetLinkHook(std::function<void()> hook);

// The most one FIDEDUPERANGE call takes (the kernel's cap): a file up to this size is
// compared and shared whole or not at all, so it needs no read of its own beforehand.
constexpr std::int64_t kShareBlocksWholeUpTo = 1LL << 30;

// The duplicate's blocks shared with the staying copy's, in chunks the kernel takes.
// A difference found by the kernel is ContentDiffers, with nothing counted as freed.
TLinkOutcome ShareBlocks(const TOpenedFile& duplicate, const TOpenedFile& staying);
// The duplicate's name made another name of the staying copy.
TLinkOutcome ReplaceByHardLink(const TOpenedFile& duplicate, const TOpenedFile& staying);
// The duplicate's name made a symbolic link to stayingPath (absolute), or to the path
// relative to duplicatePath's folder.
TLinkOutcome ReplaceBySymbolicLink(const TOpenedFile& duplicate, const std::string& duplicatePath,
                                   const std::string& stayingPath, bool relative);

// The path from a folder (ending with "/") to a file, both absolute, with "..".
std::string RelativePath(const std::string& fromFolder, const std::string& toPath);
// Bytes of the open file whose extents the file system reports as shared; -1 when it
// cannot tell (no FIEMAP).
std::int64_t SharedBytes(int fd);

} // namespace ts
