/*
 * Moves a file into a freedesktop.org trash folder on its own file system. The home trash is tried
 * first. When it cannot be opened or sits on another device, the file's top folder is used: a
 * sticky shared .Trash with a per-user folder, else .Trash-UID. The trash's files/ and info/
 * folders are opened as descriptors. RecycleFile first claims a name by creating the .trashinfo
 * exclusively, then renames the file from its open folder without replacing anything, and removes
 * the info file again when the rename fails.
 */
#include "results/Trash.h"

#include <QByteArray>
#include <QDateTime>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ts {

namespace {

std::string HomeTrashFolder()
{
    // Qt gives $XDG_DATA_HOME, or ~/.local/share without it.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString() + "/Trash";
}

// A trash folder with its files/ and info/ folders made (0700) and opened.
struct TTrashFolder {
    TOpenFolder Files;
    TOpenFolder Info;
};

// A name that already exists counts as success.
int MakeFolder(int at, const char* name)
{
    if (mkdirat(at, name, 0700) == 0 || errno == EEXIST)
        return 0;
    return errno;
}

// Opens (making what is missing) files/ and info/ under the folder; the trash folder
// must be a real folder owned by the user.
int OpenTrash(const TOpenFolder& trash, TTrashFolder& out)
{
    // The trash folder must be a folder owned by the effective user, or else EPERM.
    struct stat info {};
    if (fstat(trash.Fd(), &info) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return EPERM;
    for (const char* name : {"files", "info"})
        if (const int error = MakeFolder(trash.Fd(), name); error != 0)
            return error;
    if (const int error = trash.OpenBelow("files", false, out.Files); error != 0)
        return error;
    return trash.OpenBelow("info", false, out.Info);
}

int OpenHomeTrash(TTrashFolder& out)
{
    // Every parent of the trash path is made in turn, and the errors are ignored; a real failure
    // shows when the folder is opened.
    const std::string folder = HomeTrashFolder();
    // The data folder may be missing on a fresh account.
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
        mkdir(folder.substr(0, slash).c_str(), 0700);
    mkdir(folder.c_str(), 0700);
    TOpenFolder trash;
    if (const int error = TOpenFolder::OpenFollowing(folder, trash); error != 0)
        return error;
    return OpenTrash(trash, out);
}

// The top folder of the file system that holds the folder.
std::string TopFolderOf(std::string folder, dev_t device)
{
    // The folder climbs one level at a time while the parent is on the same device. For example,
    // "/mnt/data/sub/" on the device of "/mnt/data/" but not "/mnt/" gives "/mnt/data/". A failed
    // stat also stops the climb.
    while (folder.size() > 1) {
        const std::size_t slash = folder.rfind('/', folder.size() - 2);
        const std::string parent = folder.substr(0, slash + 1);
        struct stat info {};
        if (stat(parent.c_str(), &info) != 0 || info.st_dev != device)
            break;
        folder = parent;
    }
    return folder;
}

int OpenTopTrash(const std::string& top, TTrashFolder& out)
{
    TOpenFolder topFolder;
    if (const int error = TOpenFolder::OpenFollowing(top, topFolder); error != 0)
        return error;
    const std::string uid = std::to_string(geteuid());
    // $topdir/.Trash: only when the administrator made it a sticky folder, not a link.
    struct stat shared {};
    // The shared folder is checked without following a link, and only when it is sticky. Any
    // failure inside it falls back to .Trash-UID.
    if (fstatat(topFolder.Fd(), ".Trash", &shared, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(shared.st_mode)
        && (shared.st_mode & S_ISVTX) != 0) {
        TOpenFolder sharedFolder, own;
        if (topFolder.OpenBelow(".Trash", false, sharedFolder) == 0 && MakeFolder(sharedFolder.Fd(), uid.c_str()) == 0
            && sharedFolder.OpenBelow(uid, false, own) == 0 && OpenTrash(own, out) == 0)
            return 0;
    }
    const std::string own = ".Trash-" + uid;
    if (const int error = MakeFolder(topFolder.Fd(), own.c_str()); error != 0)
        return error;
    TOpenFolder ownFolder;
    if (const int error = topFolder.OpenBelow(own, false, ownFolder); error != 0)
        return error;
    return OpenTrash(ownFolder, out);
}

std::string TrashInfo(const std::string& path)
{
    // Each byte except "/" that is not unreserved is percent-encoded, so "/home/a b" is written as
    // "/home/a%20b". The date keeps its first 19 characters, the local date and time to the
    // second.
    const QByteArray encoded = QByteArray::fromStdString(path).toPercentEncoding("/");
    return "[Trash Info]\nPath=" + encoded.toStdString() + "\nDeletionDate="
        + QDateTime::currentDateTime().toString(Qt::ISODate).left(19).toStdString() + "\n";
}

// Counter 1 keeps the name; later tries append it, e.g. "notes.txt.2".
std::string TrashName(const std::string& name, int counter)
{
    return counter == 1 ? name : name + "." + std::to_string(counter);
}

bool Fail(int error, TFailure& failure)
{
    failure = SystemFailure(error);
    return false;
}

} // namespace

bool RecycleFile(const TAnchoredName& file, const std::string& path, TFailure& failure)
{
    struct stat info {};
    if (const int failed = file.Stat(info); failed != 0)
        return Fail(failed, failure);
    TTrashFolder trash;
    int failed = OpenHomeTrash(trash);
    struct stat trashInfo {};
    // A trash folder on another device cannot take the file by rename, so it is treated as
    // unusable (EXDEV).
    if (failed == 0 && (fstat(trash.Files.Fd(), &trashInfo) != 0 || trashInfo.st_dev != info.st_dev))
        failed = EXDEV;
    if (failed != 0) {
        const std::size_t slash = path.rfind('/');
        failed = OpenTopTrash(TopFolderOf(path.substr(0, slash + 1), info.st_dev), trash);
        if (failed == 0 && (fstat(trash.Files.Fd(), &trashInfo) != 0 || trashInfo.st_dev != info.st_dev))
            failed = EXDEV;
        if (failed != 0) {
            failure = {TActionProblem::NoTrashFolder, std::strerror(failed)};
            return false;
        }
    }
    // The info file claims the name first, so two trashings never take the same one.
    const std::string content = TrashInfo(path);
    // Up to 9999 names are tried. An existing info file, or an existing file in files/, moves on
    // to the next counter.
    for (int counter = 1; counter < 10000; ++counter) {
        const std::string name = TrashName(file.Name, counter);
        const std::string infoName = name + ".trashinfo";
        const int fd = openat(trash.Info.Fd(), infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return Fail(errno, failure);
        }
        const bool written = write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
        const int writeError = errno;
        close(fd);
        if (!written) {
            unlinkat(trash.Info.Fd(), infoName.c_str(), 0);
            return Fail(writeError, failure);
        }
        // RENAME_NOREPLACE keeps a file already in files/ under that name. The info file is then
        // removed so that no orphan entry stays.
        if (renameat2(file.Folder.Fd(), file.Name.c_str(), trash.Files.Fd(), name.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        const int renameError = errno;
        unlinkat(trash.Info.Fd(), infoName.c_str(), 0);
        if (renameError != EEXIST)
            return Fail(renameError, failure);
    }
    return Fail(EEXIST, failure);
}

// The path is anchored to its folder first, so the rename acts on the folder that was opened.
bool RecycleFile(const std::string& path, TFailure& failure)
{
    TAnchoredName file;
    if (const int failed = AnchorPath(path, file); failed != 0)
        return Fail(failed, failure);
    return RecycleFile(file, path, failure);
}

} // namespace ts
