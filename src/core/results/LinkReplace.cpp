/*
 * Replaces a duplicate file so that it shares data with the copy that stays: by block dedupe
 * (FIDEDUPERANGE), by a hard link, or by a symbolic link. Both link forms go through PlaceOver. It
 * creates the link under a staging name in the duplicate's folder and checks what it made. It then
 * checks the duplicate is still as searched and renames the link over it, so the duplicate's name
 * is never missing. Each call returns a TLinkOutcome: a problem kind on failure, bytes freed on
 * success. A settable hook runs between the two checks.
 */
#include "results/LinkReplace.h"

#include "engine/SharedData.h"
#include "results/FileTransfer.h"
#include "results/StayingCopy.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace ts {

namespace {

std::function<void()>& LinkHook()
{
    // A function-local static, empty until SetLinkHook sets it.
    static std::function<void()> hook;
    return hook;
}

TLinkOutcome Failed(TLinkProblem problem, int error = 0)
{
    TLinkOutcome outcome;
    outcome.Problem = problem;
    // Only SystemError carries the system's message.
    if (problem == TLinkProblem::SystemError)
        outcome.Error = std::strerror(error);
    return outcome;
}

// What a hard link takes from the staying copy that the duplicate had of its own.
std::string LostByHardLink(const struct stat& duplicate, const struct stat& staying)
{
    std::vector<std::string> parts;
    if (duplicate.st_uid != staying.st_uid || duplicate.st_gid != staying.st_gid)
        parts.emplace_back("owner");
    if ((duplicate.st_mode & 07777) != (staying.st_mode & 07777))
        parts.emplace_back("mode");
    if (duplicate.st_mtim.tv_sec != staying.st_mtim.tv_sec || duplicate.st_mtim.tv_nsec != staying.st_mtim.tv_nsec)
        parts.emplace_back("times");
    std::string text;
    // Joins the differing parts, so three give "owner, mode and times" and two give "owner and
    // times".
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return text;
}

// Puts the name made by make (under a new temporary name in the duplicate's folder)
// over the duplicate, once both are checked. expected: what the new name must be.
TLinkOutcome PlaceOver(const TOpenedFile& duplicate, const std::function<int(const std::string& temporary)>& make,
                       const std::function<bool(const struct stat& made)>& expected)
{
    const int folder = duplicate.Name.Folder.Fd();
    std::string temporary;
    // make is retried with a new name only on EEXIST, for at most 101 attempts (attempt 0 to 100).
    // EXDEV, which a hard link across file systems returns, becomes OtherFileSystem.
    for (int attempt = 0;; ++attempt) {
        temporary = NewStagingName();
        const int error = make(temporary);
        if (error == 0)
            break;
        if (error != EEXIST || attempt == 100)
            return error == EXDEV ? Failed(TLinkProblem::OtherFileSystem) : Failed(TLinkProblem::SystemError, error);
    }
    const auto takeBack = [&] { unlinkat(folder, temporary.c_str(), 0); };
    struct stat made {};
    // Looked up without following links, so expected sees the link itself as made.
    if (fstatat(folder, temporary.c_str(), &made, AT_SYMLINK_NOFOLLOW) != 0 || !expected(made)) {
        takeBack();
        return Failed(TLinkProblem::StayingChanged);
    }
    if (LinkHook())
        LinkHook()();
    int error = 0;
    // The duplicate is checked right before the rename, so a file changed since the search is
    // never replaced.
    if (!StillTheSame(duplicate.Name, TFileState::Of(duplicate.Info), error)) {
        takeBack();
        return error != 0 ? Failed(TLinkProblem::SystemError, error) : Failed(TLinkProblem::ChangedSinceSearch);
    }
    // Within one folder the rename replaces the duplicate in one step; on failure the link made is
    // removed.
    if (renameat(folder, temporary.c_str(), folder, duplicate.Name.Name.c_str()) != 0) {
        const int failed = errno;
        takeBack();
        return Failed(TLinkProblem::SystemError, failed);
    }
    TLinkOutcome outcome;
    outcome.Ok = true;
    // Its blocks come free only when this was its last name.
    outcome.Freed = duplicate.Info.st_nlink <= 1 ? duplicate.Info.st_size : 0;
    return outcome;
}

} // namespace

void SetLinkHook(std::function<void()> hook)
{
    LinkHook() = std::move(hook);
}

std::int64_t SharedBytes(int fd)
{
    std::int64_t shared = 0;
    // Sums the lengths of extents the file system marks as shared; -1 when the extents could not
    // be listed.
    const bool told = ForEachExtent(fd, true, [&shared](const fiemap_extent& extent) {
        if ((extent.fe_flags & FIEMAP_EXTENT_SHARED) != 0)
            shared += static_cast<std::int64_t>(extent.fe_length);
        return true;
    });
    return told ? shared : -1;
}

TLinkOutcome ShareBlocks(const TOpenedFile& duplicate, const TOpenedFile& staying)
{
    const std::int64_t size = duplicate.Info.st_size;
    if (size != staying.Info.st_size)
        return Failed(TLinkProblem::ContentDiffers);
    // The kernel wants the destination open for writing unless the caller owns it.
    const TFileDescriptor writable(
        openat(duplicate.Name.Folder.Fd(), duplicate.Name.Name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    struct stat opened {};
    // When the duplicate cannot be opened for writing, its existing descriptor is used. When it
    // can, the newly opened file must be the one searched.
    if (writable.Get() >= 0 && (fstat(writable.Get(), &opened) != 0 || !SameFile(opened, duplicate.Info)))
        return Failed(TLinkProblem::ChangedSinceSearch);
    const int destinationFd = writable.Get() >= 0 ? writable.Get() : duplicate.Fd();

    // Measured first so that bytes already shared are not counted as freed.
    const std::int64_t sharedBefore = SharedBytes(destinationFd);
    std::vector<char> buffer(sizeof(file_dedupe_range) + sizeof(file_dedupe_range_info));
    auto* range = reinterpret_cast<file_dedupe_range*>(buffer.data());
    // Works in pieces of at most kShareBlocksWholeUpTo bytes. The kernel may share fewer bytes
    // than asked, so the offset advances by bytes_deduped, and 0 stops the loop as SharedNothing.
    for (std::int64_t offset = 0; offset < size;) {
        // Cleared on each pass because the kernel writes its status and byte count into the same
        // buffer.
        std::fill(buffer.begin(), buffer.end(), 0);
        range->src_offset = static_cast<std::uint64_t>(offset);
        range->src_length = std::min<std::uint64_t>(kShareBlocksWholeUpTo, static_cast<std::uint64_t>(size - offset));
        range->dest_count = 1;
        range->info[0].dest_fd = destinationFd;
        range->info[0].dest_offset = static_cast<std::uint64_t>(offset);
        if (ioctl(staying.Fd(), FIDEDUPERANGE, range) != 0) {
            if (errno == EOPNOTSUPP || errno == ENOTTY || errno == EINVAL || errno == EXDEV)
                return Failed(TLinkProblem::CannotShare);
            return Failed(TLinkProblem::SystemError, errno);
        }
        const file_dedupe_range_info& info = range->info[0];
        if (info.status == FILE_DEDUPE_RANGE_DIFFERS)
            return Failed(TLinkProblem::ContentDiffers);
        if (info.status < 0)
            return Failed(TLinkProblem::SystemError, -info.status);
        if (info.bytes_deduped == 0)
            return Failed(TLinkProblem::SharedNothing);
        offset += static_cast<std::int64_t>(info.bytes_deduped);
    }
    TLinkOutcome outcome;
    outcome.Ok = true;
    // What was shared before was no space of its own.
    outcome.Freed = sharedBefore < 0 ? size : std::max<std::int64_t>(size - sharedBefore, 0);
    return outcome;
}

TLinkOutcome ReplaceByHardLink(const TOpenedFile& duplicate, const TOpenedFile& staying)
{
    TLinkOutcome outcome = PlaceOver(
        duplicate,
        [&](const std::string& temporary) {
            return linkat(staying.Name.Folder.Fd(), staying.Name.Name.c_str(), duplicate.Name.Folder.Fd(),
                          temporary.c_str(), 0) == 0
                ? 0
                : errno;
        },
        [&](const struct stat& made) { return SameFile(made, staying.Info); });
    if (outcome.Ok)
        outcome.Lost = LostByHardLink(duplicate.Info, staying.Info);
    return outcome;
}

TLinkOutcome ReplaceBySymbolicLink(const TOpenedFile& duplicate, const std::string& duplicatePath,
                                   const std::string& stayingPath, bool relative)
{
    // A relative link is written relative to the duplicate's folder, where it will live.
    const std::string text = relative ? RelativePath(FolderOf(duplicatePath), stayingPath) : stayingPath;
    return PlaceOver(
        duplicate,
        [&](const std::string& temporary) {
            return symlinkat(text.c_str(), duplicate.Name.Folder.Fd(), temporary.c_str()) == 0 ? 0 : errno;
        },
        [](const struct stat& made) { return S_ISLNK(made.st_mode); });
}

std::string RelativePath(const std::string& fromFolder, const std::string& toPath)
{
    // The longest common run of whole folders.
    std::size_t common = 0;
    // "/a/b/" to "/a/c/f" share "/a/" (common 3); the one slash left in "b/" adds "../", giving
    // "../c/f".
    for (std::size_t i = 0; i < fromFolder.size() && i < toPath.size() && fromFolder[i] == toPath[i]; ++i)
        if (fromFolder[i] == '/')
            common = i + 1;
    std::string path;
    for (std::size_t i = common; i < fromFolder.size(); ++i)
        if (fromFolder[i] == '/')
            path += "../";
    return path + toPath.substr(common);
}

} // namespace ts
