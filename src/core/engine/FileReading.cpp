#include "engine/FileReading.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ts {

TFileReader::TFileReader(const std::string& path)
{
    // O_NONBLOCK keeps a FIFO that replaced the file from blocking us; O_NOATIME only
    // works on one's own files.
    constexpr int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    fd_ = open(path.c_str(), flags | O_NOATIME);
    if (fd_ < 0 && errno == EPERM)
        fd_ = open(path.c_str(), flags);
    if (fd_ < 0)
        error_ = errno;
}

TFileReader::~TFileReader()
{
    if (fd_ >= 0)
        close(fd_);
}

std::int64_t TFileReader::Size() const
{
    struct stat info {};
    if (fd_ < 0 || fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return info.st_size;
}

std::optional<std::uint64_t> TFileReader::PhysicalOffset() const
{
    // The request and room for the first extent.
    alignas(fiemap) unsigned char request[sizeof(fiemap) + sizeof(fiemap_extent)] = {};
    auto* map = reinterpret_cast<fiemap*>(request);
    map->fm_length = FIEMAP_MAX_OFFSET;
    map->fm_extent_count = 1;
    if (fd_ < 0 || ioctl(fd_, FS_IOC_FIEMAP, map) != 0 || map->fm_mapped_extents == 0)
        return std::nullopt;
    const fiemap_extent& first = map->fm_extents[0];
    constexpr std::uint32_t kNoPlace = FIEMAP_EXTENT_UNKNOWN | FIEMAP_EXTENT_DELALLOC | FIEMAP_EXTENT_DATA_INLINE;
    if ((first.fe_flags & kNoPlace) != 0)
        return std::nullopt;
    return first.fe_physical;
}

bool TFileReader::ReadAt(std::int64_t offset, std::span<char> buffer)
{
    return ReadUpTo(offset, buffer) == static_cast<std::int64_t>(buffer.size());
}

std::int64_t TFileReader::ReadUpTo(std::int64_t offset, std::span<char> buffer, std::int64_t expectedEnd)
{
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t got = pread(fd_, buffer.data() + done, buffer.size() - done, offset + static_cast<std::int64_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error_ = errno;
            return -1;
        }
        if (got == 0)
            return static_cast<std::int64_t>(done);
        const bool shortRead = static_cast<std::size_t>(got) < buffer.size() - done;
        done += static_cast<std::size_t>(got);
        // A short read that ends where the file should end is its end: no further call to see 0.
        if (shortRead && offset + static_cast<std::int64_t>(done) == expectedEnd)
            break;
    }
    return static_cast<std::int64_t>(done);
}

bool TFileReader::ReadAll(std::span<char> buffer, std::int64_t expectedSize, const std::atomic<bool>& cancel,
                          const std::function<void(const char*, std::size_t)>& consumer)
{
    if (fd_ < 0)
        return false;
    // Read-ahead pays for files of several reads; for one read it is a call more.
    if (expectedSize < 0 || expectedSize > static_cast<std::int64_t>(buffer.size()))
        posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    std::int64_t total = 0;
    for (;;) {
        if (cancel.load(std::memory_order_relaxed))
            return false;
        const ssize_t got = read(fd_, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error_ = errno;
            return false;
        }
        if (got == 0)
            break;
        total += got;
        // A file that grew since it was listed is not the file we compare.
        if (expectedSize >= 0 && total > expectedSize)
            return false;
        consumer(buffer.data(), static_cast<std::size_t>(got));
        // A short read that ends where the file should end is its end.
        if (static_cast<std::size_t>(got) < buffer.size() && total == expectedSize)
            break;
    }
    return expectedSize < 0 || total == expectedSize;
}

std::optional<TWholeFile> ReadWholeFile(const std::string& path, std::int64_t maxBytes)
{
    TFileReader reader(path);
    const std::int64_t size = reader.Size();
    if (size < 0 || size > maxBytes)
        return std::nullopt;
    TWholeFile file;
    file.Size = static_cast<std::size_t>(size);
    file.Data.reset(new char[file.Size > 0 ? file.Size : 1]);
    if (!reader.ReadAt(0, std::span<char>(file.Data.get(), file.Size)))
        return std::nullopt;
    return file;
}

} // namespace ts
