#pragma once
// What one group of a result list amounts to: its files, their size, and the space
// that keeping only one of them would free.

#include <cstdint>
#include <vector>

namespace ts {

class TUseFileList;
class TUseFileProperty;

struct TGroupSummary {
    std::int32_t FirstRow = 0; // position of the group's first row in the list
    // Both of the files still present (not removed); a removed file keeps its row.
    std::int32_t Files = 0;
    std::int64_t Size = 0;
    // The least space freed whichever one present file is kept: the space each other
    // file would free (FreedBySize), less the most that one file would free.
    std::int64_t Freeable = 0;
    std::int32_t Linked = 0;   // present files whose data has other names (hard links) outside the group
    std::int32_t Shared = 0;   // present files that share one copy of their data with another (SharedData.h)
    bool operator==(const TGroupSummary&) const = default;
};

// The space that removing the record would free: its size, or 0 for an archive member
// (never removed) and for a file whose data keeps other names (hard links).
std::int64_t FreedBySize(const TUseFileProperty& file, std::int32_t index);
// Whether the file has other names (a link count above 1 seen by the search).
bool HasOtherNames(const TUseFileProperty& file);

// A set of files sharing one copy of their data frees that copy once, and only when no
// name of theirs lies outside the set.
// One summary per run of rows with the same group number of the method, top to bottom.
std::vector<TGroupSummary> SummariseGroups(const TUseFileList& list, int method, const std::vector<std::int32_t>& rows);

} // namespace ts
