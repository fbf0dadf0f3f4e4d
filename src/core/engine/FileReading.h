#pragma once
// Reading regular files for their content, without exceptions: the callers run
// on worker threads and record a failure in the file's record instead.

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace ts {

class TFileReader {
public:
    // Opens a regular file for reading; anything else (a FIFO, a device, a link) fails.
    explicit TFileReader(const std::string& path);
    ~TFileReader();
    TFileReader(const TFileReader&) = delete;
    TFileReader& operator=(const TFileReader&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    std::int64_t Size() const { return size_; }

    // Fills the buffer from the offset; false unless exactly buffer.size() bytes were read.
    bool ReadAt(std::int64_t offset, std::span<char> buffer);
    // Feeds the whole file to the consumer in buffer-sized blocks; false when a read fails,
    // when the length differs from expectedSize, or when cancel is set.
    bool ReadAll(std::span<char> buffer, std::int64_t expectedSize, const std::atomic<bool>& cancel,
                 const std::function<void(const char*, std::size_t)>& consumer);

private:
    int fd_ = -1;
    std::int64_t size_ = -1;
};

} // namespace ts
