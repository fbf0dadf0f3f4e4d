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
#include <vector>

namespace ts {

class TFingerprintStore;
struct TFingerprintKey;
class TUseFileList;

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

// Reads the whole file into both checksums; nothing when it cannot be read (error:
// errno), its length is not expectedSize (error: 0), or cancel is set.
std::optional<TContentChecksums> ReadContentChecksums(const std::string& path, std::span<char> buffer,
                                                      std::int64_t expectedSize, const std::atomic<bool>& cancel,
                                                      int& error);

// Stores the checksums in the record and marks its content as read.
void ApplyChecksums(TUseFileProperty& record, const TContentChecksums& checksums);
// Marks the content as read with the search's stand-in for Code and MD5: Code 0 and
// the 128-bit hash of the whole file (see TMd5Digest).
void ApplyStandIn(TUseFileProperty& record, std::uint64_t wholeLow, std::uint64_t wholeHigh);

// A record whose file could not be read, as ReadContentChecksums tells why.
struct TUnreadFile {
    std::int32_t Index = 0;
    int Error = 0;
};

// Code and MD5 of records known to hold equal content, from one read: of the first
// one that can be read, given to it and to every later one. Those tried before it
// get a read error and are returned, for the calling thread to report
// (TUseFileList::MarkUnreadable). path is a buffer for the paths.
std::vector<TUnreadFile> ReadChecksumsOfSet(TUseFileList& list, std::span<const std::int32_t> set,
                                            std::span<char> buffer, std::string& path, const std::atomic<bool>& cancel);

// Code and MD5 of sets of records of equal content kept in the fingerprint store, so
// that searches of unchanged files read them once. On the calling thread; with no
// store it knows nothing and keeps nothing.
class TStoredChecksums {
public:
    // The keys of all the sets' records are taken at once, before any of them is read.
    TStoredChecksums(TUseFileList& list, TFingerprintStore* store, std::span<const std::span<const std::int32_t>> sets);
    ~TStoredChecksums();
    // Gives the set what the store holds for one of its files; false when it holds nothing.
    bool Take(std::size_t set);
    // Puts the checksums the set's records were read with (written at the store's Flush).
    void Save(std::size_t set);

private:
    TUseFileList& list_;
    TFingerprintStore* store_;
    std::span<const std::span<const std::int32_t>> sets_;
    std::vector<std::size_t> firsts_; // each set's first position in keys_ and found_
    std::vector<std::optional<TFingerprintKey>> keys_;
    std::vector<std::optional<TContentChecksums>> found_;
};

} // namespace ts
