#pragma once
// Step 2 of a search: reads what the chosen methods need from every collected file.
//
// The content method needs Code and MD5 only for files that end up in a content
// group. Files whose size no other file has were already set aside
// (MarkUniqueSizes); the rest go through stages that each read more, and after
// each stage a file whose key is shared with no other file of its size drops out:
//
//   1. head:   a hash of the first block (the whole file when it is small);
//   2. tail:   a hash of the last block, for files larger than one read buffer;
//   3. whole:  a 128-bit hash of the whole file;
//   4. digest: Code and MD5 of one file of each set of equal whole-file hashes,
//              shared by the set; another member is tried when that read fails.
//
// Files that drop out keep WhatRead_Code false: no other file can have their
// content. A file that shares its size with an archive member never drops out,
// since members are read whole from their archive, not through the stages. Empty files get the known checksums without a read. Candidates are
// taken in batches of whole size groups, so the pass needs little memory beside
// the records. Reads run on a worker pool; the calling thread only ticks the
// progress display.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace ts {

class TProgress;
class TUseFileList;

class TPropertyPass {
public:
    TPropertyPass(TUseFileList& list, TProgress& progress);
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
    std::vector<std::uint32_t> LivePositions() const;
    // Runs the stage on every live candidate, then drops the candidates whose key no
    // other candidate shares.
    void RunStage(TStage stage);
    void DropUnshared();
    // Candidates with equal keys have equal content as far as the stages read.
    auto Key(const TCandidate& candidate) const;
    void ComputeDigests();
    void MarkReadError(std::int32_t index);
    // Counts a candidate's bytes as done once it leaves the stages.
    void Settle(TCandidate& candidate);
    void Account(std::int64_t bytes);
    void Tick(std::size_t candidate);

    bool ReadHead(TCandidate& candidate, std::size_t worker);
    bool ReadTail(TCandidate& candidate, std::size_t worker);
    bool ReadWhole(TCandidate& candidate, std::size_t worker);

    TUseFileList& list_;
    TProgress& progress_;
    std::vector<TCandidate> candidates_;
    std::vector<std::int32_t> probes_;
    std::unordered_set<std::int64_t> memberSizes_;
    // The running stage's stop flag: a long whole-file read ends as soon as it is set.
    const std::atomic<bool>* cancel_ = nullptr;
    struct TScratch {
        std::vector<char> Buffer;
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
