#pragma once
// Step 2 of a search: reads what the chosen methods need from every collected file.
//
// The content method compares files by their whole content, so a file is read
// only as far as it might still equal another. Files whose size no other file has
// were already set aside (MarkUniqueSizes); the rest go through stages that each
// read more, and after each stage a file whose key is shared with no other file of
// its size drops out:
//
//   1. ends:   small files whole, in one read; larger ones their first and last block,
//              from one open;
//   2. whole:  a 128-bit hash of the whole file;
//   3. sets:   files of equal whole-file hashes get that hash as the stand-in for
//              Code and MD5 (TMd5Digest), which are read when a result file is saved.
//
// Files that drop out keep WhatRead_Code false: no other file can have their
// content. A file that shares its size with an archive member never drops out and
// gets its real Code and MD5 at once (one read per set), since members are read
// whole from their archive with those checksums. Empty files get the known
// checksums without a read. Candidates are taken in batches of whole size groups,
// so the pass needs little memory beside the records. Reads run on a worker pool;
// the calling thread only ticks the progress display. The walk's look-up gave the
// sizes: the reads check them through the lengths they return, without a second one.
//
// With a fingerprint store, a candidate whose key the store knows takes the stages'
// hashes from it and is read only for what the store lacks; what was read is written
// back after each batch.

#include "engine/FileReading.h"
#include "engine/FingerprintStore.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace ts {

class TFingerprintStore;
class TProgress;
class TUseFileList;

class TPropertyPass {
public:
    // store may be null: every candidate is read.
    TPropertyPass(TUseFileList& list, TProgress& progress, TFingerprintStore* store = nullptr);
    void Run();

private:
    struct TCandidate;
    using TStage = bool (TPropertyPass::*)(TCandidate&, std::size_t worker);

    // Record indexes whose content is needed, ordered by size.
    std::vector<std::int32_t> CollectCandidates();
    // Files the stages will not read but the unreadable method asks about: open
    // and read their first byte.
    void ProbeReadability();
    void RunBatch(const std::vector<std::int32_t>& indexes);
    void TakeFromStore();
    void WriteToStore();
    std::vector<std::uint32_t> LivePositions() const;
    // Runs the stage on every live candidate, then drops the candidates whose key no
    // other candidate shares.
    void RunStage(TStage stage);
    void DropUnshared();
    // Candidates with equal keys have equal content as far as the stages read.
    auto Key(const TCandidate& candidate) const;
    // Stand-ins, or the real checksums where an archive member may share the content.
    void FinishSets();
    // Counts a candidate's bytes as done once it leaves the stages.
    void Settle(TCandidate& candidate);
    void Account(std::int64_t bytes);
    void Tick(std::size_t candidate);

    static bool TakeStoredWhole(TCandidate& candidate);
    bool ReadEnds(TCandidate& candidate, std::size_t worker);
    bool ReadWhole(TCandidate& candidate, std::size_t worker);

    TUseFileList& list_;
    TProgress& progress_;
    TFingerprintStore* store_;
    std::vector<TCandidate> candidates_;
    // Per candidate, taken before any read; nothing where the store cannot key the file.
    std::vector<std::optional<TFingerprintKey>> keys_;
    std::vector<std::int32_t> probes_;
    std::unordered_set<std::int64_t> memberSizes_;
    // The running stage's stop flag: a long whole-file read ends as soon as it is set.
    const std::atomic<bool>* cancel_ = nullptr;
    struct TScratch {
        TReadBuffer Buffer;
        std::string Path;
    };
    // One per worker, so reading allocates nothing per file.
    std::vector<TScratch> scratch_;
    // Opens the candidate's file with the worker's path buffer.
    const std::string& PathOf(const TCandidate& candidate, std::size_t worker);
    std::int64_t totalBytes_ = 0;
    std::int64_t accountedBytes_ = 0;
};

} // namespace ts
