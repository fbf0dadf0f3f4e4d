/*
 * Checks the rules that mark records of a search result: keeping one file per group by a date or
 * size criterion and marking the rest, the filter of protected folders and extensions, and marking
 * or listing by folder and extension. A fixture turns short rows into records of a file list.
 * Member rows share one archive record that is created on first use. The fixture keeps the list
 * index of each row so that the marks can be read back, in row order, as a string of 'x' and '.'.
 * Parameterized cases drive MarkByCriterion, and a further test runs each case in every order of
 * its rows.
 */
#include "results/MarkerRules.h"

#include "engine/SearchMethods.h"
#include "engine/SearchOptions.h"
#include "engine/UsePropertyFile.h"
#include "filter/SearchFilter.h"
#include "shell/DateTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace ts {
namespace {

// One GiB; the size cases multiply it to get sizes that compare correctly only when they are kept
// at 64 bits.
constexpr std::int64_t kGiB = 1024LL * 1024 * 1024;

// One row of a result: a full path (a relative one is a member of an archive), its
// size and group, days of May for its creation and modification, and a state:
// '.' unmarked, 'x' marked, 'r' removed, 'm' archive member.
struct TRow {
    // An absolute path for a real file, or a path inside the shared archive when State is 'm'; Add
    // splits it into a folder and a name.
    const char* Path;
    // By default every row is one byte and in group 0, so a case lists only the fields it changes
    // and rows that give no Group form a single group.
    std::int64_t Size = 1;
    std::int32_t Group = 0;
    // A day of May 2024 passed to MakeDateTime; rows left at 1 tie on both dates.
    int Created = 1;
    int Modified = 1;
    char State = '.';
};

class MarkerListTest : public testing::Test {
protected:
    // Adds one record for the row and returns its list index. The first 'm' row creates an archive
    // record that all later members link to. That record is never put in rows_, so Marks and the
    // rows handed to the code under test see only the rows a case lists.
    std::int32_t Add(const TRow& row)
    {
        const std::string_view path = row.Path;
        const std::string_view name = FileNameOfPath(path);
        // The folder is everything before the name that FileNameOfPath returns, trailing separator
        // included; for a member it is the part inside the archive.
        const std::string_view folder = path.substr(0, path.size() - name.size());
        std::int32_t link = kNoArchiveLink;
        if (row.State == 'm') {
            if (archive_ == kNoArchiveLink) {
                archive_ = list_.AddFile("/arc/", "pack.zip", kNoArchiveLink, 100);
                // An archive record links to itself, while each member links to the archive's
                // index.
                list_[archive_].ArchiveLink = archive_;
            }
            link = archive_;
        }
        const std::int32_t index = list_.AddFile(folder, name, link, row.Size);
        TUseFileProperty& file = list_[index];
        // Only the smContent group is set, so the code under test must be asked about smContent to
        // see these rows grouped.
        file.Viewed.SetGroup(smContent, row.Group);
        file.Created = MakeDateTime(2024, 5, row.Created);
        file.Modified = MakeDateTime(2024, 5, row.Modified);
        // A member row ('m') is neither marked nor removed; it differs from a real row only by its
        // archive link.
        file.Marked = row.State == 'x';
        file.Removed = row.State == 'r';
        rows_.push_back(index);
        return index;
    }
    void AddAll(const std::vector<TRow>& rows)
    {
        for (const TRow& row : rows)
            Add(row);
    }
    // 'x' for each marked record of the rows, '.' for the others.
    std::string Marks() const
    {
        std::string marks;
        for (const std::int32_t index : rows_)
            marks += list_[index].Marked ? 'x' : '.';
        return marks;
    }

    TSearchFilter filter_;
    TSearchOptions options_;
    // Declared after filter_ and options_ because it is built from them, and members are
    // initialised in declaration order.
    TUseFileList list_{filter_, options_};
    // List indices of the rows in the order they were added. The archive record is absent, so a
    // row number and its list index can differ.
    std::vector<std::int32_t> rows_;
    // kNoArchiveLink until the first member row creates the archive record; it must be reset
    // whenever list_ is cleared.
    std::int32_t archive_ = kNoArchiveLink;
};

// --- the criterion

struct TCriterionCase {
    const char* Label;
    std::vector<TRow> Rows;
    TKeepRule Keep;
    // When true, rows that are already marked stay out of the choice and keep their mark; when
    // false they compete for the keeper like the others.
    bool SkipMarked;
    std::vector<const char*> ExcludedFolders;
    std::vector<const char*> ExcludedExtensions;
    // One character per row, in row order, compared with Marks().
    const char* Expected;
};

// Makes gtest print only the label of a failing case instead of dumping the struct.
void PrintTo(const TCriterionCase& c, std::ostream* out) { *out << c.Label; }

class MarkerCriterionTest : public MarkerListTest, public testing::WithParamInterface<TCriterionCase> {};

TEST_P(MarkerCriterionTest, MarksAllButTheKeeperOfEachGroup)
{
    const TCriterionCase& c = GetParam();
    AddAll(c.Rows);
    TCriterionSettings settings;
    settings.Keep = c.Keep;
    settings.SkipMarked = c.SkipMarked;
    for (const char* folder : c.ExcludedFolders)
        settings.Filter.AddFolder(folder);
    for (const char* extension : c.ExcludedExtensions)
        settings.Filter.AddExtension(extension);
    // The rows are passed in the order of rows_, and each run of equal groups in that order is a
    // group for the criterion, as GroupsAreRunsOfRows shows with ".xx..".
    TRecordRows rows(list_, rows_);
    MarkByCriterion(list_, smContent, rows, settings);
    EXPECT_EQ(Marks(), c.Expected);
}

// Creation and modification days run in opposite orders: kMay1 is the oldest created and the
// newest modified, kMay3 is the reverse, and kMay2 sits in the middle. Each rule keeps either the
// first or the second row, so OldestCreated gives ".xx" and OldestModified gives "x.x".
const TRow kMay1{"/a/one", 1, 0, 1, 3}, kMay3{"/a/three", 1, 0, 3, 1}, kMay2{"/a/two", 1, 0, 2, 2};

// Case names come from Label, so labels must stay unique and usable as test names. In
// ExcludedFolderUnmarks both /keep/ rows end unmarked, and /a/1 and /b/3 are marked, giving
// "x..x". With SkipMarked set, those two marked rows are left out instead, /a/1 is kept as the
// oldest and /b/3 is marked, giving ".xxx". In ExcludedExtensionProtectsFilesWithoutOne, ".tmp"
// also protects z.TMP and noext, so only y.txt is marked.
INSTANTIATE_TEST_SUITE_P(
    MarkerRules, MarkerCriterionTest,
    testing::Values(
        // Created 1, 3, 2 May; modified 3, 1, 2 May.
        TCriterionCase{"OldestCreatedKept", {kMay1, kMay3, kMay2}, TKeepRule::OldestCreated, true, {}, {}, ".xx"},
        TCriterionCase{"NewestCreatedKept", {kMay1, kMay3, kMay2}, TKeepRule::NewestCreated, true, {}, {}, "x.x"},
        TCriterionCase{"OldestModifiedKept", {kMay1, kMay3, kMay2}, TKeepRule::OldestModified, true, {}, {}, "x.x"},
        TCriterionCase{"NewestModifiedKept", {kMay1, kMay3, kMay2}, TKeepRule::NewestModified, true, {}, {}, ".xx"},
        TCriterionCase{"SmallestTieKeepsTheUpper",
                       {{"/a/1", 5}, {"/a/2", 3}, {"/a/3", 3}, {"/a/4", 9}}, TKeepRule::Smallest, true, {}, {}, "x.xx"},
        TCriterionCase{"LargestTieKeepsTheUpper",
                       {{"/a/1", 9}, {"/a/2", 3}, {"/a/3", 9}}, TKeepRule::Largest, true, {}, {}, ".xx"},
        TCriterionCase{"EqualDatesKeepTheFirst",
                       {{"/a/1"}, {"/a/2"}, {"/a/3"}}, TKeepRule::NewestCreated, true, {}, {}, ".xx"},
        // Cut to 32 bits, 4 GiB + 1 would be 1 byte and 5 GiB would be 1 GiB.
        TCriterionCase{"SmallestAbove4GiB",
                       {{"/a/1", 4 * kGiB + 1}, {"/a/2", 2}}, TKeepRule::Smallest, true, {}, {}, "x."},
        TCriterionCase{"LargestAbove4GiB",
                       {{"/a/1", 2 * kGiB}, {"/a/2", 5 * kGiB}}, TKeepRule::Largest, true, {}, {}, "x."},
        TCriterionCase{"GroupsAreRunsOfRows",
                       {{"/a/1", 1, 0, 1}, {"/a/2", 1, 0, 2}, {"/a/3", 1, 1, 5}, {"/a/4", 1, 1, 4}, {"/a/5", 1, 0, 9}},
                       TKeepRule::OldestCreated, true, {}, {}, ".xx.."},
        // Only one row left to consider: the group stays as it is.
        TCriterionCase{"OneUnmarkedRowWithSkipMarked",
                       {{"/a/1", 1, 0, 4, 1, 'x'}, {"/a/2", 1, 0, 3, 1, 'x'}, {"/a/3", 1, 0, 2}, {"/a/4", 1, 0, 1, 1, 'x'}},
                       TKeepRule::OldestCreated, true, {}, {}, "xx.x"},
        TCriterionCase{"MarkedRowsCountWithoutSkipMarked",
                       {{"/a/1", 1, 0, 4, 1, 'x'}, {"/a/2", 1, 0, 3, 1, 'x'}, {"/a/3", 1, 0, 2}, {"/a/4", 1, 0, 1, 1, 'x'}},
                       TKeepRule::OldestCreated, false, {}, {}, "xxx."},
        TCriterionCase{"SingleRowGroup", {{"/a/1", 1, 0, 1}}, TKeepRule::OldestCreated, false, {}, {}, "."},
        // A removed file is never the keeper and takes no mark.
        TCriterionCase{"RemovedSkipped",
                       {{"/a/1", 1, 0, 1, 1, 'r'}, {"/a/2", 1, 0, 3}, {"/a/3", 1, 0, 2}}, TKeepRule::OldestCreated, true,
                       {}, {}, ".x."},
        TCriterionCase{"RemovedLeaveOneRow",
                       {{"/a/1", 1, 0, 1, 1, 'r'}, {"/a/2", 1, 0, 3}}, TKeepRule::OldestCreated, true, {}, {}, ".."},
        // A member is never the keeper: the real files are chosen from as if it were not there.
        TCriterionCase{"ArchiveMemberNotKept",
                       {{"/a/1", 1, 0, 1}, {"/a/3", 1, 0, 2}, {"docs/m", 1, 0, 9, 1, 'm'}}, TKeepRule::OldestCreated,
                       true, {}, {}, ".x."},
        TCriterionCase{"ArchiveMemberFirstTieKeepsTheUpperRealRow",
                       {{"docs/m", 1, 0, 1, 1, 'm'}, {"/a/1", 1, 0, 2}, {"/a/2", 1, 0, 2}}, TKeepRule::OldestCreated,
                       true, {}, {}, "..x"},
        TCriterionCase{"OneRealFileBesideMembersStaysUnmarked",
                       {{"docs/m", 1, 0, 1, 1, 'm'}, {"/a/1", 1, 0, 5}, {"docs/n", 1, 0, 1, 1, 'm'}},
                       TKeepRule::OldestCreated, false, {}, {}, "..."},
        // The keeper is taken from the excluded folder; its other file there loses its mark.
        TCriterionCase{"ExcludedFolderUnmarks",
                       {{"/a/1", 1, 0, 1}, {"/keep/2", 1, 0, 3, 1, 'x'}, {"/keep/4", 1, 0, 4, 1, 'x'}, {"/b/3", 1, 0, 2}},
                       TKeepRule::OldestCreated, false, {"/keep/"}, {}, "x..x"},
        TCriterionCase{"ExcludedFolderMarkedRowsSkipped",
                       {{"/a/1", 1, 0, 1}, {"/keep/2", 1, 0, 3, 1, 'x'}, {"/keep/4", 1, 0, 4, 1, 'x'}, {"/b/3", 1, 0, 2}},
                       TKeepRule::OldestCreated, true, {"/keep/"}, {}, ".xxx"},
        // Folders compare exactly: neither a folder ending the same way nor another case is excluded.
        TCriterionCase{"ExcludedFolderExact",
                       {{"/x/home/a/f", 1, 0, 1}, {"/home/A/f", 1, 0, 2}, {"/home/a/f", 1, 0, 3}},
                       TKeepRule::OldestCreated, true, {"/home/a"}, {}, "xx."},
        TCriterionCase{"ExcludedExtensionProtectsFilesWithoutOne",
                       {{"/a/x.tmp", 1, 0, 1}, {"/a/noext", 1, 0, 2}, {"/a/y.txt", 1, 0, 3}, {"/a/z.TMP", 1, 0, 4}},
                       TKeepRule::OldestCreated, true, {}, {".tmp"}, "..x."},
        // A protected keeper is not replaced by older files the filter allows to mark.
        TCriterionCase{"ProtectedFileStaysTheKeeper",
                       {{"/a/x.tmp", 1, 0, 5}, {"/a/y.txt", 1, 0, 3}, {"/a/w.txt", 1, 0, 2}},
                       TKeepRule::OldestCreated, true, {}, {".TMP"}, ".xx"}),
    [](const testing::TestParamInfo<TCriterionCase>& info) { return std::string(info.param.Label); });

// The keeper is the real file the criterion picks, in every order of the rows.
TEST_F(MarkerListTest, KeeperDoesNotDependOnTheRowOrder)
{
    struct TCase {
        const char* Label;
        std::vector<TRow> Rows;
        TKeepRule Keep;
        std::vector<const char*> ExcludedFolders;
        // Paths expected to end up marked, held as a set so that the check ignores where each path
        // landed in the order.
        std::set<std::string> Marked;
    };
    // Days of May: created, modified.
    const std::vector<TCase> cases = {
        {"newest modified", {{"/a/old", 1, 0, 1, 3}, {"/a/new", 1, 0, 1, 9}, {"/a/mid", 1, 0, 1, 5}},
         TKeepRule::NewestModified, {}, {"/a/old", "/a/mid"}},
        {"newest modified, an older member",
         {{"/a/old", 1, 0, 1, 3}, {"/a/new", 1, 0, 1, 9}, {"docs/m", 1, 0, 1, 1, 'm'}}, TKeepRule::NewestModified,
         {}, {"/a/old"}},
        {"newest modified, a newer member",
         {{"/a/old", 1, 0, 1, 3}, {"/a/new", 1, 0, 1, 9}, {"docs/m", 1, 0, 1, 20, 'm'}}, TKeepRule::NewestModified,
         {}, {"/a/old"}},
        {"oldest created, members on both sides",
         {{"docs/m", 1, 0, 1, 1, 'm'}, {"/a/b", 1, 0, 4}, {"/a/c", 1, 0, 3}, {"docs/n", 1, 0, 9, 1, 'm'}},
         TKeepRule::OldestCreated, {}, {"/a/b"}},
        {"smallest, a smaller member", {{"/a/big", 9}, {"/a/mid", 5}, {"docs/tiny", 1, 0, 1, 1, 'm'}},
         TKeepRule::Smallest, {}, {"/a/big"}},
        {"one real file and members", {{"/a/x", 1, 0, 5}, {"docs/m", 1, 0, 1, 1, 'm'}, {"docs/n", 1, 0, 2, 1, 'm'}},
         TKeepRule::OldestCreated, {}, {}},
        {"protected folder over the criterion",
         {{"/keep/a", 1, 0, 5}, {"/b/c", 1, 0, 1}, {"docs/m", 1, 0, 1, 1, 'm'}, {"/b/d", 1, 0, 3}},
         TKeepRule::OldestCreated, {"/keep/"}, {"/b/c", "/b/d"}},
        {"every real file protected", {{"/keep/a", 1, 0, 5}, {"/keep/b", 1, 0, 1}, {"docs/m", 1, 0, 1, 1, 'm'}},
         TKeepRule::OldestCreated, {"/keep/"}, {}},
    };
    // order starts sorted, so the do-while with next_permutation visits every arrangement once
    // before it returns false; four rows give 24 runs.
    for (const TCase& c : cases) {
        std::vector<std::size_t> order(c.Rows.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        do {
            // archive_ must be reset along with the list, or the next member row would link to an
            // index in the cleared list instead of creating a new archive record.
            list_.Clear();
            rows_.clear();
            archive_ = kNoArchiveLink;
            // paths[row] is the path added as that row, so marks found through rows_ can be named
            // by path.
            std::vector<std::string> paths;
            for (const std::size_t k : order) {
                Add(c.Rows[k]);
                paths.emplace_back(c.Rows[k].Path);
            }
            TCriterionSettings settings;
            settings.Keep = c.Keep;
            // No row starts marked, so false simply keeps every row in the choice.
            settings.SkipMarked = false;
            for (const char* folder : c.ExcludedFolders)
                settings.Filter.AddFolder(folder);
            TRecordRows rows(list_, rows_);
            MarkByCriterion(list_, smContent, rows, settings);
            std::set<std::string> marked;
            for (std::size_t row = 0; row < rows_.size(); ++row)
                if (list_[rows_[row]].Marked)
                    marked.insert(paths[row]);
            // The order of the failing run goes into the message, because the label alone does not
            // say which permutation failed.
            std::string shownOrder;
            for (const std::string& path : paths)
                shownOrder += path + " ";
            EXPECT_EQ(marked, c.Marked) << c.Label << ", rows " << shownOrder;
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

// --- the filter

TEST(MarkerFilterTest, FoldersExactExtensionsWithoutCase)
{
    TMarkerFilter filter;
    EXPECT_TRUE(filter.IsEmpty());
    // An empty filter allows any name in any folder, including a name without an extension.
    EXPECT_TRUE(filter.Allows("x", "/a/"));
    filter.AddFolder("/home/a/");
    filter.AddFolder("/music");
    filter.AddFolder("/");
    EXPECT_FALSE(filter.IsEmpty());

    struct TCase {
        const char* Folder;
        bool Expected;
    };
    // A folder matches with or without its trailing separator but otherwise only exactly. Case
    // matters, and a parent, a subfolder, a longer path with the same ending and an empty string
    // all fail, even though the root itself is excluded.
    for (const TCase& c : std::vector<TCase>{{"/home/a/", true}, {"/home/a", true}, {"/music/", true},
                                             {"/", true}, {"/home/A/", false}, {"/x/home/a/", false},
                                             {"/home/", false}, {"/home/a/b/", false}, {"/home/a /", false}, {"", false}})
        EXPECT_EQ(filter.HasFolder(c.Folder), c.Expected) << c.Folder;

    // Clear empties the folders as well as the extensions.
    filter.Clear();
    EXPECT_TRUE(filter.IsEmpty());
    // Extensions match without regard to case, non-ASCII letters included, but the leading dot is
    // required. "(none)", the text ExtensionText gives a name with no extension, matches in the
    // same way.
    filter.AddExtension(".Jpg");
    filter.AddExtension(".тхт");
    filter.AddExtension("(none)");
    struct TExtensionCase {
        const char* Extension;
        bool Expected;
    };
    for (const TExtensionCase& c : std::vector<TExtensionCase>{{".JPG", true}, {".jpg", true}, {".ТХТ", true},
                                                               {"(NONE)", true}, {".jpeg", false}, {"jpg", false}, {"", false}})
        EXPECT_EQ(filter.HasExtension(c.Extension), c.Expected) << c.Extension;
}

TEST(MarkerFilterTest, AllowsRefusesExcludedFoldersExtensionsAndFilesWithoutOne)
{
    struct TCase {
        const char* Label;
        std::vector<const char*> Folders;
        std::vector<const char*> Extensions;
        const char* Name;
        const char* Folder;
        bool Expected;
    };
    // The extension is the one ExtensionText finds, so x.tmp.txt counts as .txt. Once any
    // extension is excluded, a name without an extension is refused; excluding only folders never
    // refuses it.
    const std::vector<TCase> cases = {
        {"empty filter", {}, {}, "noext", "/a/", true},
        {"excluded folder", {"/a/"}, {}, "x.txt", "/a/", false},
        {"other folder", {"/a/"}, {}, "x.txt", "/a/b/", true},
        {"folder only: no extension allowed", {"/a/"}, {}, "noext", "/b/", true},
        {"excluded extension", {}, {".tmp"}, "x.TMP", "/b/", false},
        {"other extension", {}, {".tmp"}, "x.tmp.txt", "/b/", true},
        {"no extension refused", {}, {".tmp"}, "noext", "/b/", false},
        {"no extension refused with folders", {"/a/"}, {".tmp"}, "noext", "/b/", false},
        {"a leading dot starts no extension", {}, {".bashrc"}, ".bashrc", "/b/", false},
        {"a dot file's extension", {}, {".tmp"}, ".cache.old", "/b/", true},
    };
    for (const TCase& c : cases) {
        TMarkerFilter filter;
        for (const char* folder : c.Folders)
            filter.AddFolder(folder);
        for (const char* extension : c.Extensions)
            filter.AddExtension(extension);
        EXPECT_EQ(filter.Allows(c.Name, c.Folder), c.Expected) << c.Label;
    }
}

TEST(MarkerFilterTest, ExtensionTextTakesTheLastDotTrimmed)
{
    // Trailing spaces are trimmed before the last dot is searched for. A dot with nothing after it
    // gives ".", and an empty name or one whose only dot is its first character gives "(none)".
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"a.JPG", ".JPG"}, {"archive.tar.gz", ".gz"}, {"noext", "(none)"}, {"a.txt ", ".txt"},
        {"a.", "."}, {".bashrc", "(none)"}, {".config.old", ".old"}, {"a. ", "."}, {"", "(none)"}};
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(ExtensionText(name), expected) << name;
}

// --- folders and extensions

TEST_F(MarkerListTest, RecordRowsLeaveMembersAndRemovedFilesUnmarked)
{
    // The member row creates the archive record, so the list holds four records for these three
    // rows.
    AddAll({{"/a/1"}, {"docs/m", 1, 0, 1, 1, 'm'}, {"/a/2", 1, 0, 1, 1, 'r'}});
    TRecordRows rows(list_, rows_);
    ASSERT_EQ(rows.Count(), 3);
    for (int row = 0; row < rows.Count(); ++row)
        rows.SetRowMark(row, true);
    EXPECT_EQ(Marks(), "x..");
    EXPECT_TRUE(rows.RowMarked(0));
    EXPECT_FALSE(rows.RowMarked(1));
    // FileIndex returns the record index in list_, not the row number; for the member row they
    // differ because of the archive record added before it.
    EXPECT_EQ(rows.FileIndex(1), rows_[1]);
}

TEST_F(MarkerListTest, MarkByFoldersMatchesOnlyTheRowsOwnFolder)
{
    // Rows 2 and 3 start marked to show that rows outside the given folders are left as they are,
    // not cleared.
    AddAll({{"/a/1"}, {"/a/b/2", 1, 0, 1, 1, 'x'}, {"/c/3", 1, 0, 1, 1, 'x'}, {"/A/4"}, {"/a/5"}});
    TRecordRows rows(list_, rows_);
    // Only a row whose own folder equals an entry changes: /a/b/2 is beneath /a/ and /A/4 differs
    // in case, so rows 1 and 5 become marked.
    MarkByFolders(list_, rows, {"/a/"}, true);
    EXPECT_EQ(Marks(), "xxx.x");
    // With false the same match removes marks: rows 1, 3 and 5 lose theirs, and /a/b/2 keeps the
    // mark it started with.
    MarkByFolders(list_, rows, {"/a/", "/c/"}, false);
    EXPECT_EQ(Marks(), ".x...");
}

TEST_F(MarkerListTest, MarkByExtensionsTakesEverySpellingOfAnEntry)
{
    AddAll({{"/a/a.JPG"}, {"/a/b.jpg"}, {"/a/c.txt", 1, 0, 1, 1, 'x'}, {"/a/noext"}, {"/a/d.jpeg"}});
    TRecordRows rows(list_, rows_);
    // .JPG takes both a.JPG and b.jpg, and (none) takes noext; c.txt keeps the mark it had, and
    // d.jpeg has another extension.
    MarkByExtensions(list_, rows, {".JPG", "(none)"}, true);
    EXPECT_EQ(Marks(), "xxxx.");
    // Unmarking also ignores case, clearing a, b and c and leaving noext marked.
    MarkByExtensions(list_, rows, {".TXT", ".jpg"}, false);
    EXPECT_EQ(Marks(), "...x.");
}

TEST_F(MarkerListTest, ListsLeaveMembersAndRemovedFilesOut)
{
    AddAll({{"/music/music/a.JPG"}, {"/b.jpg"}, {"/home/a/c.txt"}, {"/home/a/b/noext"}, {"/home/A/e.Txt"},
            {"docs/x.zip", 1, 0, 1, 1, 'm'}, {"/gone/y.gif", 1, 0, 1, 1, 'r'}, {"/music/music/f.jpg"}});
    // The member x.zip and the removed /gone/y.gif are left out, so neither .zip, .gif nor /gone
    // appears. Folders come back without their trailing separator and sorted bytewise, which is
    // why "/home/A" comes first.
    TRecordRows rows(list_, rows_);
    // "/" and "/home/a" lie inside the folders that follow them.
    EXPECT_EQ(MarkerFolders(list_, rows), (std::vector<std::string>{"/home/A", "/home/a/b", "/music/music"}));
    // Sorted without regard to case; the first spelling met stays.
    EXPECT_EQ(MarkerExtensions(list_, rows), (std::vector<std::string>{"(none)", ".JPG", ".txt"}));
}

} // namespace
} // namespace ts
