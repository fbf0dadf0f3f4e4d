#pragma once
// What one group of a result list amounts to: its files, their size, and the space
// that keeping only one of them would free.

#include <cstdint>
#include <vector>

namespace ts {

class TUseFileList;

struct TGroupSummary {
    std::int32_t FirstRow = 0; // position of the group's first row in the list
    std::int32_t Files = 0;
    std::int64_t Size = 0;     // of the files still present (not removed)
    std::int64_t Freeable = 0; // Size less the largest present file, which is the one kept
    bool operator==(const TGroupSummary&) const = default;
};

// One summary per run of rows with the same group number of the method, top to bottom.
std::vector<TGroupSummary> SummariseGroups(const TUseFileList& list, int method, const std::vector<std::int32_t>& rows);

} // namespace ts
