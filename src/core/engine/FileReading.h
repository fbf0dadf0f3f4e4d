#pragma once
// Reading regular files for their content, without exceptions: the callers run
// on worker threads and record a failure in the file's record instead.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>

namespace ts {

// A page-aligned buffer for whole-file reads: large reads need few calls, and aligned
// ones let the kernel copy whole pages. Reading and hashing 512 MiB cost the same CPU
// time with 128 KiB to 1 MiB and more with 4 MiB; 256 KiB stays in the second-level
// cache of most processors, where the hash finds what the read copied.
class TReadBuffer {
public:
    static constexpr std::size_t kSize = std::size_t{256} << 10;
    TReadBuffer() : data_(static_cast<char*>(std::aligned_alloc(4096, kSize)), &std::free)
    {
        if (!data_)
            throw std::bad_alloc();
    }
    std::span<char> Span() const { return {data_.get(), kSize}; }

private:
    std::unique_ptr<char, decltype(&std::free)> data_;
};

class TFileReader {
public:
    // Opens a file for reading without following a link. Readers that know the size
    // from the walk need no second look-up: a FIFO, a device or a changed file shows
    // in the lengths the reads return. Size() looks the file up for the others.
    explicit TFileReader(const std::string& path);
    ~TFileReader();
    TFileReader(const TFileReader&) = delete;
    TFileReader& operator=(const TFileReader&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    // The errno of the failed open or read; 0 when the reads failed by their lengths alone.
    int Error() const { return error_; }
    // The size of a regular file; -1 for anything else.
    std::int64_t Size() const;

    // Fills the buffer from the offset; false unless exactly buffer.size() bytes were read.
    bool ReadAt(std::int64_t offset, std::span<char> buffer);
    // Reads from the offset until the buffer is full or the file ends: the bytes read,
    // -1 when a read fails. A short read that reaches expectedEnd counts as the end.
    std::int64_t ReadUpTo(std::int64_t offset, std::span<char> buffer, std::int64_t expectedEnd = -1);
    // Where the file's first byte lies on its disk (FIEMAP), for reading files in
    // the order of their places; nothing where the file system does not tell, or
    // before a new file's place is chosen.
    std::optional<std::uint64_t> PhysicalOffset() const;
    // Feeds the whole file to the consumer in buffer-sized blocks; false when a read fails,
    // when the length differs from expectedSize, or when cancel is set.
    bool ReadAll(std::span<char> buffer, std::int64_t expectedSize, const std::atomic<bool>& cancel,
                 const std::function<void(const char*, std::size_t)>& consumer);

private:
    int fd_ = -1;
    int error_ = 0;
};

// A whole file in memory, for decoders that need all of its bytes at once.
struct TWholeFile {
    std::unique_ptr<char[]> Data;
    std::size_t Size = 0;
    std::span<const char> Bytes() const { return {Data.get(), Size}; }
};

// A regular file of at most maxBytes, read whole; nothing for anything else, or when
// a read fails.
std::optional<TWholeFile> ReadWholeFile(const std::string& path, std::int64_t maxBytes);

} // namespace ts
