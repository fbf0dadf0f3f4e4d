#pragma once
// Files of a same-content group that hold one copy of their data between them: names
// of one inode (hard links), or files whose every block the file system shares with
// another member's (reflinks, FIDEDUPERANGE). Replacing one of them by a link frees
// nothing, so the result marks them and its group sums count one copy per set.
//
// Found after grouping, for same-content groups only: hard links from the walk's device
// and inode; shared blocks through FIEMAP, asked only on file systems that can share
// them, and compared only when every extent of the file is flagged as shared (one
// call decides a file that shares nothing).

#include <cstdint>
#include <functional>
#include <unordered_map>

struct fiemap_extent;

namespace ts {

class TGroupRows;
class TUseFileList;

class TSharedData {
public:
    void Clear() { sets_.clear(); }
    void Add(std::int32_t index, std::int32_t set) { sets_[index] = set; }
    // The set of members sharing one copy with the record; -1 when it shares with none.
    std::int32_t SetOf(std::int32_t index) const
    {
        const auto found = sets_.find(index);
        return found == sets_.end() ? -1 : found->second;
    }
    bool Shared(std::int32_t index) const { return sets_.contains(index); }

private:
    std::unordered_map<std::int32_t, std::int32_t> sets_;
};

// Fills list.SharedData for the same-content groups of rows.
void FindSharedData(TUseFileList& list, const TGroupRows& rows);

// Calls each for the file's extents in order until it returns false or the last one
// is seen. False when the file system cannot tell (no FIEMAP). sync: write out
// pending data first, so that every extent has its place.
bool ForEachExtent(int fd, bool sync, const std::function<bool(const fiemap_extent&)>& each);

} // namespace ts
