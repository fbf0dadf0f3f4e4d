/*
 * Checks the content search on files in a temporary tree: the checksum pair (a Code and an MD5)
 * computed piece by piece, the stages that group identical files, the checksums completed for
 * saving and opening a result file, and how stops, vanished, changed and unreadable files are
 * handled. ContentSearchTest runs either the whole search through RunFileSearch or its steps one
 * by one through SearchInSteps, which lets a test change the tree between the collection and the
 * reading. RandomContent gives the same bytes for the same size and seed, which is how tests make
 * identical files. Skipped paths carry an errno or one of the program's own reason codes, and the
 * last test checks how each code is worded.
 */
#include "engine/Checksums.h"
#include "engine/FileReading.h"
#include "engine/GroupRows.h"
#include "engine/Grouping.h"
#include "engine/Progress.h"
#include "engine/SearchOptions.h"
#include "engine/SearchSequence.h"
#include "engine/UsePropertyFile.h"
#include "filter/SearchFilter.h"
#include "shell/Diverse.h"
#include "fixtures/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace ts {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

// One Update over the whole string followed by Finish; other tests compare piecewise or search
// results against this.
TContentChecksums ChecksumsOf(const std::string& content)
{
    TChecksumPair pair;
    pair.Update(content.data(), content.size());
    return pair.Finish();
}

// The empty input gives a Code of -1, which fits a Code that is the bitwise complement of the CRC
// of no bytes, and an upper-case hex MD5.
TEST(ChecksumsTest, CodeIsTheComplementedCrcAndMd5IsUpperCaseHex)
{
    struct TCase {
        std::string Content;
        std::int32_t Code;
        const char* Md5;
    };
    const std::vector<TCase> cases = {
        {"", -1, "D41D8CD98F00B204E9800998ECF8427E"},
        {"123456789", 873187033, "25F9E794323B453885F5181F1B624D0B"},
        {"a", 390611388, "0CC175B9C0F1B6A831C399E269772661"},
        {"The quick brown fox jumps over the lazy dog", -1095738170, "9E107D9D372BB6826BD81D3542A419D6"},
    };
    for (const TCase& c : cases) {
        const TContentChecksums sums = ChecksumsOf(c.Content);
        EXPECT_EQ(sums.Code, c.Code) << c.Content;
        EXPECT_EQ(sums.MD5.Text(), c.Md5) << c.Content;
    }
    // EmptyContentChecksums must equal what hashing no bytes at all gives.
    const TContentChecksums empty = EmptyContentChecksums();
    EXPECT_EQ(empty.Code, -1);
    EXPECT_EQ(empty.MD5.Text(), "D41D8CD98F00B204E9800998ECF8427E");
}

TEST(ChecksumsTest, PiecewiseUpdatesGiveTheSameResult)
{
    std::string content(100000, '\0');
    std::mt19937 random(7);
    for (char& c : content)
        c = static_cast<char>(random());
    TChecksumPair pair;
    // Pieces of 1 to 5000 bytes taken from the same seeded generator, with the last one clipped to
    // what is left, so every run splits the content the same way and no byte is skipped.
    for (std::size_t done = 0; done < content.size();) {
        const std::size_t piece = std::min<std::size_t>(content.size() - done, 1 + random() % 5000);
        pair.Update(content.data() + done, piece);
        done += piece;
    }
    const TContentChecksums piecewise = pair.Finish();
    const TContentChecksums whole = ChecksumsOf(content);
    EXPECT_EQ(piecewise.Code, whole.Code);
    EXPECT_EQ(piecewise.MD5, whole.MD5);
}

// The search's stand-in groups like an MD5 but is never taken for one.
TEST(ChecksumsTest, StandInIsNoMd5)
{
    // A digest from StandIn compares by both of its numbers: (1, 2) equals (1, 2) and differs from
    // (2, 1). It is not empty, yet its Text is empty.
    const TMd5Digest standIn = TMd5Digest::StandIn(1, 2);
    EXPECT_TRUE(standIn.IsStandIn());
    EXPECT_FALSE(standIn.Empty());
    EXPECT_EQ(standIn.Text(), "");
    EXPECT_EQ(standIn, TMd5Digest::StandIn(1, 2));
    EXPECT_NE(standIn, TMd5Digest::StandIn(2, 1));
    // A real digest built from the bytes 1 and 2 at offsets 0 and 8 must still differ from
    // StandIn(1, 2), in both comparison and KeyText, so the kind of digest is part of its
    // identity.
    std::array<std::uint8_t, 16> sameBytes{};
    sameBytes[0] = 1;
    sameBytes[8] = 2;
    const TMd5Digest md5(sameBytes);
    EXPECT_NE(standIn, md5);
    EXPECT_NE(standIn.KeyText(), md5.KeyText());
    // For a real digest the key is its hex text.
    EXPECT_EQ(md5.KeyText(), md5.Text());
    EXPECT_EQ(TMd5Digest().KeyText(), "");
}

std::string RandomContent(std::size_t size, unsigned seed)
{
    std::string content(size, '\0');
    std::mt19937 random(seed);
    for (char& c : content)
        c = static_cast<char>(random());
    return content;
}

class ContentSearchTest : public testing::Test {
protected:
    void Request(const std::vector<int>& methods)
    {
        TMethodSet set;
        for (const int method : methods)
            set.Include(method);
        // Always the whole tree root with no exclusions; only the methods vary.
        list_.SetRequest(set, {tree_.Root()}, false, "", {});
    }

    bool Search(const std::vector<int>& methods)
    {
        Request(methods);
        // The result of RunFileSearch is returned, and the tests expect true for a completed
        // search.
        return RunFileSearch(list_, nullptr, rows_, progress_);
    }

    // The steps of RunFileSearch one by one, with a pause after the collection.
    template <typename Between>
    void SearchInSteps(const std::vector<int>& methods, Between between)
    {
        // SetRequest must come before the collection, and the size marking runs before between(),
        // so a change made there is made to files already collected with their old sizes.
        Request(methods);
        list_.Collect(nullptr, progress_);
        list_.MarkUniqueSizes();
        between();
        // Reading runs after the change, so it meets the changed or missing file.
        list_.ReadProperties(progress_);
        list_.MarkUniqueDigests();
        // Groups are reset before they are built, as RunFileSearch is expected to do.
        list_.ResetGroups(-1);
        BuildGroups(list_, list_.Request.WhatFind, rows_, progress_);
    }

    const TUseFileProperty& Record(const std::string& relative)
    {
        const std::int32_t index = list_.IndexOfPath(tree_.Path(relative));
        EXPECT_NE(index, -1) << relative;
        return list_[index];
    }
    std::int32_t Group(const std::string& relative, int method = smContent)
    {
        // GroupOf gives -1 for a file in no group of that method.
        return Record(relative).Viewed.GroupOf(method);
    }

    test::TempTree tree_;
    TSearchFilter filter_;
    TSearchOptions options_;
    TUseFileList list_{filter_, options_};
    // Kept across searches in one test, so each search must rebuild the rows it reports.
    TGroupRows rows_;
    TNullProgress progress_;
};

TEST_F(ContentSearchTest, IdenticalFilesGetTheirChecksumsAndOneGroup)
{
    const std::string content = RandomContent(10000, 1);
    tree_.File("a.bin", content);
    tree_.File("sub/b.bin", content);
    tree_.File("known.txt", "123456789");
    tree_.File("sub/known copy.txt", "123456789");
    // A size no other file has.
    tree_.SizedFile("unique.bin", 777, 2);
    EXPECT_TRUE(Search({smContent}));
    // The search compares whole-file hashes; Code and MD5 follow when they are needed.
    for (const char* name : {"a.bin", "sub/b.bin", "known.txt"}) {
        // After the search, grouped files carry a digest from StandIn with empty text, not the
        // real MD5.
        EXPECT_TRUE(Record(name).Item.MD5.IsStandIn()) << name;
        EXPECT_EQ(Record(name).Item.MD5.Text(), "") << name;
    }
    // Fills in the real Code and MD5 for the grouped files.
    list_.CompleteChecksums(progress_);

    const TContentChecksums expected = ChecksumsOf(content);
    for (const char* name : {"a.bin", "sub/b.bin"}) {
        EXPECT_EQ(Record(name).Item.Code, expected.Code) << name;
        EXPECT_EQ(Record(name).Item.MD5, expected.MD5) << name;
        EXPECT_TRUE(Record(name).WhatRead_Code) << name;
    }
    for (const char* name : {"known.txt", "sub/known copy.txt"}) {
        EXPECT_EQ(Record(name).Item.Code, 873187033) << name;
        EXPECT_EQ(Record(name).Item.MD5.Text(), "25F9E794323B453885F5181F1B624D0B") << name;
    }
    EXPECT_NE(Group("a.bin"), -1);
    EXPECT_EQ(Group("a.bin"), Group("sub/b.bin"));
    EXPECT_NE(Group("known.txt"), -1);
    EXPECT_EQ(Group("known.txt"), Group("sub/known copy.txt"));
    EXPECT_NE(Group("a.bin"), Group("known.txt"));

    // A file whose size no other file has is never read.
    EXPECT_FALSE(Record("unique.bin").WhatRead_Code);
    // An unread file keeps a Code of 0 and an empty MD5, unlike a read empty file, whose Code is
    // -1.
    EXPECT_EQ(Record("unique.bin").Item.Code, 0);
    EXPECT_TRUE(Record("unique.bin").Item.MD5.Empty());
    EXPECT_EQ(Group("unique.bin"), -1);
    // Four rows: two groups of two files each.
    EXPECT_EQ(rows_.Rows(smContent).size(), 4u);
}

// Whole-file hashes group the search; the saved file must carry the real checksums
// of every grouped file, and opening it must give the same groups.
TEST_F(ContentSearchTest, SavedResultCarriesTheChecksumsOfEveryGroupedFile)
{
    // Sets of one size with other content, small files read in one go and large ones
    // read in stages, a set of three, and a set whose first file goes before saving.
    const std::map<std::string, std::string> files = {
        {"s1", RandomContent(3000, 1)},         {"sub/s1", RandomContent(3000, 1)},
        {"s2", RandomContent(3000, 2)},         {"sub/s2", RandomContent(3000, 2)},
        {"t/s2", RandomContent(3000, 2)},       {"s3", RandomContent(3000, 3)},
        {"l1", RandomContent(200000, 4)},       {"sub/l1", RandomContent(200000, 4)},
        {"l2", RandomContent(200000, 5)},       {"sub/l2", RandomContent(200000, 5)},
        {"w/v", RandomContent(70000, 6)},       {"v", RandomContent(70000, 6)},
        {"sub/v", RandomContent(70000, 6)},
    };
    // Thirteen files: "s3" has the size of the s1 and s2 sets but its own content; s1, s2, l1, l2
    // and v form five sets, and s2 and v have three files each.
    for (const auto& [name, content] : files)
        tree_.File(name, content);
    EXPECT_TRUE(Search({smContent}));
    std::map<std::int32_t, std::set<std::string>> searched;
    for (const auto& [name, content] : files)
        if (name != "s3")
            searched[Group(name)].insert(name);
    // "s3" is read, since its size is shared, but it matches no file.
    EXPECT_EQ(Group("s3"), -1);
    EXPECT_EQ(searched.size(), 5u);
    EXPECT_FALSE(searched.contains(-1));

    // The first of its set in list order is the one read for the set's checksums.
    std::string gone = "v";
    // Picks whichever file of the v set comes first in list order, so that the removed file is the
    // one the save would read.
    for (const char* name : {"w/v", "sub/v"})
        if (list_.IndexOfPath(tree_.Path(name)) < list_.IndexOfPath(tree_.Path(gone)))
            gone = name;
    // The set keeps two files, so the save must take the set's checksums from another of its
    // files.
    fs::remove(tree_.Path(gone));
    const std::string saved = tree_.Path("result.qbr");
    list_.SaveToFile(saved, progress_);

    TUseFileList loaded(filter_, options_);
    TGroupRows rows;
    EXPECT_TRUE(OpenResultFile(loaded, saved, rows, progress_));
    std::map<std::int32_t, std::set<std::string>> opened;
    for (const auto& [name, content] : files) {
        const std::int32_t index = loaded.IndexOfPath(tree_.Path(name));
        ASSERT_NE(index, -1) << name;
        const TUseFileProperty& record = loaded[index];
        // The removed file and the unmatched "s3" have no checksums in the opened result.
        if (name == "s3" || name == gone) {
            EXPECT_FALSE(record.WhatRead_Code) << name;
            continue;
        }
        const TContentChecksums expected = ChecksumsOf(content);
        EXPECT_EQ(record.Item.Code, expected.Code) << name;
        EXPECT_EQ(record.Item.MD5.Text(), expected.MD5.Text()) << name;
        opened[record.Viewed.GroupOf(smContent)].insert(name);
    }
    // The removed file leaves its set, and then the sets of names before saving and after opening
    // must match.
    searched[Group(gone)].erase(gone);
    // Group numbers may change between the search and the opened file, so the groups are compared
    // as sets of names.
    std::set<std::set<std::string>> before, after;
    for (const auto& [group, names] : searched)
        before.insert(names);
    for (const auto& [group, names] : opened)
        after.insert(names);
    EXPECT_EQ(after, before);
}

struct TDifferenceCase {
    const char* Label;
    std::size_t Size;
    std::size_t Position; // of the differing byte
};

void PrintTo(const TDifferenceCase& c, std::ostream* os)
{
    *os << c.Label;
}

class ContentDifferenceTest : public ContentSearchTest, public testing::WithParamInterface<TDifferenceCase> {};

TEST_P(ContentDifferenceTest, OneDifferingByteKeepsAFileOutOfTheGroup)
{
    const TDifferenceCase& c = GetParam();
    const std::string content = RandomContent(c.Size, 3);
    std::string changed = content;
    // Flips the lowest bit of one byte, the smallest change there is.
    changed[c.Position] = static_cast<char>(changed[c.Position] ^ 0x01);
    tree_.File("original", content);
    tree_.File("copy", content);
    tree_.File("changed", changed);
    // Also flips the top bit of the last byte, so this file differs from "changed" as well as from
    // the original, even when Position is the last byte.
    tree_.File("alone/changed too", changed.substr(0, c.Size - 1) + static_cast<char>(changed.back() ^ 0x80));
    Search({smContent});

    EXPECT_NE(Group("original"), -1);
    EXPECT_EQ(Group("original"), Group("copy"));
    EXPECT_EQ(Group("changed"), -1);
    EXPECT_EQ(Group("alone/changed too"), -1);
    // Set aside by a hash stage: no checksums needed.
    EXPECT_FALSE(Record("changed").WhatRead_Code);
    EXPECT_FALSE(Record("alone/changed too").WhatRead_Code);
    EXPECT_FALSE(Record("changed").Item.ReadError);
    // Two rows: only the original and its copy.
    EXPECT_EQ(rows_.Rows(smContent).size(), 2u);
}

// The differing byte is tried at the start, the middle and the end of files of several sizes, up
// to 1.5 MiB.
INSTANTIATE_TEST_SUITE_P(
    Positions, ContentDifferenceTest,
    testing::Values(TDifferenceCase{"SmallFirst", 100, 0}, TDifferenceCase{"SmallLast", 100, 99},
                    TDifferenceCase{"BlockFirst", 4096, 0}, TDifferenceCase{"BlockLast", 4096, 4095},
                    TDifferenceCase{"MediumFirst", 10000, 0}, TDifferenceCase{"MediumMiddle", 10000, 5000},
                    TDifferenceCase{"MediumLast", 10000, 9999}, TDifferenceCase{"LargeFirst", 1536 * 1024, 0},
                    TDifferenceCase{"LargeMiddle", 1536 * 1024, 768 * 1024},
                    TDifferenceCase{"LargeLast", 1536 * 1024, 1536 * 1024 - 1}),
    [](const testing::TestParamInfo<TDifferenceCase>& info) { return std::string(info.param.Label); });

TEST_F(ContentSearchTest, EmptyFilesFormOnlyTheEmptyGroup)
{
    tree_.File("e1", "");
    tree_.File("sub/e2", "");
    tree_.File("x", "x");
    tree_.File("y", "x");
    // With the empty method on, empty files are grouped under that method only, never under
    // content.
    Search({smContent, smEmpty});
    EXPECT_EQ(Group("e1"), -1);
    EXPECT_EQ(Group("sub/e2"), -1);
    EXPECT_EQ(Record("e1").Item.Code, -1);
    EXPECT_EQ(Record("e1").Item.MD5.Text(), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_NE(Group("x"), -1);
    EXPECT_EQ(Group("e1", smEmpty), 0);
    EXPECT_EQ(Group("sub/e2", smEmpty), 0);
    EXPECT_EQ(Group("x", smEmpty), -1);
    // The rows list the list indices in list order; "e1" in the root comes before "sub/e2".
    EXPECT_EQ(rows_.Rows(smEmpty),
              (std::vector<std::int32_t>{list_.IndexOfPath(tree_.Path("e1")), list_.IndexOfPath(tree_.Path("sub/e2"))}));

    // The same rows_ object, now without the empty method: its empty rows must be cleared.
    Search({smContent});
    EXPECT_EQ(Group("e1"), -1);
    EXPECT_EQ(Group("sub/e2"), -1);
    EXPECT_TRUE(rows_.Rows(smEmpty).empty());
}

TEST_F(ContentSearchTest, FileDeletedBeforeReadingHasAReadError)
{
    const std::string content = RandomContent(5000, 4);
    tree_.File("kept", content);
    tree_.File("deleted", content);
    // The file is removed after collection, so it is in the list but cannot be opened.
    SearchInSteps({smContent}, [&] { fs::remove(tree_.Path("deleted")); });
    const TUseFileProperty& deleted = Record("deleted");
    EXPECT_TRUE(deleted.Item.ReadError);
    // A file that fails to read gets a Code of -1, not the 0 of a file that was never read.
    EXPECT_EQ(deleted.Item.Code, -1);
    EXPECT_FALSE(deleted.WhatRead_Code);
    EXPECT_EQ(Group("deleted"), -1);
    // Its only partner failed, so "kept" is left with no group.
    EXPECT_EQ(Group("kept"), -1);
    EXPECT_FALSE(Record("kept").Item.ReadError);
}

TEST_F(ContentSearchTest, FileWhoseSizeChangedBeforeReadingIsNotGrouped)
{
    struct TCase {
        const char* Label;
        std::size_t Size;
        std::string Replacement; // appended or written in place of the content
        bool Append;
    };
    // 65536 bytes is exactly the 64 KiB up to which a file is read whole; the other sizes fall
    // below or above it, and one case empties the file.
    const std::vector<TCase> cases = {
        {"SmallGrew", 100, "more", true},
        {"GrewAtTheOneReadLimit", 65536, "more", true},
        {"LargeGrew", 300000, "more", true},
        {"ShrunkAboveTheOneReadLimit", 70000, "short", false},
        {"Shrunk", 10000, "short", false},
        {"Emptied", 10000, "", false},
    };
    for (const TCase& c : cases) {
        const std::string content = RandomContent(c.Size, 5);
        // Each case writes all three files again, so no case inherits the change made by the one
        // before.
        tree_.File("a", content);
        tree_.File("b", content);
        tree_.File("c", content);
        // "b" changes after the size marking; "a" and "c" still match and stay grouped.
        SearchInSteps({smContent}, [&] {
            std::ofstream out(tree_.Path("b"), std::ios::binary | (c.Append ? std::ios::app : std::ios::trunc));
            out << c.Replacement;
        });
        EXPECT_EQ(Group("b"), -1) << c.Label;
        EXPECT_NE(Group("a"), -1) << c.Label;
        EXPECT_EQ(Group("a"), Group("c")) << c.Label;
    }
}

// Stops the work at the first tick of the given step.
class TStoppingProgress final : public TProgress {
public:
    TStoppingProgress(int step, bool halt) : step_(step), halt_(halt) {}
    // Remembers the step last set, so Tick can tell which step is running.
    void SetStep(int textId) override { current_ = textId; }
    void Tick(const std::string&) override
    {
        // Ticks of other steps pass, so the work stops only in the chosen step.
        if (current_ != step_)
            return;
        if (halt_)
            throw EMyHalt();
        throw EMyStop();
    }

private:
    int step_;
    bool halt_;
    int current_ = 0;
};

TEST_F(ContentSearchTest, StoppedSearchLeavesAnEmptyList)
{
    const std::string content = RandomContent(100000, 8);
    tree_.File("a", content);
    tree_.File("b", content);
    struct TCase {
        int Step; // 2042 collecting, 2043 reading, 2044 grouping
        bool Halt;
    };
    // Stops once in each of the three steps, and halts once while reading.
    for (const TCase& c : {TCase{2042, false}, TCase{2043, false}, TCase{2044, false}, TCase{2043, true}}) {
        Request({smContent});
        // A row is added before each run, so the check below shows that the stopped run cleared
        // the rows.
        rows_.AddRow(smContent, 0);
        TStoppingProgress stopping(c.Step, c.Halt);
        if (c.Halt)
            EXPECT_THROW(RunFileSearch(list_, nullptr, rows_, stopping), EMyHalt) << c.Step;
        else
            EXPECT_THROW(RunFileSearch(list_, nullptr, rows_, stopping), EMyStop) << c.Step;
        // A stopped search leaves neither files nor rows behind.
        EXPECT_EQ(list_.Count(), 0) << c.Step;
        EXPECT_TRUE(rows_.Rows(smContent).empty()) << c.Step;
    }
    // The same search runs to its end afterwards.
    EXPECT_TRUE(Search({smContent}));
    // Both files, now grouped.
    EXPECT_EQ(rows_.Rows(smContent).size(), 2u);
}

// A save stopped while the checksums are read writes nothing, and no file of a set
// whose read was stopped counts as unreadable; the next save completes them.
TEST_F(ContentSearchTest, StoppedSaveWritesNothingAndMarksNoReadError)
{
    const std::string content = RandomContent(100000, 9);
    tree_.File("a", content);
    tree_.File("b", content);
    EXPECT_TRUE(Search({smContent}));
    // Checks that each file is not marked unreadable and still has the digest from StandIn, not a
    // real MD5.
    const auto unchanged = [this](const char* when) {
        for (const char* name : {"a", "b"}) {
            EXPECT_FALSE(Record(name).Item.ReadError) << name << ' ' << when;
            EXPECT_TRUE(Record(name).Item.MD5.IsStandIn()) << name << ' ' << when;
        }
    };
    const std::string saved = tree_.Path("result.qbr");
    // Stops in the reading step of the save, where the checksums of the sets are read.
    TStoppingProgress stopping(2043, false);
    EXPECT_THROW(list_.SaveToFile(saved, stopping), EMyStop);
    // Only "a" and "b" remain in the root: the stopped save left no result file and no temporary
    // file.
    EXPECT_EQ(std::distance(fs::directory_iterator(tree_.Root()), fs::directory_iterator()), 2)
        << "neither the result file nor a temporary one";
    unchanged("after the stopped save");

    // The stop flag is already set, so the read of the set is stopped before it starts.
    const std::atomic<bool> stopped{true};
    const std::vector<std::int32_t> set = {list_.IndexOfPath(tree_.Path("a")), list_.IndexOfPath(tree_.Path("b"))};
    TReadBuffer buffer;
    std::string path;
    ReadChecksumsOfSet(list_, set, buffer.Span(), path, stopped);
    unchanged("after a stopped read");

    // An unstopped save then completes the checksums.
    list_.SaveToFile(saved, progress_);
    EXPECT_TRUE(fs::exists(saved));
    EXPECT_EQ(Record("a").Item.MD5.Text(), ChecksumsOf(content).MD5.Text());
}

struct TUnreadableCase {
    const char* Label;
    bool NeedsNonRoot;
    void (*MakeUnreadable)(test::TempTree&);
    std::vector<int> Methods;
};

void PrintTo(const TUnreadableCase& c, std::ostream* os)
{
    *os << c.Label;
}

class UnreadableTest : public ContentSearchTest, public testing::WithParamInterface<TUnreadableCase> {};

TEST_P(UnreadableTest, UnreadableFileFormsTheUnreadableGroup)
{
    const TUnreadableCase& c = GetParam();
    if (c.NeedsNonRoot && geteuid() == 0)
        GTEST_SKIP() << "permissions do not apply to root";
    // Sizes no other file has: nothing else has a reason to read them.
    tree_.SizedFile("bad", 1234, 6);
    tree_.SizedFile("good", 4321, 6);
    // The file is made unreadable after collection, so it is collected normally and fails only
    // when it is read.
    SearchInSteps(c.Methods, [&] { c.MakeUnreadable(tree_); });

    EXPECT_TRUE(Record("bad").Item.ReadError);
    // The unreadable method puts such files in its group 0 and never in a content group.
    EXPECT_EQ(Group("bad", smUnreadable), 0);
    EXPECT_EQ(Group("bad", smContent), -1);
    EXPECT_FALSE(Record("good").Item.ReadError);
    EXPECT_EQ(Group("good", smUnreadable), -1);
    // The unreadable rows hold exactly the one bad file.
    EXPECT_EQ(rows_.Rows(smUnreadable), std::vector<std::int32_t>{list_.IndexOfPath(tree_.Path("bad"))});
}

void RemovePermissions(test::TempTree& tree)
{
    tree.SetMode("bad", 0);
}

void Delete(test::TempTree& tree)
{
    fs::remove(tree.Path("bad"));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UnreadableTest,
    testing::Values(TUnreadableCase{"NoPermission", true, RemovePermissions, {smUnreadable}},
                    TUnreadableCase{"NoPermissionWithContent", true, RemovePermissions, {smContent, smUnreadable}},
                    TUnreadableCase{"Deleted", false, Delete, {smUnreadable}},
                    TUnreadableCase{"DeletedWithContent", false, Delete, {smContent, smUnreadable}}),
    [](const testing::TestParamInfo<TUnreadableCase>& info) { return std::string(info.param.Label); });

// A file that the content method needs but cannot read is named among the skipped
// paths with the reason, like a folder the walk cannot list; one removed since the
// walk hid nothing.
struct TSkippedReadCase {
    const char* Label;
    bool NeedsNonRoot;
    std::size_t Size;
    void (*Spoil)(test::TempTree&);
    // The errno expected among the skipped paths, or one of the program's own codes such as
    // kChangedWhileRead.
    int Error; // 0: not named
};

void PrintTo(const TSkippedReadCase& c, std::ostream* os)
{
    *os << c.Label;
}

class SkippedUnreadableTest : public ContentSearchTest, public testing::WithParamInterface<TSkippedReadCase> {
protected:
    std::vector<std::pair<std::string, int>> Skipped() const
    {
        std::vector<std::pair<std::string, int>> skipped;
        for (const TSkippedPath& path : list_.Skipped.Kept())
            skipped.emplace_back(path.Path, path.Error);
        // Every skipped path counted is also kept here, so Count must equal the number of kept
        // entries.
        EXPECT_EQ(list_.Skipped.Count(), static_cast<std::int64_t>(skipped.size()));
        return skipped;
    }
};

TEST_P(SkippedUnreadableTest, IsNamedAmongTheSkipped)
{
    const TSkippedReadCase& c = GetParam();
    if (c.NeedsNonRoot && geteuid() == 0)
        GTEST_SKIP() << "permissions do not apply to root";
    const std::string content = RandomContent(c.Size, 12);
    tree_.File("bad", content);
    tree_.File("good", content);
    // "bad" and "good" have the same content, so "bad" must be read; the spoiling happens after
    // collection.
    SearchInSteps({smContent}, [&] { c.Spoil(tree_); });

    EXPECT_TRUE(Record("bad").Item.ReadError);
    // The partner of a failed file is left with no group.
    EXPECT_EQ(Group("good"), -1);
    using TSkipped = std::vector<std::pair<std::string, int>>;
    // One entry naming the bad file with its reason, or none at all when Error is 0.
    EXPECT_EQ(Skipped(), (c.Error == 0 ? TSkipped{} : TSkipped{{tree_.Path("bad"), c.Error}}));
}

void NoReadPermission(test::TempTree& tree)
{
    tree.SetMode("bad", 0);
}

void ReplaceByPipe(test::TempTree& tree)
{
    fs::remove(tree.Path("bad"));
    tree.Fifo("bad");
}

void ReplaceByLink(test::TempTree& tree)
{
    fs::remove(tree.Path("bad"));
    // A link now stands where the file was; opening it fails with ELOOP, so the read does not
    // follow it.
    tree.Symlink(tree.Path("good"), "bad");
}

void Grow(test::TempTree& tree)
{
    // Appending makes the size differ from the one collected, which gives kChangedWhileRead.
    std::ofstream(tree.Path("bad"), std::ios::binary | std::ios::app) << "more";
}

void Remove(test::TempTree& tree)
{
    fs::remove(tree.Path("bad"));
}

// Files up to 64 KiB are read whole at once; larger ones by their ends first.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SkippedUnreadableTest,
    testing::Values(TSkippedReadCase{"SmallNoPermission", true, 5000, NoReadPermission, EACCES},
                    TSkippedReadCase{"LargeNoPermission", true, 100000, NoReadPermission, EACCES},
                    TSkippedReadCase{"ReplacedByAPipe", false, 5000, ReplaceByPipe, ESPIPE},
                    TSkippedReadCase{"LargeReplacedByAPipe", false, 100000, ReplaceByPipe, ESPIPE},
                    TSkippedReadCase{"ReplacedByALink", false, 5000, ReplaceByLink, ELOOP},
                    TSkippedReadCase{"Grew", false, 5000, Grow, kChangedWhileRead},
                    TSkippedReadCase{"Removed", false, 5000, Remove, 0}),
    [](const testing::TestParamInfo<TSkippedReadCase>& info) { return std::string(info.param.Label); });

TEST_F(SkippedUnreadableTest, AFileThatCannotBeReadWhenTheResultIsSavedIsNamedToo)
{
    // 5000 bytes, so each file is read whole at once.
    const std::string content = RandomContent(5000, 13);
    tree_.File("a", content);
    tree_.File("b", content);
    ASSERT_TRUE(Search({smContent}));
    // The search itself skipped nothing.
    ASSERT_TRUE(Skipped().empty());
    // Both: the save reads one file of a set for all of them.
    tree_.File("c", content);
    for (const char* name : {"a", "b"}) {
        fs::remove(tree_.Path(name));
        tree_.Symlink(tree_.Path("c"), name);
    }
    // The save has to read the set to complete its checksums and meets the links.
    list_.SaveToFile(tree_.Path("result.qbr"), progress_);
    std::vector<std::pair<std::string, int>> skipped = Skipped();
    std::sort(skipped.begin(), skipped.end());
    // Both files are named with ELOOP; sorting makes the order of the names irrelevant.
    EXPECT_EQ(skipped, (std::vector<std::pair<std::string, int>>{{tree_.Path("a"), ELOOP}, {tree_.Path("b"), ELOOP}}));
    EXPECT_TRUE(Record("a").Item.ReadError);
}

// Reasons of our own carry a code the window words; an errno is the system's message.
TEST(SkippedPathReasonTest, ReasonsWithoutAnErrno)
{
    struct TCase {
        int Error;
        TErrorCode Code;
        std::string English;
    };
    // Each of the program's own codes has a TErrorCode and a fixed English text; a system errno
    // such as EACCES gives TErrorCode::Other and the system's own message.
    const std::vector<TCase> cases = {
        {kChangedWhileRead, TErrorCode::SkippedChangedWhileRead, "changed while it was read"},
        {kMemberNotUnpacked, TErrorCode::SkippedNotUnpacked, "cannot be unpacked (damaged, or locked by a password)"},
        {kReadFailed, TErrorCode::SkippedReadFailed, "could not be read"},
        {kArchiveNotOpened, TErrorCode::SkippedArchiveNotOpened, "cannot be opened as a ZIP or RAR archive"},
        {kArchiveListedInPart, TErrorCode::SkippedArchiveInPart,
         "damaged archive: only the members before the damage were searched"},
        {EACCES, TErrorCode::Other, "Permission denied"},
    };
    for (const TCase& c : cases) {
        const TCodedText reason = TSkippedPath{"/x", c.Error}.Reason();
        EXPECT_EQ(reason.Code, c.Code);
        EXPECT_EQ(reason.English(), c.English);
    }
}

} // namespace
} // namespace ts
