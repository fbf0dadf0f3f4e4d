#pragma once
// Folders held open, so that what is done to a file is done in the folder that was
// checked: a folder swapped for a symbolic link between a check and the act cannot
// send the act elsewhere. Every folder is reached without following any link
// (openat2 with RESOLVE_NO_SYMLINKS, or one O_NOFOLLOW step per component where the
// kernel lacks it); files are then named relative to it (openat, unlinkat, renameat).

#include <string>
#include <sys/stat.h>

namespace ts {

// An open file descriptor, closed with its owner.
class TFileDescriptor {
public:
    explicit TFileDescriptor(int fd) : fd_(fd) {}
    ~TFileDescriptor();
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    int Get() const { return fd_; }
    // Takes fd in place of the one held, which is closed.
    void Reset(int fd);
    // Closes now, so that a failing close (full disk, lost network) is seen.
    int Close();

private:
    int fd_;
};

class TOpenFolder {
public:
    TOpenFolder() = default;
    explicit TOpenFolder(int fd) : fd_(fd) {}
    ~TOpenFolder();
    TOpenFolder(TOpenFolder&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    TOpenFolder& operator=(TOpenFolder&& other) noexcept;
    TOpenFolder(const TOpenFolder&) = delete;
    TOpenFolder& operator=(const TOpenFolder&) = delete;

    int Fd() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }

    // An absolute folder, no component of which may be a symbolic link (ELOOP then).
    // 0 or the errno.
    static int Open(const std::string& folder, TOpenFolder& out);
    // A folder given by the user (a target): links on the way to it are followed,
    // since the user named it as it is.
    static int OpenFollowing(const std::string& folder, TOpenFolder& out);
    // A folder below this one by a relative path ("a/b/" or ""), no link followed and
    // never leaving this folder; with create, missing folders are made (mode 0777
    // less the umask). 0 or the errno.
    int OpenBelow(const std::string& relative, bool create, TOpenFolder& out) const;

private:
    int fd_ = -1;
};

// A file named by its open folder and its name in it.
struct TAnchoredName {
    TOpenFolder Folder;
    std::string Name;

    // lstat of the name in the folder; 0 or the errno.
    int Stat(struct stat& info) const;
};

// Opens the folder of an absolute file path as TOpenFolder::Open does. 0 or the errno.
int AnchorPath(const std::string& path, TAnchoredName& out);

// Whether two stats are one file (device and inode).
inline bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace ts
