/*
 * Checks on the local file system made before files are moved, copied or restored.
 * CheckTargetFolder runs the folder, write, free-space and emptiness tests in that order and
 * reports the first that fails. IsRestoreFolder tests whether a folder's entries mirror folders at
 * the root. IsFolder follows links, while PathExists and the private helpers use lstat and see the
 * link itself.
 */
#include "shell/FolderChecks.h"

#include "shell/Diverse.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstring>

namespace ts {

// The file name of the move record, which IsRestoreFolder lets stand beside the mirrored folders.
const char* const kMovedManifestName = ".twinsifter-moved";

namespace {

bool IsDotEntry(const char* name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// lstat, so a symbolic link never counts as a folder.
bool IsRealFolder(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PathExists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

TTargetFolderProblem CheckTargetFolder(const std::string& folder, std::int64_t neededBytes)
{
    if (!IsFolder(folder))
        return TTargetFolderProblem::NotAFolder;
    if (!IsWritableFolder(folder))
        return TTargetFolderProblem::NotWritable;
    // The free space must be strictly larger than the need. The -1 for a file system that cannot
    // be queried fails even when 0 bytes are needed.
    if (DiskFreeBytes(folder) <= neededBytes)
        return TTargetFolderProblem::NoRoom;
    if (!IsEmptyFolder(folder))
        return TTargetFolderProblem::NotEmpty;
    return TTargetFolderProblem::None;
}

bool IsWritableFolder(const std::string& folder)
{
    // mkstemp replaces the six X's with a unique name and creates the file itself, so the test
    // never opens a file that was already there.
    std::string pattern = IncludeTrailingSlash(folder) + "tswrite-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return false;
    ::close(fd);
    // The folder counts as writable only when the test file can also be removed again.
    return ::unlink(pattern.c_str()) == 0;
}

bool IsEmptyFolder(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return true;
    bool empty = true;
    // Stops at the first entry other than "." and "..", so a large folder is not read to its end.
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsDotEntry(entry->d_name)) {
            empty = false;
            break;
        }
    }
    ::closedir(dir);
    return empty;
}

bool IsRestoreFolder(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return true;
    const std::string base = IncludeTrailingSlash(folder);
    bool ok = true;
    while (const dirent* entry = ::readdir(dir)) {
        if (IsDotEntry(entry->d_name))
            continue;
        const std::string name = entry->d_name;
        // The record is let through only as a regular file; a folder or link of that name is
        // judged like any other entry.
        if (name == kMovedManifestName && IsRegularFile(base + name))
            continue;
        // Each entry must be a real folder here and a real folder of the same name at the root:
        // keeping "home" needs /home. One stray file or link fails the whole folder.
        if (!IsRealFolder(base + name) || !IsRealFolder("/" + name)) {
            ok = false;
            break;
        }
    }
    ::closedir(dir);
    return ok;
}

std::int64_t DiskFreeBytes(const std::string& path)
{
    struct statvfs vfs {};
    if (::statvfs(path.c_str(), &vfs) != 0)
        return -1;
    // f_bavail counts the blocks free to unprivileged users, in units of f_frsize.
    return static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
}

const std::vector<std::string>& SystemFolders()
{
    static const std::vector<std::string> folders = {"/usr/", "/etc/", "/boot/", "/var/lib/"};
    return folders;
}

} // namespace ts
