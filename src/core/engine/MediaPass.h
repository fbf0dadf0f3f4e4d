#pragma once
// The part of the property pass that needs the media module: music tags and
// image signatures of files on disk, and whatever the chosen methods need from
// archive members, which are unpacked in memory, one archive per job, straight
// into the checksums, the tag reader and the image decoder. Files on disk whose
// tags and signature the fingerprint store holds are not read at all.

#include "engine/FingerprintStore.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ts {

class TFingerprintStore;
class TProgress;
class TUseFileList;
class TWorkerPool;

class TMediaPass {
public:
    // store may be null: every file is read.
    TMediaPass(TUseFileList& list, TProgress& progress, TFingerprintStore* store = nullptr);
    void Run();
    // Tags and signature of one file on disk, as the chosen methods need them.
    void ReadFile(std::int32_t index, const std::string& path);

    // What the chosen methods need from a record.
    bool NeedsTags(std::int32_t index) const;
    bool NeedsImage(std::int32_t index) const;
    bool NeedsContent(std::int32_t index) const;

private:
    bool NeedsAnything(std::int32_t index) const;
    class TPictureCopies;
    void ReadPictureWithCopies(std::int32_t index, const std::string& path, TPictureCopies& copies);

    void ReadFiles();
    // Files the store answers in full leave wanted; the keys of the others, taken
    // before they are read, come back in wanted's order.
    std::vector<std::optional<TFingerprintKey>> TakeFromStore(std::vector<std::int32_t>& wanted);
    void WriteToStore(const std::vector<std::int32_t>& read, const std::vector<std::optional<TFingerprintKey>>& keys,
                      const TWorkerPool& pool);
    void ReadArchives();
    // The members that could not be unpacked, with their read error set.
    std::vector<std::int32_t> ReadArchive(std::int32_t archive, const std::vector<std::int32_t>& members,
                                          const std::atomic<bool>& cancelled);

    TUseFileList& list_;
    TProgress& progress_;
    TFingerprintStore* store_;
    bool tags_;
    bool images_;
    bool content_;
};

} // namespace ts
