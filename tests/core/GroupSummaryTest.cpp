#include "results/GroupSummary.h"

#include "engine/SearchMethods.h"
#include "engine/SearchOptions.h"
#include "engine/UsePropertyFile.h"
#include "filter/SearchFilter.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace ts {
namespace {

// A row: size, group number, whether the file is removed, its link count (0: unknown,
// as loaded from a result file), whether it is a member of an archive, the set of
// members sharing one copy of its data (-1: none) and its inode.
struct TSummaryRow {
    std::int64_t Size;
    std::int32_t Group;
    bool Removed = false;
    std::uint32_t Links = 0;
    bool Member = false;
    std::int32_t Set = -1;
    std::uint64_t Inode = 0;
};

struct TSummaryCase {
    const char* Name;
    std::vector<TSummaryRow> Rows;
    std::vector<TGroupSummary> Expected;
};

std::ostream& operator<<(std::ostream& out, const TSummaryCase& c) { return out << c.Name; }
void PrintTo(const TGroupSummary& s, std::ostream* out)
{
    *out << "{row " << s.FirstRow << ", " << s.Files << " files, " << s.Size << ", free " << s.Freeable << ", linked "
         << s.Linked << ", shared " << s.Shared << "}";
}

constexpr std::int64_t kBig = 3LL * 1024 * 1024 * 1024; // sizes beyond 32 bits add up

class GroupSummaryTest : public testing::TestWithParam<TSummaryCase> {};

TEST_P(GroupSummaryTest, SummarisesEachRunOfRows)
{
    TSearchFilter filter;
    TSearchOptions options;
    TUseFileList list(filter, options);
    std::vector<std::int32_t> rows;
    const std::int32_t archive = list.AddFile("/a/", "pack.zip", kNoArchiveLink, 1000);
    list[archive].ArchiveLink = archive;
    for (const TSummaryRow& row : GetParam().Rows) {
        const std::int32_t index = list.AddFile("/a/", "f", row.Member ? archive : kNoArchiveLink, row.Size);
        list[index].Viewed.SetGroup(smContent, row.Group);
        list[index].Removed = row.Removed;
        list[index].Stamp.Links = row.Links;
        list[index].Stamp.Inode = row.Inode;
        if (row.Set >= 0)
            list.SharedData.Add(index, row.Set);
        rows.push_back(index);
    }
    EXPECT_EQ(SummariseGroups(list, smContent, rows), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, GroupSummaryTest, testing::Values(
    TSummaryCase{"empty", {}, {}},
    TSummaryCase{"three equal then two", {{100, 0}, {100, 0}, {100, 0}, {7, 1}, {7, 1}},
                 {{0, 3, 300, 200}, {3, 2, 14, 7}}},
    TSummaryCase{"unequal sizes keep the largest", {{10, 4}, {30, 4}, {20, 4}}, {{0, 3, 60, 30}}},
    TSummaryCase{"a removed file is gone already", {{50, 2}, {50, 2, true}, {50, 2}}, {{0, 2, 100, 50}}},
    TSummaryCase{"every file of the group removed", {{50, 3, true}, {50, 3, true}}, {{0, 0, 0, 0}}},
    TSummaryCase{"a group number that returns is a new run", {{1, 5}, {2, 6}, {3, 5}},
                 {{0, 1, 1, 0}, {1, 1, 2, 0}, {2, 1, 3, 0}}},
    TSummaryCase{"large files", {{kBig, 0}, {kBig, 0}}, {{0, 2, 2 * kBig, kBig}}},
    // A file whose data keeps other names frees nothing; the least freed is when the
    // other file is the one kept.
    TSummaryCase{"a file with other names", {{100, 0, false, 3}, {100, 0, false, 1}}, {{0, 2, 200, 0, 1}}},
    TSummaryCase{"one of three with other names", {{100, 0, false, 1}, {100, 0, false, 2}, {100, 0, false, 1}},
                 {{0, 3, 300, 100, 1}}},
    TSummaryCase{"a removed file with other names is gone", {{100, 0, true, 2}, {100, 0}, {100, 0}},
                 {{0, 2, 200, 100, 0}}},
    TSummaryCase{"an archive member is never removed", {{100, 0}, {100, 0, false, 0, true}, {100, 0}},
                 {{0, 3, 300, 100}}},
    TSummaryCase{"only a member beside the file", {{100, 0}, {100, 0, false, 0, true}}, {{0, 2, 200, 0}}},
    // Files sharing one copy of their data free it once, and only when no name of it
    // lies outside them.
    TSummaryCase{"a pair sharing its blocks", {{100, 0, false, 1, false, 7, 1}, {100, 0, false, 1, false, 7, 2}},
                 {{0, 2, 200, 0, 0, 2}}},
    TSummaryCase{"a pair sharing its blocks and a copy of its own",
                 {{100, 0, false, 1, false, 7, 1}, {100, 0}, {100, 0, false, 1, false, 7, 2}},
                 {{0, 3, 300, 100, 0, 2}}},
    TSummaryCase{"two sets in one group", {{100, 0, false, 1, false, 7, 1}, {100, 0, false, 1, false, 7, 2},
                                          {100, 0, false, 1, false, 9, 3}, {100, 0, false, 1, false, 9, 4}},
                 {{0, 4, 400, 100, 0, 4}}},
    TSummaryCase{"both names of one inode and a copy",
                 {{100, 0, false, 2, false, 3, 5}, {100, 0, false, 2, false, 3, 5}, {100, 0}},
                 {{0, 3, 300, 100, 0, 2}}},
    TSummaryCase{"an inode with a name outside the group",
                 {{100, 0, false, 3, false, 3, 5}, {100, 0, false, 3, false, 3, 5}, {100, 0}},
                 {{0, 3, 300, 0, 0, 2}}},
    TSummaryCase{"a set with one member left", {{100, 0, true, 1, false, 4, 1}, {100, 0, false, 1, false, 4, 2}, {100, 0}},
                 {{0, 3, 200, 100, 0, 0}}}));

} // namespace
} // namespace ts
