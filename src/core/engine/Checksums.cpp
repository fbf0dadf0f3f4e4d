/*
 * Computes the content checksums of files (a CRC-32 based Code and an MD5) in one pass, and fills
 * them into records whose MD5 IsStandIn. TChecksumPair feeds every block to zlib's crc32 and
 * OpenSSL's MD5 at once, and ReadContentChecksums drives it over a whole file. CompleteChecksums
 * groups the pending records into sets of equal Size and MD5. It takes what TStoredChecksums finds
 * in the fingerprint store, then reads one file per remaining set on a TWorkerPool. Results are
 * reported on the calling thread after the pool finishes, then saved to the store and flushed.
 */
#include "engine/Checksums.h"

#include "engine/FileReading.h"
#include "engine/FingerprintStore.h"
#include "engine/Progress.h"
#include "engine/UsePropertyFile.h"
#include "engine/WorkerPool.h"
#include "shell/CoreError.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include <openssl/evp.h>
#include <stdexcept>
#include <zlib.h>

namespace ts {

// Owns the OpenSSL digest context; EVP_MD_CTX_new may return null, which the TChecksumPair
// constructor turns into an ECoreError.
struct TChecksumPair::TMd5State {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~TMd5State() { EVP_MD_CTX_free(context); }
};

// crc32 with a null buffer returns zlib's starting value, 0, so crc_ begins as the CRC of no
// bytes.
TChecksumPair::TChecksumPair() : crc_(crc32(0L, Z_NULL, 0)), md5_(std::make_unique<TMd5State>())
{
    // A failed allocation and a failed MD5 init both throw Md5Unavailable, so a constructed pair
    // has a usable context.
    if (md5_->context == nullptr || EVP_DigestInit_ex(md5_->context, EVP_md5(), nullptr) != 1)
        throw ECoreError(TErrorCode::Md5Unavailable, {});
}

TChecksumPair::~TChecksumPair() = default;

void TChecksumPair::Update(const void* data, std::size_t length)
{
    const auto* bytes = static_cast<const Bytef*>(data);
    // zlib takes 32-bit lengths.
    for (std::size_t done = 0; done < length;) {
        // Slices of at most 1 GiB keep each length within uInt: a 3 GiB buffer goes to crc32 in
        // three calls, while the MD5 below takes the whole length at once.
        const auto chunk = static_cast<uInt>(std::min<std::size_t>(length - done, 1u << 30));
        crc_ = crc32(crc_, bytes + done, chunk);
        done += chunk;
    }
    EVP_DigestUpdate(md5_->context, data, length);
}

TContentChecksums TChecksumPair::Finish()
{
    std::array<std::uint8_t, 16> digest{};
    unsigned int length = 0;
    // The MD5 context is finalized here, so a pair serves one stream of bytes.
    EVP_DigestFinal_ex(md5_->context, digest.data(), &length);
    TContentChecksums result;
    // crc32 returns the value with its final XOR applied; complementing it gives the register. For
    // no bytes crc_ is 0, so Code is ~0, which is -1 as int32.
    result.Code = static_cast<std::int32_t>(~static_cast<std::uint32_t>(crc_));
    result.MD5 = TMd5Digest(digest);
    return result;
}

TContentChecksums EmptyContentChecksums()
{
    // A fresh pair finished with no data: Code -1 and the MD5 of zero bytes.
    return TChecksumPair().Finish();
}

std::optional<TContentChecksums> ReadContentChecksums(const std::string& path, std::span<char> buffer,
                                                      std::int64_t expectedSize, const std::atomic<bool>& cancel,
                                                      int& error)
{
    TFileReader reader(path);
    TChecksumPair checksums;
    // ReadAll hands each block it reads to the callback; on failure the partial checksums are
    // dropped and only the reader's error is returned.
    if (!reader.ReadAll(buffer, expectedSize, cancel,
                        [&](const char* data, std::size_t length) { checksums.Update(data, length); })) {
        error = reader.Error();
        return std::nullopt;
    }
    return checksums.Finish();
}

void ApplyChecksums(TUseFileProperty& record, const TContentChecksums& checksums)
{
    record.Item.Code = checksums.Code;
    record.Item.MD5 = checksums.MD5;
    record.WhatRead_Code = true;
}

void ApplyStandIn(TUseFileProperty& record, std::uint64_t wholeLow, std::uint64_t wholeHigh)
{
    record.Item.Code = 0;
    record.Item.MD5 = TMd5Digest::StandIn(wholeLow, wholeHigh);
    record.WhatRead_Code = true;
}

std::vector<TUnreadFile> ReadChecksumsOfSet(TUseFileList& list, std::span<const std::int32_t> set,
                                            std::span<char> buffer, std::string& path, const std::atomic<bool>& cancel)
{
    std::vector<TUnreadFile> unread;
    // Records are tried in set order until one reads. For set {4, 9, 12}, with 4 failing and 9
    // readable, 4 is returned as unread, 9 and 12 both get the checksums of 9, and 12 is never
    // opened.
    for (std::size_t k = 0; k < set.size(); ++k) {
        int error = 0;
        const std::optional<TContentChecksums> result =
            ReadContentChecksums(list.FullPath(set[k], path), buffer, list[set[k]].Item.Size, cancel, error);
        if (!result) {
            // A read that was stopped proves nothing about the file.
            if (cancel)
                break;
            // A failed read marks the record and moves on, since any member of the set gives the
            // same content.
            list[set[k]].SetReadError();
            unread.push_back({set[k], error});
            continue;
        }
        // Starts at k itself; the records before it already hold a read error.
        for (std::size_t other = k; other < set.size(); ++other)
            ApplyChecksums(list[set[other]], *result);
        break;
    }
    // If no record reads, every index is in unread and no checksums are applied.
    return unread;
}

TStoredChecksums::TStoredChecksums(TUseFileList& list, TFingerprintStore* store,
                                   std::span<const std::span<const std::int32_t>> sets)
    : list_(list), store_(store), sets_(sets)
{
    // With no store, firsts_, keys_ and found_ stay empty, and Take and Save return at once.
    if (store_ == nullptr)
        return;
    std::vector<std::int32_t> indexes;
    // All sets are flattened into one index list so the keys are made and looked up in one pass;
    // firsts_ keeps where each set starts. Sets of 2 and 3 records give firsts_ {0, 2} over 5
    // positions.
    for (const std::span<const std::int32_t> set : sets_) {
        firsts_.push_back(indexes.size());
        indexes.insert(indexes.end(), set.begin(), set.end());
    }
    keys_ = FingerprintKeysOf(list_, indexes);
    found_.resize(indexes.size());
    // FindAll reports hits by flat position k; positions it does not report stay empty in found_.
    store_->FindAll(keys_, [this](std::size_t k, const TFingerprint& found) { found_[k] = found.Checksums; });
}

TStoredChecksums::~TStoredChecksums() = default;

bool TStoredChecksums::Take(std::size_t set)
{
    if (store_ == nullptr)
        return false;
    const std::span<const std::int32_t> records = sets_[set];
    for (std::size_t k = 0; k < records.size(); ++k) {
        // The first record of the set that has stored checksums decides for the whole set; later
        // records are not consulted.
        if (const std::optional<TContentChecksums>& found = found_[firsts_[set] + k]) {
            for (const std::int32_t index : records)
                ApplyChecksums(list_[index], *found);
            return true;
        }
    }
    return false;
}

void TStoredChecksums::Save(std::size_t set)
{
    if (store_ == nullptr)
        return;
    const std::span<const std::int32_t> records = sets_[set];
    for (std::size_t k = 0; k < records.size(); ++k) {
        const TUseFileProperty& record = list_[records[k]];
        const std::optional<TFingerprintKey>& key = keys_[firsts_[set] + k];
        const TMd5Digest& md5 = record.Item.MD5;
        // Only checksums that came from a read are stored. Records are skipped if they have no
        // key, a read error, no read, an empty MD5, or an MD5 that IsStandIn, as a record left
        // unread after a stop still has.
        if (!key || record.Item.ReadError || !record.WhatRead_Code || md5.Empty() || md5.IsStandIn())
            continue;
        TFingerprint values;
        values.Checksums = TContentChecksums{record.Item.Code, md5};
        // Each record is put under its own key, since the records of one set are different files.
        store_->Put(*key, std::move(values));
    }
}

void TUseFileList::CompleteChecksums(TProgress& progress)
{
    // Records with a stand-in, sets of equal content together.
    std::vector<std::int32_t> pending;
    // Removed records are left out, so their files are never read.
    for (std::int32_t i = 0; i < Count(); ++i)
        if (!(*this)[i].Removed && (*this)[i].Item.MD5.IsStandIn())
            pending.push_back(i);
    if (pending.empty())
        return;
    const auto key = [this](std::int32_t i) { return std::tie((*this)[i].Item.Size, (*this)[i].Item.MD5); };
    // Sorting by (Size, MD5) brings equal keys together; stable_sort keeps list order inside a
    // set, which is the order ReadChecksumsOfSet tries them in.
    std::stable_sort(pending.begin(), pending.end(), [&](std::int32_t a, std::int32_t b) { return key(a) < key(b); });
    std::vector<std::span<const std::int32_t>> sets;
    std::int64_t total = 0;
    for (std::size_t first = 0; first < pending.size();) {
        std::size_t last = first + 1;
        while (last < pending.size() && key(pending[last]) == key(pending[first]))
            ++last;
        // The spans point into pending, which is not changed again, so they stay valid until the
        // method returns.
        sets.emplace_back(pending.data() + first, last - first);
        // total counts one size per set, because each set costs one read.
        total += (*this)[pending[first]].Item.Size;
        first = last;
    }

    const std::unique_ptr<TFingerprintStore> store = OpenFingerprintStore(progress);
    TStoredChecksums stored(*this, store.get(), sets);
    // The sets the store does not know.
    std::vector<std::size_t> toRead;
    for (std::size_t set = 0; set < sets.size(); ++set) {
        // Sets found in the store are not read, and their size leaves the progress total.
        if (stored.Take(set))
            total -= (*this)[sets[set].front()].Item.Size;
        else
            toRead.push_back(set);
    }

    progress.SetStep(2043);
    TWorkerPool pool;
    // One buffer and one path string per worker, indexed by worker number, so jobs running at the
    // same time never share them.
    std::vector<TReadBuffer> buffers(pool.Threads());
    std::vector<std::string> paths(pool.Threads());
    std::atomic<std::int64_t> done{0};
    // Each job writes only its own slot; the errors are reported after Run returns, on this
    // thread.
    std::vector<std::vector<TUnreadFile>> unread(toRead.size());
    progress.Bar = TProgressBar{0, 100, 0};
    // A stop before the first read is taken at once, however fast the reads are.
    progress.Tick("");
    pool.Run(
        toRead.size(),
        [&](std::size_t job, std::size_t worker) {
            const std::span<const std::int32_t> set = sets[toRead[job]];
            unread[job] = ReadChecksumsOfSet(*this, set, buffers[worker].Span(), paths[worker], pool.Cancelled());
            // The set's size is added even when the read failed or stopped, so the bar still
            // moves.
            done += (*this)[set.front()].Item.Size;
        },
        [&](std::size_t finished) {
            // The guard avoids dividing by zero when all sets to read are of empty files; 30 MB
            // done of 120 MB gives position 25.
            if (total > 0)
                progress.Bar.Position = std::lround(static_cast<double>(done) / static_cast<double>(total) * 100.0);
            progress.Tick(" (" + std::to_string(finished) + ")");
        });
    for (std::size_t job = 0; job < toRead.size(); ++job) {
        for (const TUnreadFile& file : unread[job])
            MarkUnreadable(file.Index, file.Error);
        // A job that failed in the pool marks its whole set with kReadFailed and is not saved; the
        // other jobs save what they read.
        if (pool.Failed(job))
            for (const std::int32_t index : sets[toRead[job]])
                MarkUnreadable(index, kReadFailed);
        else
            stored.Save(toRead[job]);
    }
    // store is null when OpenFingerprintStore gave none.
    if (store)
        store->Flush();
}

} // namespace ts
