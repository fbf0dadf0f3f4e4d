#include "results/FileTransfer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ts {

namespace {

constexpr std::size_t kChunk = 1 << 20;

class TFileDescriptor {
public:
    explicit TFileDescriptor(int fd) : fd_(fd) {}
    ~TFileDescriptor()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    int Get() const { return fd_; }
    // Closes now, so that a failing close (full disk, lost network) is seen.
    int Close()
    {
        const int result = close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// Flushes the file systems that hold the folders, each once.
void SyncFileSystems(const std::vector<std::string>& folders)
{
    std::vector<dev_t> done;
    for (const std::string& folder : folders) {
        const TFileDescriptor fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat info {};
        if (fd.Get() < 0 || fstat(fd.Get(), &info) != 0)
            continue;
        if (std::find(done.begin(), done.end(), info.st_dev) != done.end())
            continue;
        done.push_back(info.st_dev);
        syncfs(fd.Get());
    }
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Copies to the end of the source; 0 or the errno of the failure.
int CopyBytes(int from, int to)
{
    for (;;) {
        const ssize_t copied = copy_file_range(from, nullptr, to, nullptr, kChunk, 0);
        if (copied == 0)
            return 0;
        if (copied > 0)
            continue;
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
            return errno;
        break; // the kernel cannot: copy through a buffer
    }
    std::vector<char> buffer(kChunk);
    for (;;) {
        const ssize_t got = read(from, buffer.data(), buffer.size());
        if (got == 0)
            return 0;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (!WriteAll(to, buffer.data(), static_cast<std::size_t>(got)))
            return errno;
    }
}

// Renames without ever replacing an existing file.
int PlaceWithoutReplacing(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // The file system cannot refuse to replace: a hard link can.
    if (link(from.c_str(), to.c_str()) == 0) {
        unlink(from.c_str());
        return 0;
    }
    if (errno == EEXIST)
        return EEXIST;
    struct stat info {};
    if (lstat(to.c_str(), &info) == 0)
        return EEXIST;
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int Place(const std::string& from, const std::string& to, bool replace)
{
    if (replace)
        return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    return PlaceWithoutReplacing(from, to);
}

// A complete copy of source in a new temporary file beside target, with the source's
// permission bits and times, flushed when asked. 0, or the errno of the failure
// (nothing left).
int CopyToTemporary(const std::string& source, const std::string& target, std::string& temporary, bool flush)
{
    const TFileDescriptor from(open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (from.Get() < 0)
        return errno;
    struct stat info {};
    if (fstat(from.Get(), &info) != 0)
        return errno;
    if (!S_ISREG(info.st_mode))
        return EINVAL;
    std::string pattern = FolderOf(target) + ".twinsifter-XXXXXX";
    TFileDescriptor to(mkostemp(pattern.data(), O_CLOEXEC));
    if (to.Get() < 0)
        return errno;
    temporary = pattern;
    int error = CopyBytes(from.Get(), to.Get());
    struct stat copied {};
    if (error == 0 && flush && fsync(to.Get()) != 0)
        error = errno;
    if (error == 0 && fstat(to.Get(), &copied) != 0)
        error = errno;
    if (error == 0 && copied.st_size != info.st_size)
        error = EIO; // the source changed while it was copied
    if (error == 0 && fchmod(to.Get(), info.st_mode & 07777) != 0)
        error = errno;
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    if (error == 0 && futimens(to.Get(), times) != 0)
        error = errno;
    if (to.Close() != 0 && error == 0)
        error = errno;
    if (error != 0) {
        unlink(temporary.c_str());
        temporary.clear();
    }
    return error;
}

bool Fail(int error, std::string& message)
{
    message = std::strerror(error);
    return false;
}

bool ReadChunk(int fd, char* buffer, std::size_t size, std::size_t& got)
{
    got = 0;
    while (got < size) {
        const ssize_t n = read(fd, buffer + got, size - got);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

int MakeFolders(const std::string& folder)
{
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
        const std::string prefix = folder.substr(0, slash);
        if (mkdir(prefix.c_str(), 0777) == 0)
            continue;
        if (errno != EEXIST)
            return errno;
        struct stat info {};
        if (stat(prefix.c_str(), &info) != 0)
            return errno;
        if (!S_ISDIR(info.st_mode))
            return ENOTDIR;
    }
    return 0;
}

TMoveBatch::~TMoveBatch()
{
    for (const TStagedMove& move : staged_)
        unlink(move.Temporary.c_str());
}

TMoveBatch::TStep TMoveBatch::Move(const std::string& source, const std::string& target, bool replace,
                                   std::string& error)
{
    const int renamed = Place(source, target, replace);
    if (renamed == 0)
        return TStep::Done;
    if (renamed != EXDEV) {
        Fail(renamed, error);
        return TStep::Failed;
    }
    // Another file system: the source goes only once its copy is safely in place.
    if (access(FolderOf(source).c_str(), W_OK | X_OK) != 0) {
        Fail(errno, error);
        return TStep::Failed;
    }
    std::string temporary;
    if (const int copied = CopyToTemporary(source, target, temporary, false); copied != 0) {
        Fail(copied, error);
        return TStep::Failed;
    }
    staged_.push_back(TStagedMove{source, temporary, target, replace});
    return TStep::Staged;
}

std::vector<std::string> TMoveBatch::Commit()
{
    std::vector<TStagedMove> moves;
    moves.swap(staged_);
    std::vector<std::string> errors(moves.size());
    std::vector<std::string> folders;
    for (const TStagedMove& move : moves)
        folders.push_back(FolderOf(move.Target));
    SyncFileSystems(folders); // the copies' content
    for (std::size_t i = 0; i < moves.size(); ++i)
        if (const int placed = Place(moves[i].Temporary, moves[i].Target, moves[i].Replace); placed != 0) {
            unlink(moves[i].Temporary.c_str());
            Fail(placed, errors[i]);
        }
    SyncFileSystems(folders); // their names
    for (std::size_t i = 0; i < moves.size(); ++i) {
        if (!errors[i].empty() || unlink(moves[i].Source.c_str()) == 0)
            continue;
        Fail(errno, errors[i]);
        // Without replacing, the copy is ours alone to take back; a replaced file is
        // already gone, so the copy stays and both places hold the content.
        if (!moves[i].Replace)
            unlink(moves[i].Target.c_str());
    }
    return errors;
}

bool MoveFile(const std::string& source, const std::string& target, bool replace, std::string& error)
{
    TMoveBatch batch;
    switch (batch.Move(source, target, replace, error)) {
    case TMoveBatch::TStep::Done:
        return true;
    case TMoveBatch::TStep::Failed:
        return false;
    case TMoveBatch::TStep::Staged:
        break;
    }
    error = batch.Commit().front();
    return error.empty();
}

bool CopyFile(const std::string& source, const std::string& target, std::string& error)
{
    std::string temporary;
    if (const int copied = CopyToTemporary(source, target, temporary, true); copied != 0)
        return Fail(copied, error);
    if (const int placed = PlaceWithoutReplacing(temporary, target); placed != 0) {
        unlink(temporary.c_str());
        return Fail(placed, error);
    }
    return true;
}

TCompareResult CompareFiles(const std::string& first, const std::string& second, std::string& error)
{
    const TFileDescriptor a(open(first.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    const TFileDescriptor b(open(second.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat infoA {}, infoB {};
    if (a.Get() < 0 || b.Get() < 0 || fstat(a.Get(), &infoA) != 0 || fstat(b.Get(), &infoB) != 0) {
        error = std::strerror(errno);
        return TCompareResult::Unreadable;
    }
    if (infoA.st_size != infoB.st_size)
        return TCompareResult::Different;
    posix_fadvise(a.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    posix_fadvise(b.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    thread_local std::vector<char> bufferA(kChunk), bufferB(kChunk);
    for (;;) {
        std::size_t gotA = 0, gotB = 0;
        if (!ReadChunk(a.Get(), bufferA.data(), kChunk, gotA) || !ReadChunk(b.Get(), bufferB.data(), kChunk, gotB)) {
            error = std::strerror(errno);
            return TCompareResult::Unreadable;
        }
        if (gotA != gotB || std::memcmp(bufferA.data(), bufferB.data(), gotA) != 0)
            return TCompareResult::Different;
        if (gotA < kChunk)
            return TCompareResult::Same;
    }
}

} // namespace ts
