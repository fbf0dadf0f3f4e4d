/*
 * Reads what the picture and music-tag methods need from plain files, and what the content,
 * picture and tag methods need from archive members, on a worker pool. For plain files, entries
 * found in the fingerprint store are taken first and the rest are read in inode order. Pictures
 * whose size repeats are hashed so each distinct content is decoded once, and what was read goes
 * back to the store in one flush. Archives are unpacked one per job, each member's bytes passing
 * through a TMemberReader that hashes them and buffers them for decoding. MarkUnreadable is called
 * only after the pool has finished, on the calling thread.
 */
#include "engine/MediaPass.h"

#include "engine/Checksums.h"
#include "engine/FileReading.h"
#include "engine/FingerprintStore.h"
#include "engine/MediaReaders.h"
#include "engine/Progress.h"
#include "engine/UsePropertyFile.h"
#include "engine/WorkerPool.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>
#include <xxhash.h>

namespace ts {

namespace {

// Members larger than this are not decoded for tags or pictures: they are held in
// memory while they are decoded.
constexpr std::size_t kLargestDecodedMember = 256u << 20;

bool IsImageFileName(std::string_view name)
{
    const std::vector<std::string>& extensions = MediaReaders().ImageExtensions();
    // The binary search relies on ImageExtensions being sorted and in the form UpperExtension
    // returns.
    return std::binary_search(extensions.begin(), extensions.end(), UpperExtension(name));
}

// The tags and the signature, from a path or from bytes in memory.
template <typename TSource>
void ReadTagsAndImage(TUseFileProperty& record, bool tags, bool image, const TSource& source)
{
    // WhatRead_Mp3 is set only when the reader reports a tag, so a file without one stays marked
    // as unread.
    if (tags && MediaReaders().ReadMusicTag(source, record.EditMusicTag()))
        record.WhatRead_Mp3 = true;
    if (image)
        record.EditImage().Compute(source);
}

// Everything the chosen methods need from one member, fed as the archive is unpacked.
class TMemberReader final : public TMemberSink {
public:
    TMemberReader(TUseFileList& list, const TMediaPass& pass, const std::atomic<bool>& cancelled)
        : list_(list), pass_(pass), cancelled_(cancelled)
    {
    }

    // member → record index, or -1 for a member that needs nothing.
    std::vector<std::int32_t> Records;
    std::vector<bool> Seen;
    // Records of the members that could not be unpacked.
    std::vector<std::int32_t> Unread;

    void Begin(std::size_t member, const TArcItem&) override
    {
        // A member ordinal beyond the map, or one mapped to -1, turns the following Data and End
        // calls into no-ops.
        current_ = member < Records.size() ? Records[member] : -1;
        if (current_ < 0)
            return;
        Seen[member] = true;
        wantsTags_ = pass_.NeedsTags(current_);
        wantsImage_ = pass_.NeedsImage(current_);
        // Checksums are kept only for members whose content may be compared; tags and pictures are
        // decided by file name.
        checksums_ = pass_.NeedsContent(current_) ? std::make_unique<TChecksumPair>() : nullptr;
        // clear keeps the capacity, so the next member reuses the buffer.
        bytes_.clear();
        tooLarge_ = false;
    }

    void Data(std::span<const char> data) override
    {
        if (current_ < 0)
            return;
        if (checksums_)
            checksums_->Update(data.data(), data.size());
        if ((wantsTags_ || wantsImage_) && !tooLarge_) {
            // Once the buffer would pass the limit it is dropped and stays off for this member,
            // while the checksums still see every chunk. Example: 200 MiB held plus a 100 MiB
            // chunk makes 300 MiB, over 256, so the member is not decoded.
            tooLarge_ = bytes_.size() + data.size() > kLargestDecodedMember;
            if (tooLarge_)
                bytes_ = {};
            else
                bytes_.insert(bytes_.end(), data.begin(), data.end());
        }
    }

    void End(bool complete) override
    {
        if (current_ < 0)
            return;
        const std::int32_t current = current_;
        TUseFileProperty& record = list_[current];
        // current_ is reset before anything else, so any Data arriving after End is ignored.
        current_ = -1;
        // An incomplete member gets neither checksums nor decoding and is reported back through
        // Unread.
        if (!complete) {
            record.SetReadError();
            Unread.push_back(current);
            return;
        }
        if (checksums_)
            ApplyChecksums(record, checksums_->Finish());
        if ((wantsTags_ || wantsImage_) && !tooLarge_)
            ReadTagsAndImage(record, wantsTags_, wantsImage_, TMemoryFile{record.Item.FileName, bytes_});
    }

    // A relaxed load is enough: the flag only asks the unpacking to stop early.
    bool Cancelled() const override { return cancelled_.load(std::memory_order_relaxed); }

private:
    TUseFileList& list_;
    const TMediaPass& pass_;
    const std::atomic<bool>& cancelled_;
    std::int32_t current_ = -1;
    bool wantsTags_ = false;
    bool wantsImage_ = false;
    bool tooLarge_ = false;
    std::unique_ptr<TChecksumPair> checksums_;
    std::vector<char> bytes_;
};

} // namespace

// Byte copies of a picture have one signature, and photo folders hold many copies:
// pictures that share their size with another are read whole and hashed, and each
// content is decoded once. Decoding costs a hundred times what hashing does.
class TMediaPass::TPictureCopies {
public:
    TPictureCopies(const TUseFileList& list, const std::vector<std::int32_t>& pictures)
    {
        // A size seen a second time goes into sharedSizes_; for example sizes 10, 20, 10 mark only
        // 10, and a picture of unique size cannot have a byte copy.
        std::set<std::int64_t> seen;
        for (const std::int32_t index : pictures)
            if (!seen.insert(list[index].Item.Size).second)
                sharedSizes_.insert(list[index].Item.Size);
    }

    bool Shared(std::int64_t size) const { return sharedSizes_.contains(size); }

private:
    struct TEntry {
        explicit TEntry(std::int32_t record) : Record(record) {}
        std::int32_t Record;
        bool Done = false;
    };

public:
    // The first worker with some bytes decodes them; a worker with the same bytes waits
    // for that one and takes its signature (it would have spent as long decoding them).
    class TClaim {
    public:
        TClaim(TPictureCopies& copies, std::span<const char> bytes, std::int32_t index) : copies_(copies)
        {
            // Hashing runs before the lock is taken, so workers hash in parallel and only the map
            // lookup is serialised.
            const XXH128_hash_t hash = XXH3_128bits(bytes.data(), bytes.size());
            std::unique_lock lock(copies_.mutex_);
            // Keyed by length and both halves of the 128-bit hash; std::map keeps entry_ valid
            // while other workers add entries.
            const auto [entry, added] = copies_.entries_.try_emplace({bytes.size(), hash.low64, hash.high64}, index);
            entry_ = &entry->second;
            if (added)
                return;
            // The wait releases the lock, so the decoding worker can finish and mark its entry
            // Done.
            copies_.finished_.wait(lock, [&] { return entry_->Done; });
            original_ = entry_->Record;
        }
        // Also when decoding threw: nobody waits forever.
        ~TClaim()
        {
            // Only the decoding worker marks its entry; a worker that waited has nothing to
            // signal.
            if (original_)
                return;
            const std::lock_guard lock(copies_.mutex_);
            entry_->Done = true;
            // notify_all wakes every worker waiting on any entry; each one checks its own Done
            // again.
            copies_.finished_.notify_all();
        }
        TClaim(const TClaim&) = delete;
        TClaim& operator=(const TClaim&) = delete;

        // The record whose signature the bytes have; nothing for the worker that decodes them.
        const std::optional<std::int32_t>& Original() const { return original_; }

    private:
        TPictureCopies& copies_;
        TEntry* entry_ = nullptr;
        std::optional<std::int32_t> original_;
    };

private:
    std::set<std::int64_t> sharedSizes_;
    std::mutex mutex_;
    std::condition_variable finished_;
    std::map<std::tuple<std::size_t, std::uint64_t, std::uint64_t>, TEntry> entries_;
};

TMediaPass::TMediaPass(TUseFileList& list, TProgress& progress, TFingerprintStore* store)
    : list_(list), progress_(progress), store_(store), tags_(list.Request.WhatFind.Contains(smMusicTag)),
      images_(list.Request.WhatFind.Contains(smImage)), content_(list.Request.WhatFind.Contains(smContent))
{
}

bool TMediaPass::NeedsTags(std::int32_t index) const
{
    return tags_ && IsMusicFileName(list_[index].Item.FileName);
}

bool TMediaPass::NeedsImage(std::int32_t index) const
{
    return images_ && IsImageFileName(list_[index].Item.FileName);
}

bool TMediaPass::NeedsContent(std::int32_t index) const
{
    return content_ && !list_[index].UniqueSize;
}

bool TMediaPass::NeedsAnything(std::int32_t index) const
{
    return NeedsContent(index) || NeedsTags(index) || NeedsImage(index);
}

void TMediaPass::Run()
{
    ReadFiles();
    // Archives are read after the plain files, and only when the request's Archive setting is not
    // empty.
    if (!list_.Request.Archive.empty())
        ReadArchives();
}

void TMediaPass::ReadFiles()
{
    // Plain files are read here only for tags and pictures; with neither method chosen there is
    // nothing to do.
    if (!tags_ && !images_)
        return;
    std::vector<std::int32_t> wanted;
    for (std::int32_t i = 0; i < list_.Count(); ++i)
        if (!list_[i].IsArchiveMember(i) && !list_[i].Item.ReadError && (NeedsTags(i) || NeedsImage(i)))
            wanted.push_back(i);
    // Node order follows the place on the disk on most file systems.
    std::stable_sort(wanted.begin(), wanted.end(),
                     [&](std::int32_t a, std::int32_t b) { return list_[a].Stamp.Inode < list_[b].Stamp.Inode; });
    // TakeFromStore shrinks wanted to the records the store could not answer; keys stays aligned
    // with the new wanted by position.
    const std::vector<std::optional<TFingerprintKey>> keys = TakeFromStore(wanted);
    // Returning here also skips the flush, since nothing new was read.
    if (wanted.empty())
        return;
    std::vector<std::int32_t> pictures;
    std::copy_if(wanted.begin(), wanted.end(), std::back_inserter(pictures), [&](std::int32_t i) { return NeedsImage(i); });
    TPictureCopies copies(list_, pictures);
    TWorkerPool pool;
    // FullPath is given each worker's own buffer, so no two workers share one.
    std::vector<std::string> paths(pool.Threads());
    // Each job writes only its own slot; the errors reach the records after Run returns.
    std::vector<int> openErrors(wanted.size(), 0);
    pool.Run(
        wanted.size(),
        [&](std::size_t job, std::size_t worker) {
            const std::int32_t index = wanted[job];
            const std::string& path = list_.FullPath(index, paths[worker]);
            // The decoders do not tell a file they cannot open from one they cannot decode.
            if (const TFileReader file(path); !file.IsOpen()) {
                openErrors[job] = file.Error();
                return;
            }
            // Only pictures whose size another picture shares go through the copy check; all
            // others are decoded straight from the path.
            if (NeedsImage(index) && copies.Shared(list_[index].Item.Size))
                ReadPictureWithCopies(index, path, copies);
            else
                ReadFile(index, path);
        },
        [&](std::size_t done) {
            // For done = 5 the path of wanted[4] is shown; done = 0 shows wanted[0].
            const std::int32_t index = wanted[done == 0 ? 0 : done - 1];
            progress_.Current = list_.DisplayPath(index);
            progress_.Tick(" (" + std::to_string(index) + ")");
        });
    for (std::size_t job = 0; job < wanted.size(); ++job)
        if (openErrors[job] != 0)
            list_.MarkUnreadable(wanted[job], openErrors[job]);
    WriteToStore(wanted, keys, pool);
}

std::vector<std::optional<TFingerprintKey>> TMediaPass::TakeFromStore(std::vector<std::int32_t>& wanted)
{
    std::vector<std::optional<TFingerprintKey>> keys;
    // Without a store the keys stay empty and wanted is untouched; WriteToStore then returns
    // before it reads any key.
    if (store_ == nullptr)
        return keys;
    const std::vector<std::optional<TFingerprintKey>> all = FingerprintKeysOf(list_, wanted);
    std::vector<char> taken(wanted.size(), 0);
    store_->FindAll(all, [&](std::size_t k, const TFingerprint& found) {
        const std::int32_t index = wanted[k];
        const bool tags = NeedsTags(index);
        const bool image = NeedsImage(index);
        // An entry counts only when it holds everything this record needs; a picture entry without
        // a signature, for example, means the file is read again in full.
        if ((tags && !found.Tag) || (image && !found.Image))
            return;
        TUseFileProperty& record = list_[index];
        if (tags) {
            record.EditMusicTag() = *found.Tag;
            record.WhatRead_Mp3 = true;
        }
        if (image)
            record.EditImage() = *found.Image;
        CountTakenFromStore(record, progress_);
        taken[k] = 1;
    });
    std::vector<std::int32_t> left;
    // Example: wanted [5, 9, 12] with 9 answered becomes [5, 12], and keys holds the keys of 5 and
    // 12 in that order.
    for (std::size_t k = 0; k < wanted.size(); ++k) {
        if (!taken[k]) {
            left.push_back(wanted[k]);
            keys.push_back(all[k]);
        }
    }
    wanted = std::move(left);
    return keys;
}

void TMediaPass::WriteToStore(const std::vector<std::int32_t>& read, const std::vector<std::optional<TFingerprintKey>>& keys,
                              const TWorkerPool& pool)
{
    if (store_ == nullptr)
        return;
    for (std::size_t job = 0; job < read.size(); ++job) {
        const std::int32_t index = read[job];
        const TUseFileProperty& record = list_[index];
        // A job without a key, or one the pool reports as failed, leaves nothing to store.
        if (!keys[job] || pool.Failed(job))
            continue;
        TFingerprint values;
        // Only what was actually read is stored: a tag only when one was found and a signature
        // only when valid, so anything missing is tried again by the next search.
        if (NeedsTags(index) && record.WhatRead_Mp3)
            values.Tag = record.MusicTag();
        if (NeedsImage(index) && record.Image() != nullptr && record.Image()->IsValid())
            values.Image = *record.Image();
        if (values.Tag || values.Image)
            store_->Put(*keys[job], std::move(values));
    }
    // One flush writes every waiting entry in a single transaction.
    store_->Flush();
}

void TMediaPass::ReadFile(std::int32_t index, const std::string& path)
{
    ReadTagsAndImage(list_[index], NeedsTags(index), NeedsImage(index), path);
}

void TMediaPass::ReadPictureWithCopies(std::int32_t index, const std::string& path, TPictureCopies& copies)
{
    TUseFileProperty& record = list_[index];
    TDataImage& image = record.EditImage();
    // The whole file is read, up to kLargestPictureFile, since it is hashed as well as decoded;
    // when it cannot be read nothing more is done for the record.
    const std::optional<TWholeFile> file = ReadWholeFile(path, kLargestPictureFile);
    if (!file)
        return;
    // The claim lives to the end of the function, so Done is set only after Compute has filled
    // this record's signature.
    const TPictureCopies::TClaim claim(copies, file->Bytes(), index);
    if (claim.Original())
        image = *list_[*claim.Original()].Image();
    else
        image.Compute(TMemoryFile{record.Item.FileName, file->Bytes()});
}

void TMediaPass::ReadArchives()
{
    // Each archive with the members that need reading, in list order.
    std::vector<std::pair<std::int32_t, std::vector<std::int32_t>>> archives;
    for (std::int32_t i = 0; i < list_.Count(); ++i) {
        const TUseFileProperty& record = list_[i];
        // A member joins only the archive listed last before it, and only when some chosen method
        // needs it.
        if (record.IsArchive(i))
            archives.push_back({i, {}});
        else if (record.IsArchiveMember(i) && !archives.empty() && archives.back().first == record.ArchiveLink
                 && NeedsAnything(i))
            archives.back().second.push_back(i);
    }
    // Archives with nothing to read are dropped before the pool starts.
    std::erase_if(archives, [](const auto& archive) { return archive.second.empty(); });
    if (archives.empty())
        return;
    TWorkerPool pool;
    std::vector<std::vector<std::int32_t>> unread(archives.size());
    pool.Run(
        archives.size(),
        [&](std::size_t job, std::size_t) {
            // Each job writes only its own unread slot; the members are marked after the pool has
            // finished.
            unread[job] = ReadArchive(archives[job].first, archives[job].second, pool.Cancelled());
        },
        [&](std::size_t done) {
            const std::int32_t archive = archives[done == 0 ? 0 : done - 1].first;
            progress_.Current = list_.DisplayPath(archive);
            progress_.Tick(" (" + std::to_string(archive) + ")");
        });
    for (std::size_t job = 0; job < archives.size(); ++job) {
        for (const std::int32_t member : unread[job])
            list_.MarkUnreadable(member, kMemberNotUnpacked);
        // A failed job marks every member it needed as unreadable.
        if (pool.Failed(job))
            for (const std::int32_t member : archives[job].second)
                list_.MarkUnreadable(member, kReadFailed);
    }
}

std::vector<std::int32_t> TMediaPass::ReadArchive(std::int32_t archive, const std::vector<std::int32_t>& members,
                                                  const std::atomic<bool>& cancelled)
{
    // Members were added right behind their archive, in listing order.
    std::int32_t last = archive;
    while (last + 1 < list_.Count() && list_[last + 1].ArchiveLink == archive)
        ++last;
    TMemberReader reader(list_, *this, cancelled);
    // Example: an archive at index 10 with members 11 to 14, of which 12 and 14 need reading,
    // gives Records [-1, 12, -1, 14].
    reader.Records.assign(static_cast<std::size_t>(last - archive), -1);
    reader.Seen.assign(reader.Records.size(), false);
    for (const std::int32_t member : members)
        reader.Records[static_cast<std::size_t>(member - archive - 1)] = member;
    MediaReaders().ReadMembers(list_.FullPath(archive), reader);
    // A member the unpacking never reached could not be read.
    for (std::size_t m = 0; m < reader.Records.size(); ++m)
        if (reader.Records[m] >= 0 && !reader.Seen[m]) {
            list_[reader.Records[m]].SetReadError();
            reader.Unread.push_back(reader.Records[m]);
        }
    return reader.Unread;
}

} // namespace ts
