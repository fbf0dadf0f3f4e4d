#pragma once
// What searches learned about files, kept between searches in an SQLite file, so
// that a search of the same folders reads and decodes only what changed.
//
// An entry is keyed by device and inode and holds the size, the modification and
// the change time it was read with: a file that differs in any of them is read
// again (the change time cannot be set back, so a rewritten file always shows).
// The store only spares reads: groups and the byte comparison before a removal
// never depend on it. A damaged or foreign file is set aside with one warning and
// a new store is started; two processes share one file through SQLite's locking.

#include "engine/Checksums.h"
#include "engine/CompareImage.h"
#include "engine/FileRecord.h"
#include "shell/CoreError.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ts {

// The store cannot be opened or created (no room, no permission): searches go on without it.
class EFingerprintStoreError : public ECoreError {
public:
    using ECoreError::ECoreError;
};

struct TFingerprintKey {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = 0;
    std::int64_t ModifiedNs = 0;
    std::int64_t ChangedNs = 0;
    bool operator==(const TFingerprintKey&) const = default;
};

class TUseFileList;
// The keys of the records' files as the walk saw them, before anything was read: what
// is read later is at least as new as the key says, and a file changed since has
// another change time next time. Nothing for archive members, loaded records and
// files whose change time the walk did not keep (TUseFileList::ChangedNs).
std::vector<std::optional<TFingerprintKey>> FingerprintKeysOf(const TUseFileList& list,
                                                               std::span<const std::int32_t> indexes);

// What is known of one file; empty parts were not read.
struct TFingerprint {
    // The content stages' hashes (PropertyPass.h): of the first and the last block,
    // and the 128-bit hash of the whole file.
    std::optional<std::uint64_t> Partial;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> Whole;
    // Code and MD5, read when a result file was saved or an archive member shared the size.
    std::optional<TContentChecksums> Checksums;
    // Only what was read: a picture that failed to decode or a file without tags is
    // tried again, since a read error on the way looks the same.
    std::optional<TDataImage> Image;
    std::optional<TMusicTag> Tag;
};

struct TFingerprintLimits {
    std::int32_t MaxAgeDays = 90;
    std::int64_t MaxBytes = std::int64_t{512} << 20;
};

// What a search does with the store; front ends set it from their settings.
struct TFingerprintOptions {
    bool Use = false;
    std::string File; // empty: DefaultFingerprintFile()
    TFingerprintLimits Limits;
};

struct TFingerprintStats {
    std::int64_t Entries = 0;
    std::int64_t Bytes = 0; // on disk, with the write-ahead log
    std::int64_t OldestSeen = 0; // seconds since the Unix epoch; 0 when empty
};

class TProgress;

// Marks the record as taken from the store and counts it once in the progress.
void CountTakenFromStore(TUseFileProperty& record, TProgress& progress);

// $XDG_CACHE_HOME/twinsifter/fingerprints.db, or ~/.cache/twinsifter/fingerprints.db.
std::string DefaultFingerprintFile();
std::string FingerprintFileOf(const TFingerprintOptions& options);
// The store's size on disk, with its write-ahead log; 0 when there is none.
std::int64_t FingerprintFileBytes(const std::string& path);
// The devices of the mounted file systems, from /proc/self/mountinfo.
std::vector<std::uint64_t> MountedDevices();

class TFingerprintStore {
public:
    using TWarn = std::function<void(const TCodedText&)>;

    // Opens the file, or creates it (and its folder, 0700). Throws EFingerprintStoreError.
    TFingerprintStore(std::string path, TWarn warn);
    ~TFingerprintStore();
    TFingerprintStore(const TFingerprintStore&) = delete;
    TFingerprintStore& operator=(const TFingerprintStore&) = delete;

    // The entry when its key matches in every part.
    std::optional<TFingerprint> Find(const TFingerprintKey& key);
    // Find of every key, in one read transaction (the store's locks are taken once):
    // found(k, entry) for each keys[k] the store holds.
    void FindAll(std::span<const std::optional<TFingerprintKey>> keys,
                 const std::function<void(std::size_t, const TFingerprint&)>& found);
    // Merged into the entry of the same key, replacing an entry of the same node with
    // another key; written at the next Flush (or when many wait).
    void Put(const TFingerprintKey& key, TFingerprint values);
    // Writes what waits in one transaction. A store that stays locked by another
    // process longer than the busy timeout loses these writes: they only spare work.
    void Flush();

    // Drops entries not seen for MaxAgeDays whose device is in mounted (a file on a
    // medium that is not plugged in is not "gone"), then the oldest-seen ones until the
    // store fits MaxBytes.
    void Prune(const TFingerprintLimits& limits, const std::vector<std::uint64_t>& mounted);
    TFingerprintStats Stats();
    void Clear();

    // Seconds since the Unix epoch; tests set another clock.
    std::function<std::int64_t()> Clock;
    // False once the store failed in a way that ended its use for this search.
    bool Usable() const { return db_ != nullptr; }
    const std::string& Path() const { return path_; }

private:
    class TStatement;
    void Open();
    void OpenChecked();
    void CreateSchema();
    void AddChecksumColumns();
    void Prepare();
    void Close();
    // A damaged or foreign file: set aside, warned about, replaced by a new store.
    void SetAside(const TCodedText& reason);
    // An error while in use: a damaged file is set aside; anything else ends the store's use.
    void Fail(int code);
    void Execute(const char* sql);
    std::int64_t PragmaValue(const char* sql);
    std::int64_t UsedBytes();

    std::string path_;
    TWarn warn_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<TStatement> find_;
    std::unique_ptr<TStatement> put_;
    // A write as it waits: a picture signature is kept encoded and a tag on the heap, so
    // that the content hashes of many files wait in little memory.
    struct TWaiting {
        TFingerprintKey Key;
        std::optional<std::uint64_t> Partial;
        std::optional<std::pair<std::uint64_t, std::uint64_t>> Whole;
        std::optional<TContentChecksums> Checksums;
        std::vector<unsigned char> Image; // empty: none read
        std::unique_ptr<TMusicTag> Tag;
    };
    std::vector<TWaiting> waiting_;
    // Within FindAll's read transaction, where no write may begin.
    bool reading_ = false;
    bool warned_ = false;
};

} // namespace ts
