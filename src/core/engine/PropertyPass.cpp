#include "engine/PropertyPass.h"

#include "engine/Checksums.h"
#include "engine/FileReading.h"
#include "engine/FingerprintStore.h"
#include "engine/MediaPass.h"
#include "engine/Progress.h"
#include "engine/UsePropertyFile.h"
#include "engine/WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <xxhash.h>

namespace ts {

namespace {

constexpr std::size_t kBlock = 4096;
// Files up to this size are read whole by the first stage: one read of them costs
// about what a head and a tail read cost, and they need no second open.
constexpr std::int64_t kWholeInFirstStage = 64 * 1024;
// Candidates per batch; a size group is never split.
constexpr std::size_t kBatch = 16384;

struct TXxh3State {
    XXH3_state_t* state = XXH3_createState();
    ~TXxh3State() { XXH3_freeState(state); }
};

// Opens the file and reads its first byte, as a content read would begin.
bool CanRead(const std::string& path, std::int64_t size)
{
    TFileReader reader(path);
    char first = 0;
    return reader.IsOpen() && (size == 0 || reader.ReadAt(0, std::span<char>(&first, 1)));
}

} // namespace

struct TPropertyPass::TCandidate {
    std::int32_t Index = 0;
    // Kept beside the hashes: the sorts then stay within the candidates.
    std::int64_t Size = 0;
    // Where to read it in turn: the node number, until the first stage learns the place
    // of its first byte on the disk.
    std::uint64_t Place = 0;
    // Hash of the first block, then of the first and the last block together.
    std::uint64_t Partial = 0;
    std::uint64_t WholeLow = 0;
    std::uint64_t WholeHigh = 0;
    // The whole-file hash the store holds, taken where the stages would compute it,
    // so that the keys after each stage stay alike for every candidate.
    std::uint64_t StoredLow = 0;
    std::uint64_t StoredHigh = 0;
    bool WholeInStore = false;
    bool PartialKnown = false;
    bool WholeKnown = false;
    bool InStore = false; // the store knew some of its hashes
    bool Read = false;    // some stage read it
    // Shares its size with an archive member, whose content no stage sees: always digested.
    bool Pinned = false;
    bool Accounted = false; // its bytes count as done for the progress display
    bool Alive = true;
    bool Failed = false;
    int Error = 0; // why it failed, as TFileReader::Error tells
};

TPropertyPass::TPropertyPass(TUseFileList& list, TProgress& progress, TFingerprintStore* store)
    : list_(list), progress_(progress), store_(store), scratch_(TWorkerPool::DefaultThreadCount())
{
}

void TPropertyPass::Run()
{
    for (std::int32_t i = 0; i < list_.Count(); ++i)
        totalBytes_ += list_[i].Item.Size;
    progress_.Bar = TProgressBar{0, list_.Count() == 0 ? 0 : 100, 0};
    progress_.Tick("");

    const std::vector<std::int32_t> wanted = CollectCandidates();
    ProbeReadability();
    std::vector<std::int32_t> batch;
    for (std::size_t k = 0; k < wanted.size(); ++k) {
        batch.push_back(wanted[k]);
        const bool groupEnds = k + 1 == wanted.size() || list_[wanted[k + 1]].Item.Size != list_[wanted[k]].Item.Size;
        if (groupEnds && (batch.size() >= kBatch || k + 1 == wanted.size())) {
            RunBatch(batch);
            batch.clear();
        }
    }
    progress_.Tick("");
}

std::vector<std::int32_t> TPropertyPass::CollectCandidates()
{
    std::vector<std::int32_t> wanted;
    const bool content = list_.Request.WhatFind.Contains(smContent);
    // The unreadable method needs every file tried, not only those the content method reads.
    const bool probe = list_.Request.WhatFind.Contains(smUnreadable);
    for (std::int32_t i = 0; i < list_.Count(); ++i) {
        TUseFileProperty& record = list_[i];
        const bool needed = content && !record.UniqueSize && !record.IsArchiveMember(i);
        if (content && record.IsArchiveMember(i) && !record.UniqueSize)
            memberSizes_.insert(record.Item.Size);
        if (needed && record.Item.Size != 0) {
            wanted.push_back(i); // the stages record a failed read
            continue;
        }
        if (needed) {
            static const TContentChecksums empty = EmptyContentChecksums();
            ApplyChecksums(record, empty);
        }
        if (probe && !record.IsArchiveMember(i))
            probes_.push_back(i);
        accountedBytes_ += record.Item.Size;
    }
    std::stable_sort(wanted.begin(), wanted.end(),
                     [&](std::int32_t a, std::int32_t b) { return list_[a].Item.Size < list_[b].Item.Size; });
    return wanted;
}

void TPropertyPass::ProbeReadability()
{
    if (probes_.empty())
        return;
    std::vector<char> unreadable(probes_.size(), 0);
    TWorkerPool pool;
    pool.Run(
        probes_.size(),
        [&](std::size_t job, std::size_t worker) {
            const std::int32_t index = probes_[job];
            unreadable[job] = !CanRead(list_.FullPath(index, scratch_[worker].Path), list_[index].Item.Size);
        },
        [&](std::size_t done) {
            const std::int32_t index = probes_[done == 0 ? 0 : done - 1];
            progress_.Current = list_.DisplayPath(index);
            progress_.Tick(" (" + std::to_string(index) + ")");
        });
    // The unreadable method's own finds: its groups name them.
    for (std::size_t job = 0; job < probes_.size(); ++job)
        if (unreadable[job] || pool.Failed(job))
            list_[probes_[job]].SetReadError();
    probes_.clear();
}

void TPropertyPass::RunBatch(const std::vector<std::int32_t>& indexes)
{
    candidates_.assign(indexes.size(), TCandidate());
    for (std::size_t k = 0; k < indexes.size(); ++k) {
        candidates_[k].Index = indexes[k];
        candidates_[k].Size = list_[indexes[k]].Item.Size;
        candidates_[k].Place = list_[indexes[k]].Stamp.Inode;
        candidates_[k].Pinned = memberSizes_.count(candidates_[k].Size) > 0;
    }
    TakeFromStore();
    RunStage(&TPropertyPass::ReadEnds);
    RunStage(&TPropertyPass::ReadWhole);
    FinishSets();
    WriteToStore();
}

void TPropertyPass::TakeFromStore()
{
    if (store_ == nullptr)
        return;
    std::vector<std::int32_t> indexes(candidates_.size());
    for (std::size_t k = 0; k < candidates_.size(); ++k)
        indexes[k] = candidates_[k].Index;
    keys_ = FingerprintKeysOf(list_, indexes);
    store_->FindAll(keys_, [this](std::size_t k, const TFingerprint& found) {
        TCandidate& candidate = candidates_[k];
        // Small files have no partial hash: the first stage hashes them whole.
        if (found.Partial && candidate.Size > kWholeInFirstStage) {
            candidate.Partial = *found.Partial;
            candidate.PartialKnown = true;
        }
        if (found.Whole && (candidate.PartialKnown || candidate.Size <= kWholeInFirstStage)) {
            candidate.StoredLow = found.Whole->first;
            candidate.StoredHigh = found.Whole->second;
            candidate.WholeInStore = true;
        }
        candidate.InStore = candidate.PartialKnown || candidate.WholeInStore;
    });
}

void TPropertyPass::WriteToStore()
{
    if (store_ == nullptr)
        return;
    for (std::size_t k = 0; k < candidates_.size(); ++k) {
        const TCandidate& candidate = candidates_[k];
        TUseFileProperty& record = list_[candidate.Index];
        // A candidate that failed is read again next time; one read in no part gave nothing new.
        if (candidate.Failed || record.Item.ReadError)
            continue;
        if (!candidate.Read) {
            if (candidate.InStore && !candidate.Pinned)
                CountTakenFromStore(record, progress_);
            continue;
        }
        if (!keys_[k])
            continue;
        TFingerprint values;
        if (candidate.PartialKnown)
            values.Partial = candidate.Partial;
        if (candidate.WholeKnown)
            values.Whole = {candidate.WholeLow, candidate.WholeHigh};
        store_->Put(*keys_[k], std::move(values));
    }
    store_->Flush();
}

std::vector<std::uint32_t> TPropertyPass::LivePositions() const
{
    std::vector<std::uint32_t> live;
    for (std::size_t k = 0; k < candidates_.size(); ++k)
        if (candidates_[k].Alive)
            live.push_back(static_cast<std::uint32_t>(k));
    return live;
}

auto TPropertyPass::Key(const TCandidate& candidate) const
{
    return std::make_tuple(candidate.Size, candidate.Partial, candidate.WholeLow, candidate.WholeHigh);
}

void TPropertyPass::RunStage(TStage stage)
{
    std::vector<std::uint32_t> live = LivePositions();
    if (live.empty())
        return;
    // In the order of their places on the disk: fewer seeks when the cache is cold.
    // Node numbers follow the places on most file systems; the whole files, where a
    // seek costs most, go by the places themselves where the file system tells them.
    std::stable_sort(live.begin(), live.end(), [&](std::uint32_t a, std::uint32_t b) {
        return candidates_[a].Place < candidates_[b].Place;
    });

    TWorkerPool pool;
    cancel_ = &pool.Cancelled();
    pool.Run(
        live.size(),
        [&](std::size_t job, std::size_t worker) {
            if (!(this->*stage)(candidates_[live[job]], worker))
                candidates_[live[job]].Failed = true;
        },
        [&](std::size_t done) { Tick(done == 0 ? 0 : live[done - 1]); });

    for (std::size_t job = 0; job < live.size(); ++job) {
        TCandidate& candidate = candidates_[live[job]];
        if (candidate.Failed || pool.Failed(job)) {
            candidate.Alive = false;
            list_.MarkUnreadable(candidate.Index, candidate.Failed ? candidate.Error : kReadFailed);
            Settle(candidate);
        }
    }
    DropUnshared();
}

void TPropertyPass::DropUnshared()
{
    std::vector<std::uint32_t> live = LivePositions();
    const auto keyOf = [&](std::uint32_t position) { return Key(candidates_[position]); };
    std::sort(live.begin(), live.end(), [&](std::uint32_t a, std::uint32_t b) { return keyOf(a) < keyOf(b); });
    for (std::size_t k = 0; k < live.size(); ++k) {
        const bool samePrevious = k > 0 && keyOf(live[k - 1]) == keyOf(live[k]);
        const bool sameNext = k + 1 < live.size() && keyOf(live[k + 1]) == keyOf(live[k]);
        if (!samePrevious && !sameNext && !candidates_[live[k]].Pinned) {
            candidates_[live[k]].Alive = false;
            Settle(candidates_[live[k]]);
        }
    }
}

bool TPropertyPass::TakeStoredWhole(TCandidate& candidate)
{
    if (!candidate.WholeInStore)
        return false;
    candidate.WholeLow = candidate.StoredLow;
    candidate.WholeHigh = candidate.StoredHigh;
    candidate.WholeKnown = true;
    return true;
}

bool TPropertyPass::ReadEnds(TCandidate& candidate, std::size_t worker)
{
    const std::int64_t size = candidate.Size;
    if (size <= kWholeInFirstStage && TakeStoredWhole(candidate))
        return true;
    if (candidate.PartialKnown)
        return true;
    candidate.Read = true;
    TFileReader reader(PathOf(candidate, worker));
    const auto fail = [&] {
        candidate.Error = reader.Error();
        return false;
    };
    if (!reader.IsOpen())
        return fail();
    const std::span<char> buffer = scratch_[worker].Buffer.Span();
    if (size <= kWholeInFirstStage) {
        // One byte more than the size: a file that grew shows in the length.
        const std::span<char> whole = buffer.first(static_cast<std::size_t>(size) + 1);
        if (reader.ReadUpTo(0, whole, size) != size)
            return fail();
        const XXH128_hash_t hash = XXH3_128bits(whole.data(), static_cast<std::size_t>(size));
        candidate.WholeLow = hash.low64;
        candidate.WholeHigh = hash.high64;
        candidate.WholeKnown = true;
        return true;
    }
    const std::span<char> head = buffer.first(kBlock);
    const std::span<char> tail = buffer.subspan(kBlock, kBlock);
    // A file that shrank fails the tail read; one that grew fails the whole read.
    if (!reader.ReadAt(0, head) || !reader.ReadAt(size - static_cast<std::int64_t>(kBlock), tail))
        return fail();
    if (const std::optional<std::uint64_t> place = reader.PhysicalOffset())
        candidate.Place = *place;
    candidate.Partial = XXH3_64bits_withSeed(tail.data(), tail.size(), XXH3_64bits(head.data(), head.size()));
    candidate.PartialKnown = true;
    return true;
}

bool TPropertyPass::ReadWhole(TCandidate& candidate, std::size_t worker)
{
    if (candidate.WholeKnown || TakeStoredWhole(candidate))
        return true;
    candidate.Read = true;
    thread_local TXxh3State hasher;
    XXH3_128bits_reset(hasher.state);
    TFileReader reader(PathOf(candidate, worker));
    const bool ok = reader.ReadAll(scratch_[worker].Buffer.Span(), candidate.Size, *cancel_, [&](const char* data, std::size_t length) {
        XXH3_128bits_update(hasher.state, data, length);
        Account(static_cast<std::int64_t>(length));
    });
    candidate.Accounted = true;
    if (!ok) {
        candidate.Error = reader.Error();
        return false;
    }
    const XXH128_hash_t whole = XXH3_128bits_digest(hasher.state);
    candidate.WholeLow = whole.low64;
    candidate.WholeHigh = whole.high64;
    candidate.WholeKnown = true;
    return true;
}

void TPropertyPass::FinishSets()
{
    // Sets of candidates with equal keys, in list order within each set.
    std::vector<std::uint32_t> live = LivePositions();
    const auto keyOf = [&](std::uint32_t position) { return Key(candidates_[position]); };
    std::stable_sort(live.begin(), live.end(), [&](std::uint32_t a, std::uint32_t b) { return keyOf(a) < keyOf(b); });
    // Sets that need their real checksums now, as record indexes.
    std::vector<std::vector<std::int32_t>> pinnedSets;
    for (std::size_t first = 0; first < live.size();) {
        std::size_t last = first + 1;
        while (last < live.size() && keyOf(live[last]) == keyOf(live[first]))
            ++last;
        const TCandidate& model = candidates_[live[first]];
        if (model.Pinned) {
            pinnedSets.emplace_back();
            for (std::size_t k = first; k < last; ++k)
                pinnedSets.back().push_back(candidates_[live[k]].Index);
        } else {
            for (std::size_t k = first; k < last; ++k)
                ApplyStandIn(list_[candidates_[live[k]].Index], model.WholeLow, model.WholeHigh);
        }
        first = last;
    }

    if (!pinnedSets.empty()) {
        const std::vector<std::span<const std::int32_t>> sets(pinnedSets.begin(), pinnedSets.end());
        TStoredChecksums stored(list_, store_, sets);
        std::vector<std::size_t> toRead;
        for (std::size_t set = 0; set < sets.size(); ++set)
            if (!stored.Take(set))
                toRead.push_back(set);
        TWorkerPool pool;
        std::vector<std::vector<TUnreadFile>> unread(toRead.size());
        pool.Run(
            toRead.size(),
            [&](std::size_t job, std::size_t worker) {
                unread[job] = ReadChecksumsOfSet(list_, sets[toRead[job]], scratch_[worker].Buffer.Span(),
                                                 scratch_[worker].Path, pool.Cancelled());
            },
            [&](std::size_t done) { Tick(done == 0 ? 0 : live.front()); });
        for (std::size_t job = 0; job < toRead.size(); ++job) {
            for (const TUnreadFile& file : unread[job])
                list_.MarkUnreadable(file.Index, file.Error);
            if (pool.Failed(job))
                for (const std::int32_t index : sets[toRead[job]])
                    list_.MarkUnreadable(index, kReadFailed);
            else
                stored.Save(toRead[job]);
        }
    }
    for (const std::uint32_t position : live)
        Settle(candidates_[position]);
}

void TPropertyPass::Settle(TCandidate& candidate)
{
    if (!candidate.Accounted)
        Account(candidate.Size);
    candidate.Accounted = true;
}

const std::string& TPropertyPass::PathOf(const TCandidate& candidate, std::size_t worker)
{
    return list_.FullPath(candidate.Index, scratch_[worker].Path);
}

void TPropertyPass::Account(std::int64_t bytes)
{
    std::atomic_ref<std::int64_t>(accountedBytes_).fetch_add(bytes, std::memory_order_relaxed);
}

void TPropertyPass::Tick(std::size_t candidate)
{
    if (totalBytes_ > 0) {
        const double accounted = static_cast<double>(std::atomic_ref<std::int64_t>(accountedBytes_).load());
        const auto position = static_cast<std::int64_t>(std::lround(accounted / static_cast<double>(totalBytes_) * 100.0));
        if (position < 99 && position != progress_.Bar.Position)
            progress_.Bar.Position = position;
    }
    const std::int32_t index = candidates_.empty() ? 0 : candidates_[std::min(candidate, candidates_.size() - 1)].Index;
    if (!candidates_.empty())
        progress_.Current = list_.DisplayPath(index);
    progress_.Tick(" (" + std::to_string(index) + ")");
}

void TUseFileList::ReadProperties(TProgress& progress)
{
    const std::unique_ptr<TFingerprintStore> store = OpenFingerprintStore(progress);
    TPropertyPass(*this, progress, store.get()).Run();
    TMediaPass(*this, progress, store.get()).Run();
    if (store)
        store->Prune(Fingerprints.Limits, MountedDevices());
}

std::unique_ptr<TFingerprintStore> TUseFileList::OpenFingerprintStore(TProgress& progress) const
{
    const bool reads = Request.WhatFind.Contains(smContent) || Request.WhatFind.Contains(smImage)
        || Request.WhatFind.Contains(smMusicTag);
    if (!Fingerprints.Use || !reads)
        return nullptr;
    try {
        return std::make_unique<TFingerprintStore>(FingerprintFileOf(Fingerprints),
                                                   [&progress](const TCodedText& message) { progress.Warning(message); });
    } catch (const EFingerprintStoreError& error) {
        // The search goes on reading every file.
        progress.Warning(error.Reason);
        return nullptr;
    }
}

void TUseFileList::ReadFileProperties(std::int32_t index, const std::string& path)
{
    TUseFileProperty& record = (*this)[index];
    const std::string fullPath = path.empty() ? FullPath(index) : path;
    if (Request.WhatFind.Contains(smContent) && !record.UniqueSize) {
        const TReadBuffer buffer;
        static const std::atomic<bool> never{false};
        int error = 0;
        const std::optional<TContentChecksums> result =
            ReadContentChecksums(fullPath, buffer.Span(), record.Item.Size, never, error);
        if (!result) {
            MarkUnreadable(index, error);
            return;
        }
        ApplyChecksums(record, *result);
    }
    TMediaPass(*this, TNullProgress::Instance()).ReadFile(index, fullPath);
}

} // namespace ts
