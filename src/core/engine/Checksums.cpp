#include "engine/Checksums.h"

#include "engine/FileReading.h"
#include "engine/Progress.h"
#include "engine/UsePropertyFile.h"
#include "engine/WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <openssl/evp.h>
#include <stdexcept>
#include <zlib.h>

namespace ts {

struct TChecksumPair::TMd5State {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~TMd5State() { EVP_MD_CTX_free(context); }
};

TChecksumPair::TChecksumPair() : crc_(crc32(0L, Z_NULL, 0)), md5_(std::make_unique<TMd5State>())
{
    if (md5_->context == nullptr || EVP_DigestInit_ex(md5_->context, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 is not available");
}

TChecksumPair::~TChecksumPair() = default;

void TChecksumPair::Update(const void* data, std::size_t length)
{
    const auto* bytes = static_cast<const Bytef*>(data);
    // zlib takes 32-bit lengths.
    for (std::size_t done = 0; done < length;) {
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
    EVP_DigestFinal_ex(md5_->context, digest.data(), &length);
    TContentChecksums result;
    result.Code = static_cast<std::int32_t>(~static_cast<std::uint32_t>(crc_));
    result.MD5 = TMd5Digest(digest);
    return result;
}

TContentChecksums EmptyContentChecksums()
{
    return TChecksumPair().Finish();
}

std::optional<TContentChecksums> ReadContentChecksums(const std::string& path, std::span<char> buffer,
                                                      std::int64_t expectedSize, const std::atomic<bool>& cancel,
                                                      int& error)
{
    TFileReader reader(path);
    TChecksumPair checksums;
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
    for (std::size_t k = 0; k < set.size(); ++k) {
        int error = 0;
        const std::optional<TContentChecksums> result =
            ReadContentChecksums(list.FullPath(set[k], path), buffer, list[set[k]].Item.Size, cancel, error);
        if (!result) {
            // A read that was stopped proves nothing about the file.
            if (cancel)
                break;
            list[set[k]].SetReadError();
            unread.push_back({set[k], error});
            continue;
        }
        for (std::size_t other = k; other < set.size(); ++other)
            ApplyChecksums(list[set[other]], *result);
        break;
    }
    return unread;
}

void TUseFileList::CompleteChecksums(TProgress& progress)
{
    // Records with a stand-in, sets of equal content together.
    std::vector<std::int32_t> pending;
    for (std::int32_t i = 0; i < Count(); ++i)
        if (!(*this)[i].Removed && (*this)[i].Item.MD5.IsStandIn())
            pending.push_back(i);
    if (pending.empty())
        return;
    const auto key = [this](std::int32_t i) { return std::tie((*this)[i].Item.Size, (*this)[i].Item.MD5); };
    std::stable_sort(pending.begin(), pending.end(), [&](std::int32_t a, std::int32_t b) { return key(a) < key(b); });
    std::vector<std::span<const std::int32_t>> sets;
    std::int64_t total = 0;
    for (std::size_t first = 0; first < pending.size();) {
        std::size_t last = first + 1;
        while (last < pending.size() && key(pending[last]) == key(pending[first]))
            ++last;
        sets.emplace_back(pending.data() + first, last - first);
        total += (*this)[pending[first]].Item.Size;
        first = last;
    }

    progress.SetStep(2043);
    TWorkerPool pool;
    std::vector<TReadBuffer> buffers(pool.Threads());
    std::vector<std::string> paths(pool.Threads());
    std::atomic<std::int64_t> done{0};
    std::vector<std::vector<TUnreadFile>> unread(sets.size());
    progress.Bar = TProgressBar{0, 100, 0};
    // A stop before the first read is taken at once, however fast the reads are.
    progress.Tick("");
    pool.Run(
        sets.size(),
        [&](std::size_t job, std::size_t worker) {
            unread[job] = ReadChecksumsOfSet(*this, sets[job], buffers[worker].Span(), paths[worker], pool.Cancelled());
            done += (*this)[sets[job].front()].Item.Size;
        },
        [&](std::size_t finished) {
            if (total > 0)
                progress.Bar.Position = std::lround(static_cast<double>(done) / static_cast<double>(total) * 100.0);
            progress.Tick(" (" + std::to_string(finished) + ")");
        });
    for (std::size_t job = 0; job < sets.size(); ++job) {
        for (const TUnreadFile& file : unread[job])
            MarkUnreadable(file.Index, file.Error);
        if (pool.Failed(job))
            for (const std::int32_t index : sets[job])
                MarkUnreadable(index, kReadFailed);
    }
}

} // namespace ts
