/*
 * Moves, copies and compares regular files, each reached by name within an open folder descriptor
 * (TAnchoredName). A move first tries a rename; when that fails with EXDEV, TMoveBatch::Move
 * copies the source into a randomly named staging file beside the target and records it. Commit
 * then syncs the target file systems, renames each copy into place, syncs again, and unlinks each
 * source only if its recorded TFileState still matches. CopyFile takes the same staging route but
 * flushes each copy itself and refuses to replace an existing target. Comparison reads both
 * descriptors with pread in 1 MiB chunks into thread-local buffers.
 */
#include "results/FileTransfer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <random>
#include <string_view>
#include <vector>

namespace ts {

namespace {

// The size of one copy_file_range request and of every read and compare buffer: 1 MiB.
constexpr std::size_t kChunk = 1 << 20;


// Flushes the file systems that hold the folders, each once.
void SyncFileSystems(const std::vector<int>& folders)
{
    // Device numbers already synced, so that folders on one file system cost one syncfs. A folder
    // whose fstat fails is skipped, not reported.
    std::vector<dev_t> done;
    for (const int fd : folders) {
        struct stat info {};
        if (fstat(fd, &info) != 0 || std::find(done.begin(), done.end(), info.st_dev) != done.end())
            continue;
        done.push_back(info.st_dev);
        // syncfs needs a descriptor that is not O_PATH.
        const TFileDescriptor folder(openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.Get() >= 0)
            syncfs(folder.Get());
    }
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
    // Loops because write may take fewer bytes than asked. EINTR retries the same span. Any other
    // error returns false, leaving errno for the caller to report.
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
        // Null offsets make the kernel advance both file positions, so each call continues where
        // the last one stopped; 0 bytes copied means the end of the source.
        const ssize_t copied = copy_file_range(from, nullptr, to, nullptr, kChunk, 0);
        if (copied == 0)
            return 0;
        if (copied > 0)
            continue;
        if (errno == EINTR)
            continue;
        // These errors mean the kernel cannot copy between these two files, and the buffered loop
        // below then continues from the current file positions. Any other errno is a real failure.
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
            return errno;
        break; // the kernel cannot: copy through a buffer
    }
    // One buffer per thread: zeroing a fresh megabyte for every small file cost more
    // than copying it.
    thread_local std::vector<char> buffer(kChunk);
    for (;;) {
        // Plain read and write from the current positions; 0 means end of file, and a short write
        // is finished by WriteAll.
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

constexpr char kStagingPrefix[] = ".twinsifter-";
constexpr std::string_view kStagingLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// A new empty file of a staging name in the folder, for writing; -1 with errno.
int CreateStagingFile(int folderFd, std::string& name)
{
    // Up to 100 random names are tried. Only EEXIST moves on to another name, since any other
    // error would repeat. O_EXCL with O_NOFOLLOW means a returned descriptor is a file this call
    // created, never an existing file or link. Mode 0600 holds until CopyToTemporary sets the
    // source's bits.
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = NewStagingName();
        const int fd = openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    // All 100 names were taken: reported as EEXIST.
    errno = EEXIST;
    return -1;
}

// Renames without ever replacing an existing file.
int PlaceWithoutReplacing(int fromFolder, const std::string& from, int toFolder, const std::string& to)
{
    // RENAME_NOREPLACE makes the kernel fail with EEXIST rather than overwrite the target.
    if (renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL or ENOSYS mean the flag itself is not supported here. Every other errno, EEXIST
    // included, is final.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // The file system cannot refuse to replace: a hard link can.
    if (linkat(fromFolder, from.c_str(), toFolder, to.c_str(), 0) == 0) {
        // The target name already holds the content, so dropping the staging name completes the
        // move.
        unlinkat(fromFolder, from.c_str(), 0);
        return 0;
    }
    if (errno == EEXIST)
        return EEXIST;
    // The hard link failed for another reason; the target is looked up by name without following
    // links, and only when nothing is there does a plain rename follow.
    struct stat info {};
    if (fstatat(toFolder, to.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return renameat(fromFolder, from.c_str(), toFolder, to.c_str()) == 0 ? 0 : errno;
}

// With replace, a plain rename overwrites any existing target in one step.
int Place(int fromFolder, const std::string& from, const TAnchoredName& to, bool replace)
{
    if (replace)
        return renameat(fromFolder, from.c_str(), to.Folder.Fd(), to.Name.c_str()) == 0 ? 0 : errno;
    return PlaceWithoutReplacing(fromFolder, from, to.Folder.Fd(), to.Name);
}

// A complete copy of the open source in a new temporary file in the target's folder,
// with the source's permission bits and times, flushed when asked. 0, or the errno of
// the failure (nothing left). state: what the source was when the copy began.
int CopyToTemporary(int from, const TAnchoredName& target, std::string& temporary, bool flush, TFileState& state)
{
    struct stat info {};
    if (fstat(from, &info) != 0)
        return errno;
    if (!S_ISREG(info.st_mode))
        return EINVAL;
    // Recorded from the same fstat whose size the copy is checked against below.
    state = TFileState::Of(info);
    TFileDescriptor to(CreateStagingFile(target.Folder.Fd(), temporary));
    if (to.Get() < 0) {
        temporary.clear();
        return errno;
    }
    // CopyBytes works from the file position, and the descriptor may have been read before, so it
    // is rewound first.
    if (lseek(from, 0, SEEK_SET) < 0)
        return errno;
    // Each later step runs only while error is still 0. The first failure is the one reported, and
    // cleanup happens in one place.
    int error = CopyBytes(from, to.Get());
    struct stat copied {};
    if (error == 0 && flush && fsync(to.Get()) != 0)
        error = errno;
    if (error == 0 && fstat(to.Get(), &copied) != 0)
        error = errno;
    // For example, a source of 10 bytes at the start that yields 12 copied bytes gives EIO.
    if (error == 0 && copied.st_size != info.st_size)
        error = EIO; // the source changed while it was copied
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
    if (error == 0 && fchmod(to.Get(), info.st_mode & 07777) != 0)
        error = errno;
    // Times are set after all writes, because writing content would move the modification time
    // again.
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    if (error == 0 && futimens(to.Get(), times) != 0)
        error = errno;
    // An error from close can report a deferred write failure, so it counts like any other.
    if (to.Close() != 0 && error == 0)
        error = errno;
    // The staging file is unlinked and its name cleared, so a caller that sees an error has
    // nothing left to remove.
    if (error != 0) {
        unlinkat(target.Folder.Fd(), temporary.c_str(), 0);
        temporary.clear();
    }
    return error;
}

// Returns false so that callers can write "return Fail(...)".
bool Fail(int error, std::string& message)
{
    message = std::strerror(error);
    return false;
}

// From offset, so that a descriptor read before (a staying copy, compared again for
// the next file) reads from the start.
bool ReadChunk(int fd, off_t offset, char* buffer, std::size_t size, std::size_t& got)
{
    // Fills up to size bytes; a total below size means the end of the file was reached. pread
    // leaves the file position untouched.
    got = 0;
    while (got < size) {
        const ssize_t n = pread(fd, buffer + got, size - got, offset + static_cast<off_t>(got));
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
    // Keeps the trailing slash: "/a/b/c.txt" gives "/a/b/", and "c.txt" gives "./".
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

int MakeFolders(const std::string& folder)
{
    // The search starts at index 1 so that a leading "/" is not taken as an empty name. For
    // "/a/b/" this makes "/a" and then "/a/b"; text after the last slash is never created.
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
        const std::string prefix = folder.substr(0, slash);
        if (mkdir(prefix.c_str(), 0777) == 0)
            continue;
        // EEXIST may name a file; stat follows links, so a link to a folder is accepted.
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

TFileState TFileState::Of(const struct stat& info)
{
    // Times in nanoseconds: 2 s and 5 ns give 2000000005. Any field that differs makes the
    // defaulted == false.
    return TFileState{info.st_dev, info.st_ino, info.st_size,
                      info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec,
                      info.st_ctim.tv_sec * 1'000'000'000LL + info.st_ctim.tv_nsec};
}

bool StillTheSame(const TAnchoredName& name, const TFileState& state, int& error)
{
    struct stat info {};
    // False with error 0 when the name now holds a different file or something other than a
    // regular file.
    error = name.Stat(info);
    return error == 0 && S_ISREG(info.st_mode) && TFileState::Of(info) == state;
}

std::string NewStagingName()
{
    // Seeded once per thread. Each of the six characters is drawn from 62 letters and digits.
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::string name = kStagingPrefix;
    for (int i = 0; i < 6; ++i)
        name += kStagingLetters[random() % kStagingLetters.size()];
    return name;
}

const char* const kChangedAfterCopy = "changed after it was copied; left in place";

bool IsStagingName(const std::string& name)
{
    const std::string_view prefix = kStagingPrefix;
    // Exactly the prefix plus six characters, all from the staging alphabet.
    return name.size() == prefix.size() + 6 && name.starts_with(prefix)
        && name.find_first_not_of(kStagingLetters, prefix.size()) == std::string::npos;
}

TMoveBatch::~TMoveBatch()
{
    // Only moves that Commit has not taken remain here, because Commit swaps staged_ out first.
    for (const TStagedMove& move : staged_)
        unlinkat(move.Target.Folder.Fd(), move.Temporary.c_str(), 0);
}

TMoveBatch::TStep TMoveBatch::Move(const std::string& source, const std::string& target, bool replace,
                                   std::string& error)
{
    // The expected state is taken here, just before the other overload checks it. That check
    // therefore catches only changes made between the two calls.
    TAnchoredName from, to;
    int failed = AnchorPath(source, from);
    if (failed == 0)
        failed = AnchorPath(target, to);
    struct stat info {};
    if (failed == 0)
        failed = from.Stat(info);
    if (failed != 0) {
        Fail(failed, error);
        return TStep::Failed;
    }
    return Move(std::move(from), std::move(to), TFileState::Of(info), replace, error);
}

TMoveBatch::TStep TMoveBatch::Move(TAnchoredName source, TAnchoredName target, const TFileState& expected,
                                   bool replace, std::string& error)
{
    int changed = 0;
    // Checked before anything is renamed or copied.
    if (!StillTheSame(source, expected, changed)) {
        error = changed != 0 ? std::strerror(changed) : kChangedAfterCopy;
        return TStep::Failed;
    }
    // EXDEV means the two names are on different file systems; that is the only case that goes on
    // to a copy.
    const int renamed = Place(source.Folder.Fd(), source.Name, target, replace);
    if (renamed == 0)
        return TStep::Done;
    if (renamed != EXDEV) {
        Fail(renamed, error);
        return TStep::Failed;
    }
    // Another file system: the source goes only once its copy is safely in place.
    if (faccessat(source.Folder.Fd(), ".", W_OK | X_OK, AT_EACCESS) != 0) {
        Fail(errno, error);
        return TStep::Failed;
    }
    const TFileDescriptor from(openat(source.Folder.Fd(), source.Name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (from.Get() < 0) {
        Fail(errno, error);
        return TStep::Failed;
    }
    std::string temporary;
    TFileState copied;
    // No flush here: Commit syncs each target file system once for the whole batch.
    if (const int failed = CopyToTemporary(from.Get(), target, temporary, false, copied); failed != 0) {
        Fail(failed, error);
        return TStep::Failed;
    }
    // copied is the source's state when the copy began, compared with the expected state from
    // before the rename attempt.
    if (!(copied == expected)) {
        unlinkat(target.Folder.Fd(), temporary.c_str(), 0);
        error = kChangedAfterCopy;
        return TStep::Failed;
    }
    // Nothing is removed yet; the source stays until Commit.
    staged_.push_back(TStagedMove{std::move(source), copied, std::move(target), temporary, replace});
    return TStep::Staged;
}

std::vector<std::string> TMoveBatch::Commit()
{
    std::vector<TStagedMove> moves;
    moves.swap(staged_);
    // One entry per move, in order; an empty string means the move succeeded.
    std::vector<std::string> errors(moves.size());
    std::vector<int> folders;
    for (const TStagedMove& move : moves)
        folders.push_back(move.Target.Folder.Fd());
    // Syncing first makes the copies' content durable before any of them gets its final name.
    SyncFileSystems(folders); // the copies' content
    for (std::size_t i = 0; i < moves.size(); ++i) {
        TStagedMove& move = moves[i];
        int error = 0;
        // A source that is gone (ENOENT) still has its copy placed, because that copy now holds
        // the only content.
        if (!StillTheSame(move.Source, move.SourceState, error) && error != ENOENT) {
            errors[i] = error != 0 ? std::strerror(error) : kChangedAfterCopy;
            unlinkat(move.Target.Folder.Fd(), move.Temporary.c_str(), 0);
        } else if (const int placed = Place(move.Target.Folder.Fd(), move.Temporary, move.Target, move.Replace);
                   placed != 0) {
            // Placing failed, for example with EEXIST when not replacing. The temporary is removed
            // and the source is left untouched.
            unlinkat(move.Target.Folder.Fd(), move.Temporary.c_str(), 0);
            Fail(placed, errors[i]);
        }
    }
    // Makes the renames durable before any source is unlinked, so an interruption leaves the
    // content under both names rather than under none.
    SyncFileSystems(folders); // their names
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const TStagedMove& move = moves[i];
        if (!errors[i].empty())
            continue;
        // Checked again right before it goes: an edit since the copy would be lost.
        int error = 0;
        if (StillTheSame(move.Source, move.SourceState, error)) {
            if (unlinkat(move.Source.Folder.Fd(), move.Source.Name.c_str(), 0) == 0)
                continue;
            error = errno;
        }
        if (error == ENOENT) {
            // Gone by another hand: the copy now holds the only content, so it stays.
            errors[i] = "removed by another program after it was copied; the copy stays";
            continue;
        }
        // For example, a source edited after its copy stays and gets this message.
        errors[i] = error != 0 ? std::strerror(error) : kChangedAfterCopy;
        // Without replacing, the copy is ours alone to take back; a replaced file is
        // already gone, so the copy stays and both places hold the content.
        if (!move.Replace)
            unlinkat(move.Target.Folder.Fd(), move.Target.Name.c_str(), 0);
    }
    return errors;
}

bool MoveFile(const std::string& source, const std::string& target, bool replace, std::string& error)
{
    // A batch of one move. Commit returns exactly one entry, and front() is its message.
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

bool CopyFile(int sourceFd, const TAnchoredName& target, std::string& error)
{
    // Flushed here, since each copy is placed on its own and no batch sync follows.
    std::string temporary;
    TFileState state;
    if (const int copied = CopyToTemporary(sourceFd, target, temporary, true, state); copied != 0)
        return Fail(copied, error);
    // The temporary sits in the target's folder, so placing it is a rename within one folder.
    if (const int placed = PlaceWithoutReplacing(target.Folder.Fd(), temporary, target.Folder.Fd(), target.Name);
        placed != 0) {
        unlinkat(target.Folder.Fd(), temporary.c_str(), 0);
        return Fail(placed, error);
    }
    return true;
}

bool CopyFile(const std::string& source, const std::string& target, std::string& error)
{
    // The target's folder is opened first, then the source by path without following a final link.
    TAnchoredName to;
    if (const int failed = AnchorPath(target, to); failed != 0)
        return Fail(failed, error);
    const TFileDescriptor from(open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (from.Get() < 0)
        return Fail(errno, error);
    return CopyFile(from.Get(), to, error);
}

TCompareResult CompareOpenFiles(int first, int second, std::string& error)
{
    struct stat infoA {}, infoB {};
    // Files of unequal size are Different without a byte being read.
    if (fstat(first, &infoA) != 0 || fstat(second, &infoB) != 0) {
        error = std::strerror(errno);
        return TCompareResult::Unreadable;
    }
    if (infoA.st_size != infoB.st_size)
        return TCompareResult::Different;
    // Read-ahead hints only; their results are not needed.
    posix_fadvise(first, 0, 0, POSIX_FADV_SEQUENTIAL);
    posix_fadvise(second, 0, 0, POSIX_FADV_SEQUENTIAL);
    // Reused per thread, so no fresh 1 MiB buffers are zeroed for each comparison.
    thread_local std::vector<char> bufferA(kChunk), bufferB(kChunk);
    // Sizes were equal at the start, so unequal chunk lengths mean a file changed during the read.
    // A chunk shorter than kChunk ends the loop. A 2.5 MiB pair reads 1, 1 and 0.5 MiB and is
    // Same; an exactly 2 MiB pair ends on a third read of 0 bytes; an empty pair is Same at once.
    for (off_t offset = 0;;) {
        std::size_t gotA = 0, gotB = 0;
        if (!ReadChunk(first, offset, bufferA.data(), kChunk, gotA)
            || !ReadChunk(second, offset, bufferB.data(), kChunk, gotB)) {
            error = std::strerror(errno);
            return TCompareResult::Unreadable;
        }
        if (gotA != gotB || std::memcmp(bufferA.data(), bufferB.data(), gotA) != 0)
            return TCompareResult::Different;
        if (gotA < kChunk)
            return TCompareResult::Same;
        offset += static_cast<off_t>(gotA);
    }
}

TCompareResult CompareFiles(const std::string& first, const std::string& second, std::string& error)
{
    // Both files are opened before either is checked.
    const TFileDescriptor a(open(first.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    const TFileDescriptor b(open(second.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (a.Get() < 0 || b.Get() < 0) {
        error = std::strerror(errno);
        return TCompareResult::Unreadable;
    }
    return CompareOpenFiles(a.Get(), b.Get(), error);
}

} // namespace ts
