/*
 * Tests check the file record list: AddFile appends records, records in one directory share a path
 * index, and IndexOfPath looks paths up case-sensitively and exactly. Further tests cover clearing
 * groups and marks, keeping the packed flags and archive link apart from the item, summing 64-bit
 * totals without removed records, and turning done-in-action marks into removals. The rest cover
 * marking unique sizes and digests and linking archive members from a position text. Each test
 * uses one list built over a default filter and default options.
 */
#include "engine/UsePropertyFile.h"

#include "engine/SearchOptions.h"
#include "filter/SearchFilter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ts {
namespace {

// Two to the thirtieth power: three of them exceed 32 bits, so the sizes below prove that 64-bit
// values survive storage and summing.
constexpr std::int64_t kGiB = 1024LL * 1024 * 1024;

class FileListTest : public testing::Test {
protected:
    TSearchFilter filter_;
    TSearchOptions options_;
    // Declared after filter_ and options_ so both exist when the list is built from them.
    TUseFileList list_{filter_, options_};
};

// AddFile returns the new record's index in add order. The directory is passed with its trailing
// slash and joined as is by FullPath, and records 0 and 2 in "/a/" share one PathIndex.
TEST_F(FileListTest, AddFileAppendsAndIndexOfPathComparesExactly)
{
    EXPECT_EQ(list_.AddFile("/a/", "x.txt", kNoArchiveLink, 1), 0);
    EXPECT_EQ(list_.AddFile("/a/b/", "X.txt", kNoArchiveLink, 2), 1);
    EXPECT_EQ(list_.AddFile("/a/", "y.txt", kNoArchiveLink, 3 * kGiB), 2);
    EXPECT_EQ(list_.AddFile("/a/", "a name longer than twenty-three bytes.txt", kNoArchiveLink, 4), 3);
    ASSERT_EQ(list_.Count(), 4);
    EXPECT_EQ(list_.FullPath(1), "/a/b/X.txt");
    EXPECT_EQ(list_[2].Item.Size, 3 * kGiB);
    EXPECT_EQ(list_[0].Item.PathIndex, list_[2].Item.PathIndex);

    struct TCase {
        const char* Path;
        std::int32_t Expected;
    };
    // A lookup matches only the exact full path: other case, a trailing blank, a bare directory or
    // an empty string give -1, and a long name is found the same way as a short one.
    const std::vector<TCase> cases = {
        {"/a/x.txt", 0}, {"/a/b/X.txt", 1}, {"/a/y.txt", 2}, {"/a/X.txt", -1}, {"/A/x.txt", -1},
        {"/a/b/x.txt", -1}, {"/a/x.tx", -1}, {"/a/x.txt ", -1}, {"/a/", -1}, {"", -1},
        {"/a/a name longer than twenty-three bytes.txt", 3}, {"/a/a name longer than twenty-three bytes.TXT", -1},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(list_.IndexOfPath(c.Path), c.Expected) << c.Path;
}

// Each group is set to method*10+i, so the expected 10+i and 60+i place smContent at method 1 and
// smUnreadable at method 6. ResetGroups(smProperty) clears that method alone, -1 clears every
// method, and both calls clear every mark.
TEST_F(FileListTest, ResetGroupsClearsOneOrAllMethodsAndEveryMark)
{
    for (int i = 0; i < 3; ++i) {
        list_.AddFile("/a/", "f" + std::to_string(i), kNoArchiveLink, 1);
        for (int method = kFirstMethod; method <= kLastMethod; ++method)
            list_[i].Viewed.SetGroup(method, method * 10 + i);
        list_[i].Marked = true;
    }
    list_.ResetGroups(smProperty);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(list_[i].Marked);
        EXPECT_EQ(list_[i].Viewed.GroupOf(smProperty), -1);
        EXPECT_EQ(list_[i].Viewed.GroupOf(smContent), 10 + i);
        EXPECT_EQ(list_[i].Viewed.GroupOf(smUnreadable), 60 + i);
    }
    list_[1].Marked = true;
    list_.ResetGroups(-1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(list_[i].Marked);
        for (int method = kFirstMethod; method <= kLastMethod; ++method)
            EXPECT_EQ(list_[i].Viewed.GroupOf(method), -1);
    }
    EXPECT_FALSE(list_.AnyGrouped());
}

// The flags and the archive link share the item's padding: writing the item, whole
// or its read error, leaves them as they were, and the other way round.
TEST_F(FileListTest, ItemAndTheFlagsBesideItAreWrittenApart)
{
    list_.AddFile("/a/", "f", kNoArchiveLink, 1);
    TUseFileProperty& record = list_[0];
    record.ArchiveLink = 0x7ABBCCDD;
    record.Hidden = record.Marked = record.Chosen = record.Removed = true;
    std::array<std::uint8_t, 16> ones{};
    ones.fill(0xFF);
    TFileItem item;
    item.FileName = "g";
    item.MD5 = TMd5Digest(ones);
    item.ReadError = true;
    // Assigning a fully set item and then a default item into Item must leave the link and the
    // four set flags untouched.
    for (const TFileItem& written : {item, TFileItem()}) {
        record.Item = written;
        EXPECT_EQ(record.ArchiveLink, 0x7ABBCCDD);
        EXPECT_TRUE(record.Hidden && record.Marked && record.Chosen && record.Removed);
        // Flags never set stay false even after an all-ones digest and a read error are written
        // beside them.
        EXPECT_FALSE(record.ReadOnly || record.UniqueSize || record.WhatRead_Code);
        EXPECT_EQ(record.Item.ReadError, written.ReadError);
        EXPECT_EQ(record.Item.MD5, written.MD5);
    }
    // Now the other direction: rewriting the link and the flags must not clear the item's read
    // error or its empty name.
    record.ArchiveLink = -1;
    record.Hidden = record.Marked = record.Chosen = record.Removed = false;
    record.Item.ReadError = true;
    record.UniqueDigest = true;
    EXPECT_TRUE(record.Item.ReadError);
    EXPECT_EQ(record.Item.FileName, "");
    EXPECT_FALSE(record.Viewed.AnyGroup());
    // Setting group -1 counts as no group, so AnyGroup stays false.
    record.Viewed.SetGroup(smImage, -1);
    EXPECT_FALSE(record.Viewed.AnyGroup());
}

// A marked record that is also Removed does not count for AnyMarked; group 0 on any method, here
// smUnreadable, is a real group for AnyGrouped.
TEST_F(FileListTest, AnyMarkedIgnoresRemovedRecordsAndAnyGroupedLooksAtEveryMethod)
{
    EXPECT_FALSE(list_.AnyMarked());
    EXPECT_FALSE(list_.AnyGrouped());
    list_.AddFile("/a/", "x", kNoArchiveLink, 1);
    list_.AddFile("/a/", "y", kNoArchiveLink, 1);
    EXPECT_FALSE(list_.AnyMarked());
    list_[0].Marked = true;
    list_[0].Removed = true;
    EXPECT_FALSE(list_.AnyMarked());
    list_[1].Marked = true;
    EXPECT_TRUE(list_.AnyMarked());

    EXPECT_FALSE(list_.AnyGrouped());
    list_[1].Viewed.SetGroup(smUnreadable, 0);
    EXPECT_TRUE(list_.AnyGrouped());
}

// Marked records 0 and 1 give 6 GiB; the grouped total takes every record with a group on any
// method, 6 GiB + 10, while record 3 has no group and is left out.
TEST_F(FileListTest, TotalsSumSixtyFourBitSizes)
{
    list_.AddFile("/a/", "big1", kNoArchiveLink, 3 * kGiB);
    list_.AddFile("/a/", "big2", kNoArchiveLink, 3 * kGiB);
    list_.AddFile("/a/", "small", kNoArchiveLink, 10);
    list_.AddFile("/a/", "none", kNoArchiveLink, 7);
    list_[0].Marked = true;
    list_[1].Marked = true;
    list_[0].Viewed.SetGroup(smContent, 0);
    list_[1].Viewed.SetGroup(smContent, 0);
    list_[2].Viewed.SetGroup(smEmpty, 0);

    const TTotals totals = list_.GetTotals();
    EXPECT_EQ(totals.MarkedCount, 2);
    EXPECT_EQ(totals.MarkedSize, 6 * kGiB);
    EXPECT_EQ(totals.GroupedCount, 3);
    EXPECT_EQ(totals.GroupedSize, 6 * kGiB + 10);
}

// Record 1 is removed and leaves both totals; record 2 is grouped but unmarked, giving one marked
// record of size 100 and two grouped records of 100 + 102.
TEST_F(FileListTest, TotalsLeaveOutRemovedFiles)
{
    for (int i = 0; i < 3; ++i) {
        list_.AddFile("/a/", "f" + std::to_string(i), kNoArchiveLink, 100 + i);
        list_[i].Viewed.SetGroup(smContent, 0);
        list_[i].Marked = true;
    }
    list_[2].Marked = false;
    list_[1].Removed = true; // marked, then deleted by an action

    const TTotals totals = list_.GetTotals();
    EXPECT_EQ(totals.MarkedCount, 1);
    EXPECT_EQ(totals.MarkedSize, 100);
    EXPECT_EQ(totals.GroupedCount, 2);
    EXPECT_EQ(totals.GroupedSize, 100 + 102);
}

// SetDoneMarks(false) clears DoneInAction everywhere, and CommitDoneMarks turns DoneInAction into
// Removed without clearing the earlier removal of record 3. SetDoneMarks(true) then marks and
// commits all four.
TEST_F(FileListTest, CommitDoneMarksRemovesTheDoneRecords)
{
    for (int i = 0; i < 4; ++i)
        list_.AddFile("/a/", "f" + std::to_string(i), kNoArchiveLink, 1);
    list_[3].Removed = true;
    list_.SetDoneMarks(false);
    list_[1].DoneInAction = true;
    list_.CommitDoneMarks();
    EXPECT_FALSE(list_[0].Removed);
    EXPECT_TRUE(list_[1].Removed);
    EXPECT_FALSE(list_[2].Removed);
    EXPECT_TRUE(list_[3].Removed);

    list_.SetDoneMarks(true);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(list_[i].DoneInAction);
    list_.CommitDoneMarks();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(list_[i].Removed);
}

// Zero counts as a size like any other, and sizes are compared in all 64 bits, so 1 and 1 + 2^32
// are both unique.
TEST_F(FileListTest, MarkUniqueSizesMarksSizesNoOtherRecordHas)
{
    struct TCase {
        std::vector<std::int64_t> Sizes;
        std::vector<bool> Expected;
    };
    const std::vector<TCase> cases = {
        {{5}, {true}},
        {{0}, {true}},
        {{5, 5}, {false, false}},
        {{1, 2, 3}, {true, true, true}},
        {{1, 2, 1, 3}, {false, true, false, true}},
        {{0, 0, 7}, {false, false, true}},
        {{9, 4, 9, 4, 9}, {false, false, false, false, false}},
        // Sizes that agree in their low 32 bits only.
        {{1, 1 + (1LL << 32), 3 * kGiB}, {true, true, true}},
    };
    for (const TCase& c : cases) {
        list_.Clear();
        for (const std::int64_t size : c.Sizes) {
            const std::int32_t index = list_.AddFile("/a/", "f", kNoArchiveLink, size);
            // Each flag starts as the opposite of its expected value, so a MarkUniqueSizes that
            // skipped a record would fail the check.
            list_[index].UniqueSize = !c.Expected[static_cast<std::size_t>(index)];
        }
        list_.MarkUniqueSizes();
        for (std::int32_t i = 0; i < list_.Count(); ++i)
            EXPECT_EQ(list_[i].UniqueSize, c.Expected[static_cast<std::size_t>(i)])
                << "record " << i << " of " << testing::PrintToString(c.Sizes);
    }
}

// A single record is never unique, and records without a digest share one empty digest. So two
// empty records are not unique, while a digest and an empty record are both unique, and in {a, b,
// a} only b is.
TEST_F(FileListTest, MarkUniqueDigestsNeedsTwoRecordsAndSharesTheEmptyDigest)
{
    const std::string a = "0CC175B9C0F1B6A831C399E269772661";
    const std::string b = "D41D8CD98F00B204E9800998ECF8427E";
    struct TCase {
        std::vector<std::string> Digests; // "" for none
        std::vector<bool> Expected;
    };
    const std::vector<TCase> cases = {
        {{a}, {false}},
        {{""}, {false}},
        {{a, a}, {false, false}},
        {{a, b}, {true, true}},
        {{a, ""}, {true, true}},
        {{"", ""}, {false, false}},
        {{a, "", b, ""}, {true, false, true, false}},
        {{a, b, a}, {false, true, false}},
    };
    for (const TCase& c : cases) {
        list_.Clear();
        for (const std::string& digest : c.Digests) {
            const std::int32_t index = list_.AddFile("/a/", "f", kNoArchiveLink, 1);
            // Records given "" keep the digest AddFile left them, which all such records share.
            if (!digest.empty())
                list_[index].Item.MD5 = *TMd5Digest::FromText(digest);
        }
        list_.MarkUniqueDigests();
        for (std::int32_t i = 0; i < list_.Count(); ++i)
            EXPECT_EQ(list_[i].UniqueDigest, c.Expected[static_cast<std::size_t>(i)])
                << "record " << i << " of " << testing::PrintToString(c.Digests);
    }
}

// Members are written as numbers each wrapped in 'q'. For "q5qq6q", records 5 and 6 get link 2,
// and whenever a member is linked the archive's own record also gets its own index. In "q11q" only
// record 11 is linked, because "q1q" does not occur in it. With an empty text, even the archive
// record stays unlinked.
TEST_F(FileListTest, LinkArchiveMembersReadsTheMemberNumbers)
{
    struct TCase {
        std::int32_t Count;
        std::int32_t Archive;
        const char* Indexes;
        std::vector<std::int32_t> Links; // expected ArchiveLink per record
    };
    const std::vector<TCase> cases = {
        {8, 2, "q5qq6q", {-1, -1, 2, -1, -1, 2, 2, -1}},
        {4, 0, "q1q", {0, 0, -1, -1}},
        // "q1q" is not found inside "q11q".
        {12, 0, "q11q", {0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0}},
        // Numbers past the list and texts that are no numbers link nothing.
        {3, 1, "q7qqxqq-2qq2q", {-1, 1, 1}},
        {3, 1, "", {-1, -1, -1}},
    };
    for (const TCase& c : cases) {
        list_.Clear();
        for (std::int32_t i = 0; i < c.Count; ++i)
            list_.AddFile("/a/", "f" + std::to_string(i), kNoArchiveLink, 1);
        // Stores the archive index and position text for the next LinkArchiveMembers call.
        list_.SetTempArchiveIndexs(c.Archive, c.Indexes);
        list_.LinkArchiveMembers();
        for (std::int32_t i = 0; i < c.Count; ++i)
            EXPECT_EQ(list_[i].ArchiveLink, c.Links[static_cast<std::size_t>(i)]) << c.Indexes << " record " << i;
        // The positions are used once: a second linking changes nothing.
        for (std::int32_t i = 0; i < c.Count; ++i)
            list_[i].ArchiveLink = kNoArchiveLink;
        list_.LinkArchiveMembers();
        for (std::int32_t i = 0; i < c.Count; ++i)
            EXPECT_EQ(list_[i].ArchiveLink, kNoArchiveLink);
    }
}

} // namespace
} // namespace ts
