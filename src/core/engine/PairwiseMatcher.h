#pragma once
// The search behind the pairwise grouping of one method: for a seed, its later
// matches among the records no seed has taken yet. Only records that can match are
// looked at (equal sizes, the same album, the same characters for a 100 % name,
// a common chunk for a lower one, equal or similar image signatures), and taken
// records drop out: the groups stay exactly those of comparing every later
// record, without the quadratic cost.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ts {

class TUseFileList;

class TPairwiseMatcher {
public:
    explicit TPairwiseMatcher(std::size_t count) : taken_(count, false) {}
    virtual ~TPairwiseMatcher() = default;

    // Seeds come in ascending order, each untaken position at most once. visit(j)
    // for every untaken position j > seed that matches the seed, ascending; those
    // positions are taken from then on. compared() after each comparison made, so
    // the caller can report progress.
    virtual void TakeLaterMatches(std::size_t seed, const std::function<void(std::size_t)>& visit,
                                  const std::function<void()>& compared) = 0;

    bool Taken(std::size_t position) const { return taken_[position]; }

protected:
    void Take(std::size_t position) { taken_[position] = true; }

private:
    std::vector<bool> taken_;
};

// positions holds the record indexes of the qualifying records, in list order.
// Preparing the keys and indexes of many records takes a while: pulse is called
// every few hundred steps, so the caller can report progress.
std::unique_ptr<TPairwiseMatcher> MakePairwiseMatcher(const TUseFileList& list, int method,
                                                      const std::vector<std::int32_t>& positions,
                                                      const std::function<void()>& pulse);

} // namespace ts
