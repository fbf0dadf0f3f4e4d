#pragma once
// The comparison behind the pairwise grouping of one method, with the candidates
// a seed needs to be compared with. Where a method's test demands that some field
// agree exactly (equal sizes, the same album, the same characters for a 100 %
// name), only records that agree on it are offered, in list order: the groups
// stay exactly those of comparing every later record, without the quadratic cost.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ts {

class TUseFileList;

class TPairwiseMatcher {
public:
    virtual ~TPairwiseMatcher() = default;

    // visit(j) for every position j > k that may match position k, ascending.
    virtual void ForEachLaterCandidate(std::size_t k, const std::function<void(std::size_t)>& visit) const;
    // Whether the record at position candidate matches the seed at position seed.
    virtual bool Matches(std::size_t seed, std::size_t candidate) const = 0;

protected:
    // One blocking key per position; records with different keys never match.
    void SetBlockingKeys(const std::vector<std::string>& keys);

private:
    std::vector<std::uint32_t> bucketOf_;
    std::vector<std::uint32_t> rankInBucket_;
    std::vector<std::vector<std::uint32_t>> buckets_;
};

// positions holds the record indexes of the qualifying records, in list order.
// Preparing the keys and pairs of many records takes a while: pulse is called
// every few hundred steps, so the caller can report progress.
std::unique_ptr<TPairwiseMatcher> MakePairwiseMatcher(const TUseFileList& list, int method,
                                                      const std::vector<std::int32_t>& positions,
                                                      const std::function<void()>& pulse);

} // namespace ts
