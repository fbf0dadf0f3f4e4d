/*
 * Turns the rows of a result list into one TGroupSummary per run of rows with equal group numbers,
 * counting present files and their size. Freeable is the sum of what each file or shared set
 * frees, less the largest of those amounts. For the content method, members of one shared-data set
 * are gathered per set and valued once when the group closes, through FreedBySet. A set frees
 * nothing if any of its inodes has more links than names present in the set.
 */
#include "results/GroupSummary.h"

#include "engine/SearchMethods.h"
#include "engine/UsePropertyFile.h"

#include <algorithm>
#include <map>
#include <utility>

namespace ts {

bool HasOtherNames(const TUseFileProperty& file)
{
    return file.Stamp.Links > 1;
}

std::int64_t FreedBySize(const TUseFileProperty& file, std::int32_t index)
{
    return file.IsArchiveMember(index) || HasOtherNames(file) ? 0 : file.Item.Size;
}

namespace {

// The present members of one set of a group that share one copy of their data.
struct TSharedSet {
    std::int32_t First = -1; // a member, for a set that turns out to have only one
    std::int32_t Present = 0;
    std::int64_t Size = 0;
    std::map<std::uint64_t, std::pair<std::uint32_t, std::uint32_t>> Names; // per inode: names present, its link count
};

// What removing every member of the set but none elsewhere frees.
std::int64_t FreedBySet(const TUseFileList& list, const TSharedSet& set)
{
    // A set with one present member is valued like a lone file.
    if (set.Present == 1)
        return FreedBySize(list[set.First], set.First);
    // first: names present in the group; second: the inode's link count. For example, 3 links but
    // 2 names present means a name lies outside, so nothing is freed.
    for (const auto& [inode, names] : set.Names)
        if (names.second > names.first)
            return 0;
    return set.Size;
}

} // namespace

std::vector<TGroupSummary> SummariseGroups(const TUseFileList& list, int method, const std::vector<std::int32_t>& rows)
{
    std::vector<TGroupSummary> groups;
    std::int64_t freed = 0;
    std::int64_t most = 0;
    std::map<std::int32_t, TSharedSet> sets;
    // For three amounts of 100, 100 and 40, freed is 240 and most is 100, so Freeable is 140.
    const auto count = [&](std::int64_t bytes) {
        freed += bytes;
        most = std::max(most, bytes);
    };
    const auto close = [&] {
        if (groups.empty())
            return;
        // Each set adds its value once, and Shared counts the members of sets with more than one
        // present.
        for (const auto& [number, set] : sets) {
            count(FreedBySet(list, set));
            groups.back().Shared += set.Present > 1 ? set.Present : 0;
        }
        groups.back().Freeable = freed - most;
    };
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const std::int32_t index = rows[row];
        const TUseFileProperty& file = list[index];
        const std::int32_t group = file.Viewed.GroupOf(method);
        // A group starts where the group number differs from the previous row's, removed rows
        // included, so a removed row still belongs to its run.
        if (row == 0 || group != list[rows[row - 1]].Viewed.GroupOf(method)) {
            close();
            groups.push_back({static_cast<std::int32_t>(row), 0, 0, 0, 0, 0});
            freed = 0;
            most = 0;
            sets.clear();
        }
        TGroupSummary& summary = groups.back();
        if (file.Removed)
            continue;
        ++summary.Files;
        summary.Size += file.Item.Size;
        const std::int32_t shared = method == smContent ? list.SharedData.SetOf(index) : -1;
        if (shared < 0) {
            summary.Linked += HasOtherNames(file) ? 1 : 0;
            count(FreedBySize(file, index));
            continue;
        }
        TSharedSet& set = sets[shared];
        set.First = set.First < 0 ? index : set.First;
        ++set.Present;
        set.Size = file.Item.Size;
        auto& names = set.Names[file.Stamp.Inode];
        ++names.first;
        // At least 1, so a link count of 0 is treated as a single name.
        names.second = std::max<std::uint32_t>(file.Stamp.Links, 1);
    }
    close();
    return groups;
}

} // namespace ts
