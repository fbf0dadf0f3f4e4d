#include "results/GroupSummary.h"

#include "engine/UsePropertyFile.h"

#include <algorithm>

namespace ts {

bool HasOtherNames(const TUseFileProperty& file)
{
    return file.Stamp.Links > 1;
}

std::int64_t FreedBySize(const TUseFileProperty& file, std::int32_t index)
{
    return file.IsArchiveMember(index) || HasOtherNames(file) ? 0 : file.Item.Size;
}

std::vector<TGroupSummary> SummariseGroups(const TUseFileList& list, int method, const std::vector<std::int32_t>& rows)
{
    std::vector<TGroupSummary> groups;
    std::int64_t freed = 0;
    std::int64_t most = 0;
    const auto close = [&] {
        if (!groups.empty())
            groups.back().Freeable = freed - most;
    };
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const TUseFileProperty& file = list[rows[row]];
        const std::int32_t group = file.Viewed.GroupOf(method);
        if (row == 0 || group != list[rows[row - 1]].Viewed.GroupOf(method)) {
            close();
            groups.push_back({static_cast<std::int32_t>(row), 0, 0, 0, 0});
            freed = 0;
            most = 0;
        }
        TGroupSummary& summary = groups.back();
        if (!file.Removed) {
            ++summary.Files;
            summary.Size += file.Item.Size;
            summary.Linked += HasOtherNames(file) ? 1 : 0;
            const std::int64_t bytes = FreedBySize(file, rows[row]);
            freed += bytes;
            most = std::max(most, bytes);
        }
    }
    close();
    return groups;
}

} // namespace ts
