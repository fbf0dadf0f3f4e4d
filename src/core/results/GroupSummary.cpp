#include "results/GroupSummary.h"

#include "engine/UsePropertyFile.h"

#include <algorithm>

namespace ts {

std::vector<TGroupSummary> SummariseGroups(const TUseFileList& list, int method, const std::vector<std::int32_t>& rows)
{
    std::vector<TGroupSummary> groups;
    std::int64_t largest = 0;
    const auto close = [&] {
        if (!groups.empty())
            groups.back().Freeable = groups.back().Size - largest;
    };
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const TUseFileProperty& file = list[rows[row]];
        const std::int32_t group = file.Viewed.GroupOf(method);
        if (row == 0 || group != list[rows[row - 1]].Viewed.GroupOf(method)) {
            close();
            groups.push_back({static_cast<std::int32_t>(row), 0, 0, 0});
            largest = 0;
        }
        TGroupSummary& summary = groups.back();
        ++summary.Files;
        if (!file.Removed) {
            summary.Size += file.Item.Size;
            largest = std::max(largest, file.Item.Size);
        }
    }
    close();
    return groups;
}

} // namespace ts
