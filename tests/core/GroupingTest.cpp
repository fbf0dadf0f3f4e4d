/*
 * Checks BuildGroups from engine/Grouping on a TUseFileList built in memory: content groups from
 * checksums, the empty and unreadable groups, pairwise groups by file properties, music tags and
 * image signatures, and duplicate folders. The GroupingTest fixture owns the list, the row store
 * and a progress sink. Group() marks unique sizes and digests, resets all group numbers to -1 and
 * clears the rows before BuildGroups, so every call starts fresh. Results are read back as one
 * group number per record plus the method's row order. Pairwise results are compared with
 * NaivePairwise, a direct all-pairs form of the same rule, and two progress sinks throw EMyStop to
 * stop a grouping midway.
 */
#include "engine/Grouping.h"

#include "engine/Checksums.h"
#include "engine/GroupRows.h"
#include "engine/PairwiseMatcher.h"
#include "engine/Progress.h"
#include "engine/SearchOptions.h"
#include "engine/Similarity.h"
#include "engine/UsePropertyFile.h"
#include "filter/SearchFilter.h"
#include "shell/Diverse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <random>
#include <string>
#include <vector>

namespace ts {
namespace {

// Collects the given method numbers into a TMethodSet for BuildGroups.
TMethodSet Methods(std::initializer_list<int> methods)
{
    TMethodSet set;
    for (const int method : methods)
        set.Include(method);
    return set;
}

class GroupingTest : public testing::Test {
protected:
    // A record whose checksums were read from the given content.
    std::int32_t AddContent(const std::string& folder, const std::string& name, const std::string& content)
    {
        // The record's size is the content length, so equal content also means equal size.
        const std::int32_t index =
            list_.AddFile(folder, name, kNoArchiveLink, static_cast<std::int64_t>(content.size()));
        TChecksumPair pair;
        pair.Update(content.data(), content.size());
        const TContentChecksums sums = pair.Finish();
        list_[index].Item.Code = sums.Code;
        list_[index].Item.MD5 = sums.MD5;
        // Records without this flag, such as AddKeyed's with md5 0, are expected to stay out of
        // content groups (see ReadErrorsAndUnreadFilesNeverShareContent).
        list_[index].WhatRead_Code = true;
        return index;
    }

    // A record with chosen checksums; md5 is one hex digit repeated, or 0 for none.
    std::int32_t AddKeyed(std::int64_t size, std::int32_t code, char md5)
    {
        // Names run "f0", "f1", … from the current count, so every record in "/k/" has a distinct
        // name.
        const std::int32_t index = list_.AddFile("/k/", "f" + std::to_string(list_.Count()), kNoArchiveLink, size);
        list_[index].Item.Code = code;
        if (md5 != 0) {
            // For 'A' the text is 32 'A's, parsed as a digest. The result is dereferenced
            // unchecked, so md5 must be a hex digit.
            list_[index].Item.MD5 = *TMd5Digest::FromText(std::string(32, md5));
            list_[index].WhatRead_Code = true;
        }
        return index;
    }

    void Group(const TMethodSet& methods)
    {
        // Unique sizes and digests are marked first, then every group is reset and the rows
        // cleared. A second call in one test therefore starts without the previous run's numbers.
        list_.MarkUniqueSizes();
        list_.MarkUniqueDigests();
        list_.ResetGroups(-1);
        rows_.Clear();
        BuildGroups(list_, methods, rows_, progress_);
    }

    std::vector<std::int32_t> Groups(int method) const
    {
        // One group number per record in list order; -1 means ungrouped.
        std::vector<std::int32_t> groups;
        for (std::int32_t i = 0; i < list_.Count(); ++i)
            groups.push_back(list_[i].Viewed.GroupOf(method));
        return groups;
    }

    TSearchFilter filter_;
    TSearchOptions options_;
    TUseFileList list_{filter_, options_};
    TGroupRows rows_;
    TNullProgress progress_;
};

using TIndexes = std::vector<std::int32_t>;

TEST_F(GroupingTest, ContentGroupListsTheSecondSortedRecordFirst)
{
    AddContent("/a/", "A", "same content");
    AddContent("/b/", "B", "same content");
    AddContent("/c/", "C", "same content");
    Group(Methods({smContent}));
    EXPECT_EQ(Groups(smContent), (TIndexes{0, 0, 0}));
    // All three records share group 0, yet the rows start with index 1 and then list 0 and 2.
    EXPECT_EQ(rows_.Rows(smContent), (TIndexes{1, 0, 2}));
    EXPECT_TRUE(list_.AnyGrouped());
}

TEST_F(GroupingTest, EveryBreakBetweenSortedNeighboursUsesANumber)
{
    struct TRecord {
        std::int64_t Size;
        std::int32_t Code;
        char Md5;
    };
    struct TCase {
        const char* Label;
        std::vector<TRecord> Records;
        TIndexes Groups;
        TIndexes Rows;
    };
    // p and q each form pairs by size, code and digest. unique has a size no other record has.
    // lone shares size 20 but has a digest of its own.
    const TRecord p{20, 5, 'A'}, q{20, 7, 'B'}, unique{10, 0, 0}, lone{20, 6, 'C'};
    // Numbers follow breaks between sorted neighbours, not groups. In UniqueSize the unique record
    // sorts first and its break takes 0, so p gets 1 and q gets 2. Within a group the later record
    // in list order leads the rows: p at 0 and 2 in TwoPairs gives rows 3, 1 for the p records at
    // 1 and 3.
    const std::vector<TCase> cases = {
        {"TwoPairs", {q, p, q, p}, {1, 0, 1, 0}, {3, 1, 2, 0}},
        // Unique sizes sort first, and their break uses a number.
        {"UniqueSize", {unique, q, p, q, p}, {-1, 2, 1, 2, 1}, {4, 2, 3, 1}},
        // A lone digest between the pairs breaks twice.
        {"LoneDigest", {p, q, lone, p, q}, {0, 2, -1, 0, 2}, {3, 0, 4, 1}},
        {"Nothing", {p, q, lone}, {-1, -1, -1}, {}},
    };
    for (const TCase& c : cases) {
        // The list is cleared for each case; Group then resets numbers and rows.
        list_.Clear();
        for (const TRecord& r : c.Records)
            AddKeyed(r.Size, r.Code, r.Md5);
        Group(Methods({smContent}));
        EXPECT_EQ(Groups(smContent), c.Groups) << c.Label;
        EXPECT_EQ(rows_.Rows(smContent), c.Rows) << c.Label;
    }
}

TEST_F(GroupingTest, ReadErrorsAndUnreadFilesNeverShareContent)
{
    AddContent("/a/", "x", "abc");
    AddContent("/a/", "y", "abc");
    // Record 1 has the same content as record 0 but a read error, which leaves record 0 without a
    // partner. Records 2 and 3 share a size but have no digest read, so none of the four may
    // group.
    list_[1].SetReadError();
    AddKeyed(3, 0, 0);
    AddKeyed(3, 0, 0);
    Group(Methods({smContent}));
    EXPECT_EQ(Groups(smContent), (TIndexes{-1, -1, -1, -1}));
    EXPECT_TRUE(rows_.Rows(smContent).empty());
}

TEST_F(GroupingTest, PairwiseNumbersStartAtOneAndEverySeedUsesANumber)
{
    list_.AddFile("/a/", "solo1.txt", kNoArchiveLink, 1);
    list_.AddFile("/a/", "pair.txt", kNoArchiveLink, 2);
    list_.AddFile("/a/", "solo2.txt", kNoArchiveLink, 3);
    list_.AddFile("/b/", "pair.txt", kNoArchiveLink, 2);
    list_.AddFile("/b/", "PAIR.TXT", kNoArchiveLink, 2);
    list_.AddFile("/b/", "other.txt", kNoArchiveLink, 4);
    list_.AddFile("/c/", "other.txt", kNoArchiveLink, 4);
    Group(Methods({smProperty}));
    // Every record that seeds a search takes the next number from 1, matched or not. solo1.txt
    // uses 1 and stays -1, the pair.txt records and PAIR.TXT take 2, solo2.txt uses 3, and the
    // other.txt pair gets 4. Already grouped records seed nothing.
    EXPECT_EQ(Groups(smProperty), (TIndexes{-1, 2, -1, 2, 2, 4, 4}));
    EXPECT_EQ(rows_.Rows(smProperty), (TIndexes{1, 3, 4, 5, 6}));
}

TEST_F(GroupingTest, PairwiseSeedTakesEveryLaterMatch)
{
    // Half of the name in common with the seed, nothing with each other.
    const std::string s = "ABCDEFGH.txt", x = "abcdwxyz.txt", y = "stuvEFGH.txt";
    struct TCase {
        const char* Label;
        std::vector<std::string> Names;
        TIndexes Groups;
        TIndexes Rows;
    };
    // Only the seed is compared with later records. With x first, x takes s, and y, which matches
    // only s, stays -1 when it seeds on its own. Unrelated names in between do not limit how far
    // the seed reaches.
    const std::vector<TCase> cases = {
        {"SeedFirst", {s, x, y}, {1, 1, 1}, {0, 1, 2}},
        {"SeedSecond", {x, s, y}, {1, 1, -1}, {0, 1}},
        {"SeedLast", {x, y, s}, {1, -1, 1}, {0, 2}},
        {"Gaps", {s, "zzzzzzzz.txt", x, "qqqqqqqq.txt", y}, {1, -1, 1, -1, 1}, {0, 2, 4}},
    };
    // s shares half of its stem with x and half with y, which is enough at 50 %.
    options_.FilePropertyNamePercent = 50;
    for (const TCase& c : cases) {
        list_.Clear();
        for (const std::string& name : c.Names)
            list_.AddFile("/a/", name, kNoArchiveLink, 7);
        Group(Methods({smProperty}));
        EXPECT_EQ(Groups(smProperty), c.Groups) << c.Label;
        EXPECT_EQ(rows_.Rows(smProperty), c.Rows) << c.Label;
    }
}

TEST_F(GroupingTest, TextsThatCannotReachThePercentageNeverMatch)
{
    struct TCase {
        const char* Label;
        std::string A, B;
        void (*Setup)(TSearchOptions&);
        bool Grouped;
    };
    const auto defaults = [](TSearchOptions&) {};
    const auto name50 = [](TSearchOptions& o) { o.FilePropertyNamePercent = 50; };
    // Setup changes options from their defaults for one case. Grouped says whether the two
    // equal-size records end in group 1 together or both stay -1. LengthsTooFar and
    // LengthsJustEnough bound the rule: at 50 % a 4-letter stem must not match a 10-letter one,
    // but a 5-letter stem does. SameCharacters groups two stems with the same letters in another
    // order.
    const std::vector<TCase> cases = {
        // Two empty extensions are equal; a leading dot starts a name, not an extension.
        {"NoExtension", "README", "README", defaults, true},
        {"NoExtensionExt50", "Makefile", "MAKEFILE", [](TSearchOptions& o) { o.FilePropertyExtPercent = 50; }, true},
        {"NoExtensionExtOff", "README", "README", [](TSearchOptions& o) { o.UseFilePropertyExt = false; }, true},
        {"NoExtensionAgainstOne", "README", "README.md", [](TSearchOptions& o) { o.FilePropertyExtPercent = 20; },
         false},
        {"DotName", ".profile", ".profile", defaults, true},
        {"DotNameName50", ".profile", ".PROFILE", name50, true},
        {"DotNameNameOff", ".profile", ".profile", [](TSearchOptions& o) { o.UseFilePropertyName = false; }, true},
        {"DotNameAgainstAnExtension", ".profile", "x.profile", defaults, false},
        {"DotNameWithExtension", ".config.old", ".CONFIG.OLD", defaults, true},
        {"DotNameOtherExtension", ".config.old", ".config.bak", defaults, false},
        {"ShortEqualName50", "abc.txt", "ABC.txt", name50, true},
        {"ShortOtherName50", "abc.txt", "abd.txt", name50, false},
        {"SameCharacters", "ABCDEFGH.txt", "EFGHABCD.txt", defaults, true},
        {"LengthsTooFar", "ABCD.txt", "ABCDEFGHIJ.txt", name50, false},
        {"LengthsJustEnough", "ABCDE.txt", "ABCDEFGHIJ.txt", name50, true},
    };
    for (const TCase& c : cases) {
        // Options are reset for every case, so one case's Setup cannot leak into the next.
        options_.SetDefaults();
        c.Setup(options_);
        list_.Clear();
        list_.AddFile("/a/", c.A, kNoArchiveLink, 9);
        list_.AddFile("/b/", c.B, kNoArchiveLink, 9);
        Group(Methods({smProperty}));
        EXPECT_EQ(Groups(smProperty), (c.Grouped ? TIndexes{1, 1} : TIndexes{-1, -1})) << c.Label;
    }
}

// Stops at a chosen tick, as the front end does on Stop.
class TStopAtTick final : public TProgress {
public:
    // Counts ticks down from the given number; with 50, ticks 1 to 49 pass and the 50th throws
    // EMyStop.
    explicit TStopAtTick(int tick) : left_(tick) {}
    void Tick(const std::string&) override
    {
        if (--left_ == 0)
            throw EMyStop();
    }

private:
    int left_;
};

TEST_F(GroupingTest, StopEndsThePairwiseMethodsMidway)
{
    // 3001 is prime and 7919 is not a multiple of it, so i * 7919 % 3001 gives 3000 distinct names
    // in scattered order. The cell means depend on i % 7, giving seven identical signatures that
    // share the CRC, so matches abound.
    for (int i = 0; i < 3000; ++i) {
        const std::int32_t index =
            list_.AddFile("/s/", "n" + std::to_string(i * 7919 % 3001) + ".png", kNoArchiveLink, 5);
        auto image = std::make_unique<TDataImage>();
        image->CRC = 700000;
        for (auto& column : image->Cells)
            for (TDataImage::TCell& cell : column)
                cell = {235000 + 1000 * (i % 7), 850};
        list_[index].SetImage(std::move(image));
    }
    options_.FilePropertyNamePercent = 20;
    for (const int method : {smImage, smProperty}) {
        TStopAtTick stopping(50);
        EXPECT_THROW(BuildGroups(list_, Methods({method}), rows_, stopping), EMyStop) << "method " << method;
        // Both methods must leave the bar at the same point when the 50th tick throws, expected as
        // 0.9888 of Maximum truncated toward zero.
        EXPECT_EQ(stopping.Bar.Position, static_cast<std::int64_t>(static_cast<double>(stopping.Bar.Maximum) * 0.9888));
    }
}

TEST_F(GroupingTest, EmptyAndUnreadableFilesFormGroupZero)
{
    // Records 1, 3 and 4 are empty, and records 2 and 4 get read errors, so record 4 belongs to
    // both special groups. Each special group uses number 0.
    list_.AddFile("/a/", "full", kNoArchiveLink, 5);
    list_.AddFile("/a/", "e1", kNoArchiveLink, 0);
    list_.AddFile("/b/", "broken", kNoArchiveLink, 3);
    list_.AddFile("/b/", "e2", kNoArchiveLink, 0);
    list_.AddFile("/c/", "e3", kNoArchiveLink, 0);
    list_[2].SetReadError();
    list_[4].SetReadError();
    Group(Methods({smEmpty, smUnreadable}));
    EXPECT_EQ(Groups(smEmpty), (TIndexes{-1, 0, -1, 0, 0}));
    EXPECT_EQ(rows_.Rows(smEmpty), (TIndexes{1, 3, 4}));
    EXPECT_EQ(Groups(smUnreadable), (TIndexes{-1, -1, 0, -1, 0}));
    EXPECT_EQ(rows_.Rows(smUnreadable), (TIndexes{2, 4}));
    // Content grouping was not requested, so every record keeps -1 for it.
    EXPECT_EQ(Groups(smContent), (TIndexes{-1, -1, -1, -1, -1}));
}

// One file of a case: its folder path with a final slash, its name, and the text whose checksums
// decide content groups.
struct TFolderRecord {
    const char* Folder;
    const char* Name;
    const char* Content;
};

// One duplicate-folder case. Switch sets SearchForDuplicateFolders, and Method is the only method
// grouped.
struct TFolderCase {
    const char* Label;
    int Method;
    bool Switch;
    std::vector<TFolderRecord> Records;
    // The number after the last one the method used for files, failed seeds included.
    std::int32_t FirstFolderGroup;
    // Per folder in order of first appearance: -1 for none, else a label; folders
    // with the same label form one group, in whatever order the groups are numbered.
    std::vector<int> FolderGroups;
};

void PrintTo(const TFolderCase& c, std::ostream* os)
{
    *os << c.Label;
}

// Reuses the GroupingTest fixture, taking one TFolderCase as its parameter.
class DuplicateFolderTest : public GroupingTest, public testing::WithParamInterface<TFolderCase> {};

TEST_P(DuplicateFolderTest, FoldersWithTheSameGroupsAreDuplicates)
{
    const TFolderCase& c = GetParam();
    options_.SearchForDuplicateFolders = c.Switch;
    for (const TFolderRecord& r : c.Records)
        AddContent(r.Folder, r.Name, r.Content);
    Group(Methods({c.Method}));

    // Every file group number must lie below FirstFolderGroup, since folder groups number on from
    // there.
    for (const std::int32_t group : Groups(c.Method))
        EXPECT_LT(group, c.FirstFolderGroup);
    // list_.Folders must hold exactly one entry for each folder that appears in the case.
    ASSERT_EQ(list_.Folders.Count(), static_cast<std::int32_t>(c.FolderGroups.size()));
    std::map<int, std::int32_t> numberOfLabel;
    std::set<std::int32_t> numbers;
    for (std::int32_t f = 0; f < list_.Folders.Count(); ++f) {
        const int label = c.FolderGroups[static_cast<std::size_t>(f)];
        const std::int32_t group = list_.Folders.Print(f).GroupOf(c.Method);
        if (label == -1) {
            EXPECT_EQ(group, -1) << list_.Folders.Text(f);
            continue;
        }
        // emplace keeps the first number seen for a label. Later folders with that label must
        // carry the same number, and each new label must bring a number no other label has used.
        const auto [known, added] = numberOfLabel.emplace(label, group);
        EXPECT_EQ(group, known->second) << list_.Folders.Text(f);
        if (added) {
            EXPECT_TRUE(numbers.insert(group).second) << list_.Folders.Text(f) << " shares another group's number";
        }
    }
    // The folder groups take the numbers after the file groups, one each.
    std::set<std::int32_t> expected;
    // For TwoPairsOfFolders, FirstFolderGroup is 2 with two labels, so the folder numbers must be
    // exactly {2, 3}, in either assignment.
    for (std::int32_t k = 0; k < static_cast<std::int32_t>(numberOfLabel.size()); ++k)
        expected.insert(c.FirstFolderGroup + k);
    EXPECT_EQ(numbers, expected);
}

// Folders match only when their files' groups agree exactly: an extra unique file
// (GroupedAndUngrouped) or two files of one group against one (TwoAgainstOne) keeps both folders
// apart. In Pairwise the seeds take 1 and 2, so the first folder number is 3. In
// SameTreesOtherOwnFiles only the two "s" subfolders match.
INSTANTIATE_TEST_SUITE_P(
    Cases, DuplicateFolderTest,
    testing::Values(
        TFolderCase{"OneFileEach", smContent, true, {{"/f1/", "a", "xx"}, {"/f2/", "b", "xx"}}, 1, {0, 0}},
        TFolderCase{"ThreeFolders", smContent, true,
                    {{"/f1/", "a", "xx"}, {"/f2/", "b", "xx"}, {"/f3/", "c", "xx"}}, 1, {0, 0, 0}},
        TFolderCase{"SwitchOff", smContent, false, {{"/f1/", "a", "xx"}, {"/f2/", "b", "xx"}}, 1, {-1, -1}},
        TFolderCase{"GroupedAndUngrouped", smContent, true,
                    {{"/f1/", "a", "xx"}, {"/f1/", "u", "unique"}, {"/f2/", "b", "xx"}}, 2, {-1, -1}},
        TFolderCase{"TwoAgainstOne", smContent, true,
                    {{"/f1/", "a", "xx"}, {"/f1/", "a2", "xx"}, {"/f2/", "b", "xx"}}, 1, {-1, -1}},
        TFolderCase{"TwoGroupsEach", smContent, true,
                    {{"/f1/", "a", "xx"}, {"/f1/", "c", "yyy"}, {"/f2/", "d", "yyy"}, {"/f2/", "b", "xx"}},
                    2, {0, 0}},
        TFolderCase{"TwoPairsOfFolders", smContent, true,
                    {{"/f1/", "a", "xx"}, {"/f2/", "b", "xx"}, {"/f3/", "c", "yyy"}, {"/f4/", "d", "yyy"}},
                    2, {0, 0, 1, 1}},
        // Each folder by its own files: the subfolders' files do not count.
        TFolderCase{"SubfoldersAreFoldersOfTheirOwn", smContent, true,
                    {{"/p1/", "a", "xx"}, {"/p1/s/", "u", "unique"}, {"/p2/", "b", "xx"}}, 2, {0, -1, 0}},
        TFolderCase{"ParentAndChild", smContent, true, {{"/n/", "a", "xx"}, {"/n/s/", "b", "xx"}}, 1, {0, 0}},
        TFolderCase{"SameTreesOtherOwnFiles", smContent, true,
                    {{"/t1/", "a", "xx"}, {"/t1/s/", "c", "yyy"}, {"/t2/", "b", "zzzz"}, {"/t2/s/", "d", "yyy"}}, 3,
                    {-1, 0, -1, 0}},
        TFolderCase{"Pairwise", smProperty, true,
                    {{"/f1/", "same.txt", "12345"}, {"/f2/", "same.txt", "54321"}, {"/f3/", "other.txt", "1"}},
                    3, {0, 0, -1}}),
    [](const testing::TestParamInfo<TFolderCase>& info) { return std::string(info.param.Label); });

// The pairwise rule written plainly: every ungrouped record in list order seeds a
// group and takes every later ungrouped record that MethodCompare accepts.
void NaivePairwise(const TUseFileList& list, int method, std::vector<std::int32_t>& groups, TIndexes& rows)
{
    std::vector<std::int32_t> q;
    // Candidates depend on the method: music-tag grouping takes only records whose file name
    // IsMusicFileName accepts, image grouping only records with a valid image, and every other
    // method takes all records.
    for (std::int32_t i = 0; i < list.Count(); ++i)
        if ((method == smMusicTag && IsMusicFileName(list[i].Item.FileName))
            || (method == smImage && list[i].Image() && list[i].Image()->IsValid())
            || (method != smMusicTag && method != smImage))
            q.push_back(i);
    groups.assign(static_cast<std::size_t>(list.Count()), -1);
    rows.clear();
    std::int32_t counter = 0;
    for (std::size_t k = 0; k < q.size(); ++k) {
        if (groups[static_cast<std::size_t>(q[k])] != -1)
            continue;
        // Every seed uses a number, even one that finds no match, so numbers start at 1 and leave
        // gaps.
        ++counter;
        // The seed receives its number and row only when its first match appears, so a seed
        // without matches stays -1 and the rows keep seed-then-matches order.
        bool open = false;
        for (std::size_t j = k + 1; j < q.size(); ++j) {
            // Records already taken by an earlier seed are skipped; MethodCompare returning 0
            // counts as a match.
            if (groups[static_cast<std::size_t>(q[j])] != -1
                || MethodCompare(list[q[k]], list[q[j]], method, false, list.Options()) != 0)
                continue;
            if (!open) {
                groups[static_cast<std::size_t>(q[k])] = counter;
                rows.push_back(q[k]);
                open = true;
            }
            groups[static_cast<std::size_t>(q[j])] = counter;
            rows.push_back(q[j]);
        }
    }
}

// Names that share nearly all of their characters: numbers of one width, often the
// same digits in another order, and one prefix before a few letters of a small set.
// Many records, so that a seed has many candidates to test at once.
std::string NumberedName(std::mt19937& random)
{
    // A draw of 1234 gives "1001234", and substr(1) leaves "001234", a fixed six digits. One draw
    // in three shuffles the last three digits.
    std::string digits = std::to_string(1000000 + random() % 3000).substr(1);
    if (random() % 3 == 0)
        std::shuffle(digits.begin() + 3, digits.end(), random);
    return "file" + digits + (random() % 4 == 0 ? ".TXT" : ".txt");
}

std::string SharedPrefixName(std::mt19937& random)
{
    // The prefix is followed by 3 to 6 characters taken from "abAB12", so many names differ only
    // in a few letters.
    std::string name = "IMG_2024_";
    for (unsigned n = 3 + random() % 4; n > 0; --n)
        name += "abAB12"[random() % 6];
    return name + ".jpg";
}

struct TPairwiseCase {
    const char* Label;
    int Method;
    void (*Setup)(TSearchOptions&);
    std::string (*Name)(std::mt19937&) = nullptr; // chunks of a few texts when none
    // The records made per seed; the generated-name cases raise it to 400.
    int Records = 60;
};

void PrintTo(const TPairwiseCase& c, std::ostream* os)
{
    *os << c.Label;
}

class PairwiseAgreementTest : public GroupingTest, public testing::WithParamInterface<TPairwiseCase> {};

TEST_P(PairwiseAgreementTest, GroupsAreThoseOfComparingAllPairs)
{
    const TPairwiseCase& c = GetParam();
    c.Setup(options_);
    // Few chunks, so that names and tags often hold the same chunks in another order;
    // short and empty stems, names without an extension and short extensions too.
    const std::vector<std::string> chunks = {"ABCD", "abcd", "EFGH", "WXYZ", "ab", "Q", "BCDE"};
    const std::vector<std::string> extensions = {".txt", ".TXT", ".text", ".mp3", ".MP3", ".jpeg", "", ".ab"};
    // Joins 0 to 3 chunks, so the result may be empty.
    const auto text = [&](std::mt19937& random) {
        std::string t;
        for (unsigned n = random() % 4; n > 0; --n)
            t += chunks[random() % chunks.size()];
        return t;
    };
    // Each seed makes a fresh, repeatable mt19937 sequence, so a failure reproduces from the seed
    // alone.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        list_.Clear();
        for (int i = 0; i < c.Records; ++i) {
            std::string name = c.Name ? c.Name(random) : text(random) + extensions[random() % extensions.size()];
            // Gives the record a name when no chunk and an empty extension were drawn.
            if (name.empty())
                name = "Q";
            // Three folders and sizes 0 to 2, so many records share a size and size-based matching
            // still leaves candidates.
            const std::int32_t index = list_.AddFile("/d" + std::to_string(random() % 3) + "/", name,
                                                     kNoArchiveLink, static_cast<std::int64_t>(random() % 3));
            if (c.Method == smMusicTag) {
                TMusicTag& tag = list_[index].EditMusicTag();
                tag.Artist = text(random);
                tag.SongName = text(random);
                // Album takes only two values, so album comparison splits the records into two
                // sets.
                tag.Album = random() % 2 ? "One" : "Two";
            }
        }
        Group(Methods({c.Method}));

        std::vector<std::int32_t> expectedGroups;
        TIndexes expectedRows;
        NaivePairwise(list_, c.Method, expectedGroups, expectedRows);
        // ASSERT ends the case at the first differing seed, which the message names.
        ASSERT_EQ(Groups(c.Method), expectedGroups) << "seed " << seed;
        ASSERT_EQ(rows_.Rows(c.Method), expectedRows) << "seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Options, PairwiseAgreementTest,
    testing::Values(TPairwiseCase{"PropertyDefaults", smProperty, [](TSearchOptions&) {}},
                    TPairwiseCase{"PropertyName80SizeOff", smProperty,
                                  [](TSearchOptions& o) {
                                      o.FilePropertyNamePercent = 80;
                                      o.UseFilePropertySize = false;
                                  }},
                    TPairwiseCase{"PropertyNameOnly", smProperty,
                                  [](TSearchOptions& o) {
                                      o.UseFilePropertyExt = false;
                                      o.UseFilePropertySize = false;
                                  }},
                    TPairwiseCase{"PropertyExt50", smProperty,
                                  [](TSearchOptions& o) {
                                      o.UseFilePropertyName = false;
                                      o.FilePropertyExtPercent = 50;
                                  }},
                    TPairwiseCase{"PropertyName20", smProperty,
                                  [](TSearchOptions& o) { o.FilePropertyNamePercent = 20; }},
                    TPairwiseCase{"PropertyName60Ext60SizeOff", smProperty,
                                  [](TSearchOptions& o) {
                                      o.FilePropertyNamePercent = 60;
                                      o.FilePropertyExtPercent = 60;
                                      o.UseFilePropertySize = false;
                                  }},
                    TPairwiseCase{"PropertyName99SizeOff", smProperty,
                                  [](TSearchOptions& o) {
                                      o.FilePropertyNamePercent = 99;
                                      o.UseFilePropertySize = false;
                                  }},
                    TPairwiseCase{"PropertyExt80NameOff", smProperty,
                                  [](TSearchOptions& o) {
                                      o.UseFilePropertyName = false;
                                      o.FilePropertyExtPercent = 80;
                                      o.UseFilePropertySize = false;
                                  }},
                    TPairwiseCase{"PropertyName0", smProperty, [](TSearchOptions& o) { o.FilePropertyNamePercent = 0; }},
                    TPairwiseCase{"PropertyName101", smProperty,
                                  [](TSearchOptions& o) { o.FilePropertyNamePercent = 101; }},
                    TPairwiseCase{"PropertySizeOnly", smProperty,
                                  [](TSearchOptions& o) {
                                      o.UseFilePropertyName = false;
                                      o.UseFilePropertyExt = false;
                                  }},
                    TPairwiseCase{"PropertyNothing", smProperty,
                                  [](TSearchOptions& o) {
                                      o.UseFilePropertyName = false;
                                      o.UseFilePropertyExt = false;
                                      o.UseFilePropertySize = false;
                                  }},
                    TPairwiseCase{"NumberedName90SizeOff", smProperty,
                                  [](TSearchOptions& o) {
                                      o.FilePropertyNamePercent = 90;
                                      o.UseFilePropertySize = false;
                                  },
                                  NumberedName, 400},
                    TPairwiseCase{"NumberedName80Ext50", smProperty,
                                  [](TSearchOptions& o) {
                                      o.FilePropertyNamePercent = 80;
                                      o.FilePropertyExtPercent = 50;
                                      o.UseFilePropertySize = false;
                                  },
                                  NumberedName, 400},
                    TPairwiseCase{"SharedPrefixName85SizeOff", smProperty,
                                  [](TSearchOptions& o) {
                                      o.FilePropertyNamePercent = 85;
                                      o.UseFilePropertySize = false;
                                  },
                                  SharedPrefixName, 400},
                    TPairwiseCase{"SharedPrefixName70", smProperty,
                                  [](TSearchOptions& o) { o.FilePropertyNamePercent = 70; }, SharedPrefixName, 400},
                    TPairwiseCase{"MusicDefaults", smMusicTag, [](TSearchOptions&) {}},
                    TPairwiseCase{"MusicArtist60AnyAlbum", smMusicTag,
                                  [](TSearchOptions& o) {
                                      o.MusicTagArtistPercent = 60;
                                      o.UseMusicTagAlbumDiffer = false;
                                  }}),
    [](const testing::TestParamInfo<TPairwiseCase>& info) { return std::string(info.param.Label); });

// Texts are compared by their first kComparedLength characters, and the records
// offered for comparison must be chosen by the same parts.
TEST_F(GroupingTest, LongTextsAreGroupedByTheirComparedParts)
{
    // Texts 0 and 1 share all of their first kComparedLength characters and differ only after
    // them, so they must group. Text 2 starts with "Q", which shifts its start, so it must not.
    const std::string start(kComparedLength, 'k');
    const std::vector<std::string> texts = {start + "XYZ", start + std::string(5000, 'W'), "Q" + start};
    for (const int method : {smMusicTag, smProperty}) {
        list_.Clear();
        for (const std::string& text : texts) {
            const std::int32_t index = list_.AddFile("/a/", text + ".mp3", kNoArchiveLink, 9);
            TMusicTag& tag = list_[index].EditMusicTag();
            tag.Artist = text;
            tag.SongName = text;
        }
        Group(Methods({method}));
        EXPECT_EQ(Groups(method), (TIndexes{1, 1, -1})) << "method " << method;
    }
}

// Stands for a user who presses Stop once the comparisons have begun: the request
// is noted at that tick and honoured at the next one.
class TStopDuringComparisons final : public TProgress {
public:
    // The first tick with a positive position only notes the request; the next tick records the
    // bar and throws.
    void Tick(const std::string&) override
    {
        if (requested_) {
            StoppedAt = Bar;
            throw EMyStop();
        }
        // Ticks at position 0, before any comparison has moved the bar, do not count as the press.
        requested_ = Bar.Position > 0;
    }

    TProgressBar StoppedAt;

private:
    bool requested_ = false;
};

// Titles of the same four-letter blocks in other orders: every pair is compared and
// the chunk search runs once per block, the slowest kind of comparison there is.
TEST_F(GroupingTest, StopDuringLongTagComparisonsIsHonoured)
{
    constexpr int kRecords = 30;
    options_.MusicTagSongPercent = 99;
    std::vector<std::string> blocks;
    // 16 letters times 4 lower-case letters give 64 blocks of four characters, such as "AaAa".
    for (char c = 'A'; c < 'A' + 16; ++c)
        for (char d = 'a'; d < 'a' + 4; ++d)
            blocks.push_back(std::string{c, d, c, d});
    std::mt19937 random(5);
    for (int i = 0; i < kRecords; ++i) {
        const std::int32_t index = list_.AddFile("/a/", "t" + std::to_string(i) + ".mp3", kNoArchiveLink, 9);
        TMusicTag& tag = list_[index].EditMusicTag();
        tag.Artist = "Band";
        std::shuffle(blocks.begin(), blocks.end(), random);
        // Repeats the freshly shuffled blocks until the title reaches at least 8000 characters, so
        // every title holds the same blocks in another order.
        while (tag.SongName.size() < 8000)
            for (const std::string& block : blocks)
                tag.SongName += block;
    }
    list_.ResetGroups(-1);
    TStopDuringComparisons stopping;
    EXPECT_THROW(BuildGroups(list_, Methods({smMusicTag}), rows_, stopping), EMyStop);
    // Every seed moves the bar, so the stop acts before the third seed at the latest.
    EXPECT_GT(stopping.StoppedAt.Position, 0);
    // The bound is 3 * 100 / 30, which is 10 in integer division.
    EXPECT_LT(stopping.StoppedAt.Position, 3 * 100 / kRecords);
}

// Signatures near a few prototypes: many pairs lie close to the 90 % border in
// some cell, which is where an index over cell bands could lose a partner.
// copyPercent of the pictures are exact copies of their prototype.
void FillImages(TUseFileList& list, unsigned seed, unsigned copyPercent)
{
    std::mt19937 random(seed);
    // Cell means are drawn from 235000 to 1000000.
    std::uniform_int_distribution<std::int64_t> mean(235000, 1000000);
    std::vector<TDataImage> prototypes(4);
    for (TDataImage& prototype : prototypes) {
        prototype.CRC = 700000;
        for (auto& column : prototype.Cells)
            for (TDataImage::TCell& cell : column)
                cell = {mean(random), 850};
    }
    std::uniform_real_distribution<double> spread(0.88, 1.12);
    list.Clear();
    for (int i = 0; i < 150; ++i) {
        const std::int32_t index = list.AddFile("/p/", "p" + std::to_string(i) + ".png", kNoArchiveLink, 100 + i);
        auto image = std::make_unique<TDataImage>(prototypes[random() % prototypes.size()]);
        // With copyPercent 0 no random number is drawn here, so the random sequence differs
        // between the two kinds of case.
        const bool copy = copyPercent > 0 && random() % 100 < copyPercent;
        for (auto& column : image->Cells)
            for (TDataImage::TCell& cell : column)
                if (!copy)
                    cell.Mean = static_cast<std::int64_t>(static_cast<double>(cell.Mean) * (random() % 3 ? 1.0 : spread(random)));
        // Pictures 5, 42, 79 and 116 get CRC 0.
        if (i % 37 == 5)
            image->CRC = 0; // an undecodable picture takes no part
        // Pictures 7, 48, 89 and 130 get a zero mean in one cell.
        if (i % 41 == 7)
            image->Cells[2][2].Mean = 0; // an indexed cell
        list[index].SetImage(std::move(image));
    }
}

TEST_F(GroupingTest, ImageGroupsAreThoseOfComparingAllPairs)
{
    struct TCase {
        const char* Label;
        unsigned CopyPercent;
    };
    // Near makes no exact copies; ManyCopies makes about 70 % of the pictures copies of their
    // prototype.
    for (const TCase& c : {TCase{"Near", 0}, TCase{"ManyCopies", 70}}) {
        for (unsigned seed = 1; seed <= 10; ++seed) {
            FillImages(list_, seed, c.CopyPercent);
            Group(Methods({smImage}));

            std::vector<std::int32_t> expectedGroups;
            TIndexes expectedRows;
            NaivePairwise(list_, smImage, expectedGroups, expectedRows);
            ASSERT_EQ(Groups(smImage), expectedGroups) << c.Label << " seed " << seed;
            ASSERT_EQ(rows_.Rows(smImage), expectedRows) << c.Label << " seed " << seed;
            EXPECT_FALSE(rows_.Rows(smImage).empty()) << "the case should hold some groups";
        }
    }
}

} // namespace
} // namespace ts

namespace ts {
namespace {

// Preparing the keys of many records reports in between, so a front end can pause
// or stop a long grouping.
TEST(PairwiseMatcherTest, PreparingManyRecordsPulses)
{
    TSearchFilter filter;
    TSearchOptions options;
    TUseFileList list(filter, options);
    std::vector<std::int32_t> positions;
    for (int i = 0; i < 1000; ++i)
        positions.push_back(list.AddFile("/a/", "f" + std::to_string(i) + ".mp3", kNoArchiveLink, i));
    for (const int method : {smMusicTag, smProperty}) {
        int pulses = 0;
        // The matcher is built only for its callback; the result is discarded.
        MakePairwiseMatcher(list, method, positions, [&pulses] { ++pulses; });
        // 1000 / 256 is 3 in integer division: one pulse for each full 256 records, none for the
        // last 232.
        EXPECT_EQ(pulses, 1000 / 256) << "method " << method;
    }
}

} // namespace
} // namespace ts
