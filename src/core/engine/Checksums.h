#pragma once
// The content checksums of a file: Code (the complement of the standard CRC-32,
// i.e. the CRC register without its final XOR) and MD5, fed from one read.

#include "engine/FileRecord.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace ts {

struct TContentChecksums {
    std::int32_t Code = -1;
    TMd5Digest MD5;
};

class TChecksumPair {
public:
    TChecksumPair();
    ~TChecksumPair();
    TChecksumPair(const TChecksumPair&) = delete;
    TChecksumPair& operator=(const TChecksumPair&) = delete;

    void Update(const void* data, std::size_t length);
    TContentChecksums Finish();

private:
    unsigned long crc_;
    struct TMd5State;
    std::unique_ptr<TMd5State> md5_;
};

// The checksums of an empty file, known without reading it.
TContentChecksums EmptyContentChecksums();

// Reads the whole file into both checksums; nothing when it cannot be read, its
// length is not expectedSize, or cancel is set.
std::optional<TContentChecksums> ReadContentChecksums(const std::string& path, std::span<char> buffer,
                                                      std::int64_t expectedSize, const std::atomic<bool>& cancel);

// Stores the checksums in the record and marks its content as read.
void ApplyChecksums(TUseFileProperty& record, const TContentChecksums& checksums);

} // namespace ts
