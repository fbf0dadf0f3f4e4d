#pragma once
// What the walk of a search could not look at: folders it could not list and
// paths longer than the system takes. A search that skipped some is not complete,
// and the front ends say so.

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

namespace ts {

struct TSkippedPath {
    std::string Path; // a folder ends with "/"
    int Error = 0;    // errno: EACCES, ENAMETOOLONG, ...

    std::string Reason() const { return std::generic_category().message(Error); }
};

class TSkippedPaths {
public:
    // Every skipped path is counted, the first kKept are kept: a hostile tree may
    // hold millions of them.
    static constexpr std::size_t kKept = 1000;

    void Add(std::string path, int error)
    {
        ++count_;
        if (kept_.size() < kKept)
            kept_.push_back({std::move(path), error});
    }
    void Clear()
    {
        count_ = 0;
        kept_.clear();
    }
    bool Empty() const { return count_ == 0; }
    std::int64_t Count() const { return count_; }
    // In the order of the walk.
    const std::vector<TSkippedPath>& Kept() const { return kept_; }

private:
    std::int64_t count_ = 0;
    std::vector<TSkippedPath> kept_;
};

} // namespace ts
