/*
 * Opens folders as O_PATH descriptors without following symbolic links and wraps them in owning
 * handles. Open and OpenBelow try openat2 with RESOLVE_NO_SYMLINKS first and fall back to
 * WalkNoLinks, which opens one O_NOFOLLOW component at a time, only when the kernel answers
 * ENOSYS. Every opener reports through Result, which reads errno, so nothing may change errno
 * between the failing call and Result.
 */
#include "shell/OpenFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ts {

namespace {

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// openat2 without following links; -1 with errno ENOSYS where the kernel lacks it.
int OpenAt2NoLinks(int dirFd, const char* path, bool beneath)
{
    struct open_how how {};
    how.flags = kFolderFlags;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | (beneath ? RESOLVE_BENEATH : 0);
    // EAGAIN is retried until openat2 gives any other result.
    for (;;) {
        const long fd = syscall(SYS_openat2, dirFd, path, &how, sizeof how);
        if (fd >= 0 || errno != EAGAIN)
            return static_cast<int>(fd);
    }
}

// One component, not followed when it is a link.
int OpenComponent(int dirFd, const std::string& name)
{
    const int fd = openat(dirFd, name.c_str(), kFolderFlags | O_NOFOLLOW);
    if (fd < 0)
        return -1;
    // A non-folder result, such as a link opened by O_PATH with O_NOFOLLOW, becomes ELOOP, the
    // error RESOLVE_NO_SYMLINKS gives.
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode)) {
        close(fd);
        errno = ELOOP;
        return -1;
    }
    return fd;
}

// The walk for kernels without openat2: component by component from dirFd.
int WalkNoLinks(int dirFd, const std::string& relative, bool create)
{
    // A duplicate, so that closing current at each step never closes the caller's dirFd; an empty
    // relative path returns this duplicate.
    int current = fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (current < 0)
        return -1;
    std::size_t start = 0;
    while (start < relative.size()) {
        // Empty and "." names are skipped, so "a//./b/" walks only a and b.
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        const std::string name = relative.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == ".")
            continue;
        if (name == "..") {
            close(current);
            errno = EXDEV; // as RESOLVE_BENEATH refuses it
            return -1;
        }
        // An existing folder counts as made; OpenComponent then still refuses it if it is a link.
        if (create && mkdirat(current, name.c_str(), 0777) != 0 && errno != EEXIST) {
            const int error = errno;
            close(current);
            errno = error;
            return -1;
        }
        const int next = OpenComponent(current, name);
        // Saved before close, which may change errno.
        const int error = errno;
        close(current);
        if (next < 0) {
            errno = error;
            return -1;
        }
        current = next;
    }
    return current;
}

int Result(int fd, TOpenFolder& out)
{
    if (fd < 0)
        return errno;
    out = TOpenFolder(fd);
    return 0;
}

} // namespace

TFileDescriptor::~TFileDescriptor()
{
    if (fd_ >= 0)
        close(fd_);
}

void TFileDescriptor::Reset(int fd)
{
    // Resetting to the descriptor already held does not close it.
    if (fd_ >= 0 && fd_ != fd)
        close(fd_);
    fd_ = fd;
}

int TFileDescriptor::Close()
{
    const int result = close(fd_);
    fd_ = -1;
    return result;
}

TOpenFolder::~TOpenFolder()
{
    if (fd_ >= 0)
        close(fd_);
}

TOpenFolder& TOpenFolder::operator=(TOpenFolder&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

int TOpenFolder::Open(const std::string& folder, TOpenFolder& out)
{
    if (folder.empty() || folder.front() != '/')
        return EINVAL;
    const int fd = OpenAt2NoLinks(AT_FDCWD, folder.c_str(), false);
    // Only ENOSYS falls back; any other openat2 error is final.
    if (fd >= 0 || errno != ENOSYS)
        return Result(fd, out);
    const TOpenFolder root(open("/", kFolderFlags));
    if (!root.IsOpen())
        return errno;
    // The leading slash is dropped: "/home/u/" walks "home/u/" from the root, which closes on
    // return while the walk holds its own duplicate.
    return Result(WalkNoLinks(root.Fd(), folder.substr(1), false), out);
}

int TOpenFolder::OpenFollowing(const std::string& folder, TOpenFolder& out)
{
    return Result(open(folder.c_str(), kFolderFlags), out);
}

int TOpenFolder::OpenBelow(const std::string& relative, bool create, TOpenFolder& out) const
{
    if (!create) {
        // openat2 cannot make folders, so create always walks; "" becomes "." because an empty
        // path does not name the folder itself.
        const int fd = OpenAt2NoLinks(fd_, relative.empty() ? "." : relative.c_str(), true);
        if (fd >= 0 || errno != ENOSYS)
            return Result(fd, out);
    }
    return Result(WalkNoLinks(fd_, relative, create), out);
}

int TAnchoredName::Stat(struct stat& info) const
{
    return fstatat(Folder.Fd(), Name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

int AnchorPath(const std::string& path, TAnchoredName& out)
{
    // "/a/b.txt" gives folder "/a/" and name "b.txt"; a path ending in a slash or without one
    // gives EINVAL.
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 == path.size())
        return EINVAL;
    if (const int error = TOpenFolder::Open(path.substr(0, slash + 1), out.Folder); error != 0)
        return error;
    out.Name = path.substr(slash + 1);
    return 0;
}

} // namespace ts
