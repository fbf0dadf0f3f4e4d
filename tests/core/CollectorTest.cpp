/*
 * Checks how TUseFileList collects files for a request: the order of the walk, which entries it
 * takes (regular files only, each inode once, links not followed), which folders it excludes or
 * cannot read, how the user filter narrows the result, and the progress ticks it reports. Each
 * test builds a temporary tree under tree_, calls Collect with folders relative to that tree, and
 * compares the paths with the tree root stripped. list_ refers to filter_ and options_, so a test
 * changes the filter before it calls Collect. The same list_ is collected again and again in one
 * test, and each result is expected to replace the one before.
 */
#include "engine/GroupRows.h"
#include "engine/SearchOptions.h"
#include "engine/UsePropertyFile.h"
#include "filter/SearchFilter.h"
#include "fixtures/RecordingProgress.h"
#include "fixtures/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace ts {
namespace {

using TPaths = std::vector<std::string>;

class CollectorTest : public testing::Test {
protected:
    // Full paths, relative to the tree, in collection order.
    TPaths Collect(const TPaths& included, const TPaths& excluded = {})
    {
        // Folders are turned into full paths under the tree, so an empty folder name means the
        // tree root itself; the content method is the only one requested.
        TPaths include;
        for (const std::string& folder : included)
            include.push_back(tree_.Path(folder));
        TPaths exclude;
        for (const std::string& folder : excluded)
            exclude.push_back(tree_.Path(folder));
        TMethodSet methods;
        methods.Include(smContent);
        list_.SetRequest(methods, include, false, "", exclude);
        list_.Collect(nullptr, progress_);
        return Relative();
    }

    // Checks that every collected path starts with the tree root (rfind with position 0 is a
    // prefix test) before stripping it, so a path from outside the tree fails the test instead of
    // being cut wrongly.
    TPaths Relative() const
    {
        TPaths paths;
        for (std::int32_t i = 0; i < list_.Count(); ++i) {
            const std::string full = list_.FullPath(i);
            EXPECT_EQ(full.rfind(tree_.Root(), 0), 0u) << full;
            paths.push_back(full.substr(tree_.Root().size()));
        }
        return paths;
    }

    // Takes its argument by value so callers can sort a temporary or a copy without touching the
    // collection order.
    static TPaths Sorted(TPaths paths)
    {
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    test::TempTree tree_;
    TSearchFilter filter_;
    TSearchOptions options_;
    // Declared after filter_ and options_ because it is built from them, and members are
    // constructed in declaration order.
    TUseFileList list_{filter_, options_};
    test::TRecordingProgress progress_;
};

// Returns the folder part with its trailing slash, for example "a/sub/deep1.txt" gives "a/sub/",
// and an empty string for a file in the root.
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

TEST_F(CollectorTest, WalksBreadthFirstFolderByFolder)
{
    for (const char* path : {"top1.txt", "a/a1.txt", "a/a2.txt", "a/sub/deep1.txt", "a/sub/x/deeper.txt",
                             "b/b1.txt", "b/sub/deep2.txt", "top2.txt", "c/sub/deep3.txt"})
        tree_.File(path, path);
    const TPaths paths = Collect({""});
    ASSERT_EQ(Sorted(paths), Sorted({"top1.txt", "a/a1.txt", "a/a2.txt", "a/sub/deep1.txt", "a/sub/x/deeper.txt",
                                     "b/b1.txt", "b/sub/deep2.txt", "top2.txt", "c/sub/deep3.txt"}));

    // Turns the paths into runs of consecutive equal folders; for "a/a1.txt", "a/a2.txt",
    // "b/b1.txt" the runs are "a/", "b/".
    std::vector<std::string> folderRuns;
    for (const std::string& path : paths)
        if (folderRuns.empty() || folderRuns.back() != FolderOf(path))
            folderRuns.push_back(FolderOf(path));
    // Every folder's files come together, and never before the files of a shallower folder.
    EXPECT_EQ(std::set<std::string>(folderRuns.begin(), folderRuns.end()).size(), folderRuns.size())
        << testing::PrintToString(paths);
    // The slash count is the folder depth, so each run must be at least as deep as the run before
    // it.
    for (std::size_t k = 1; k < folderRuns.size(); ++k)
        EXPECT_LE(std::count(folderRuns[k - 1].begin(), folderRuns[k - 1].end(), '/'),
                  std::count(folderRuns[k].begin(), folderRuns[k].end(), '/'))
            << testing::PrintToString(paths);
}

TEST_F(CollectorTest, TakesOnlyRegularFilesAndNeverFollowsLinks)
{
    tree_.File("real.txt", "real");
    tree_.File("dir/inner.txt", "inner");
    tree_.Symlink(tree_.Path("real.txt"), "link-to-file");
    tree_.Symlink(tree_.Path("dir"), "link-to-dir");
    // A link to the parent folder would make the walk loop forever if links were followed.
    tree_.Symlink("..", "dir/loop");
    tree_.Symlink(tree_.Path("nowhere"), "dangling");
    tree_.Fifo("pipe");
    tree_.Fifo("dir/pipe2");
    EXPECT_EQ(Sorted(Collect({""})), Sorted({"real.txt", "dir/inner.txt"}));
}

TEST_F(CollectorTest, TakesAFileReachedByTwoPathsOnce)
{
    tree_.File("one/original.txt", "same inode");
    tree_.Folder("two");
    tree_.HardLink("one/original.txt", "two/hardlink.txt");
    tree_.File("two/other.txt", "other");
    const TPaths paths = Collect({""});
    // Two entries in all: "two/other.txt" and one name for the shared inode, whichever is reached
    // first.
    EXPECT_EQ(paths.size(), 2u) << testing::PrintToString(paths);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "two/other.txt"), 1);
}

TEST_F(CollectorTest, WalksNestedIncludedFoldersOnce)
{
    tree_.File("x/outer.txt", "o");
    tree_.File("x/y/inner.txt", "i");
    tree_.File("x/y/z/deep.txt", "d");
    const TPaths expected = Sorted({"x/outer.txt", "x/y/inner.txt", "x/y/z/deep.txt"});
    // Covers a folder inside another included folder in both orders, the same folder twice, and
    // the same folder with and without a trailing slash.
    for (const TPaths& included : {TPaths{"x/", "x/y/"}, TPaths{"x/y/", "x/"}, TPaths{"x/", "x/"}, TPaths{"x", "x/"}}) {
        EXPECT_EQ(Sorted(Collect(included)), expected) << testing::PrintToString(included);
    }
}

TEST_F(CollectorTest, IncludedFolderWithOrWithoutSlashGivesTheSameWalk)
{
    for (const char* path : {"d/1.txt", "d/2.txt", "d/e/3.txt", "d/e/f/4.txt", "d/g/5.txt"})
        tree_.File(path, path);
    const TPaths withSlash = Collect({"d/"});
    EXPECT_EQ(withSlash.size(), 5u);
    // The order is compared as collected, not sorted, so the spelling of the folder must not
    // change the walk.
    EXPECT_EQ(Collect({"d"}), withSlash);
    EXPECT_EQ(Collect({"d//"}), withSlash);
}

TEST_F(CollectorTest, ExcludesWholeFolderPathsCaseSensitively)
{
    for (const char* path : {"usr/u.txt", "ann/usr/au.txt", "ann/usr/deep/d.txt", "ann/usrx/ux.txt",
                             "Photos/P.txt", "photos/p.txt", "keep/k.txt", "keep/skip/deep/s.txt",
                             "keep/skip/deep/more/m.txt"})
        tree_.File(path, path);
    struct TCase {
        TPaths Excluded;
        TPaths Missing;
    };
    const std::vector<TCase> cases = {
        {{}, {}},
        {{"usr/"}, {"usr/u.txt"}},
        {{"ann/usr/"}, {"ann/usr/au.txt", "ann/usr/deep/d.txt"}},
        {{"ann/usr/deep/"}, {"ann/usr/deep/d.txt"}},
        {{"Photos/"}, {"Photos/P.txt"}},
        {{"photos/"}, {"photos/p.txt"}},
        {{"keep/skip/deep/"}, {"keep/skip/deep/s.txt", "keep/skip/deep/more/m.txt"}},
        {{"us/", "ann/us/", "keep/ski/", "sr/"}, {}},
        {{"usr/", "Photos/"}, {"usr/u.txt", "Photos/P.txt"}},
    };
    // The collection with no exclusion is the baseline; each case expects exactly its Missing
    // paths to drop out of it.
    const TPaths all = Sorted(Collect({""}));
    ASSERT_EQ(all.size(), 9u);
    // "usr/" removes only the top-level usr and not "ann/usr/", so an excluded folder is matched
    // as a whole path from the root; folder-name prefixes such as "us/" or "keep/ski/" remove
    // nothing, and "Photos/" and "photos/" are told apart.
    for (const TCase& c : cases) {
        TPaths expected;
        for (const std::string& path : all)
            if (std::find(c.Missing.begin(), c.Missing.end(), path) == c.Missing.end())
                expected.push_back(path);
        EXPECT_EQ(Sorted(Collect({""}, c.Excluded)), expected) << testing::PrintToString(c.Excluded);
    }
}

TEST_F(CollectorTest, TakesHiddenFilesAndFolders)
{
    tree_.File(".hidden", "h");
    tree_.File(".config/settings", "s");
    tree_.File("visible", "v");
    EXPECT_EQ(Sorted(Collect({""})), Sorted({".hidden", ".config/settings", "visible"}));
    EXPECT_TRUE(list_[list_.IndexOfPath(tree_.Path(".hidden"))].Hidden);
    // A file inside a dot-folder is not itself hidden; the flag follows the file's own name.
    EXPECT_FALSE(list_[list_.IndexOfPath(tree_.Path(".config/settings"))].Hidden);
}

TEST_F(CollectorTest, SkipsAFolderThatCannotBeRead)
{
    // Root reads a folder whatever its mode, so the test would see "closed/b.txt" and fail.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not apply to root";
    tree_.File("open/a.txt", "a");
    tree_.File("closed/b.txt", "b");
    tree_.File("closed/sub/c.txt", "c");
    tree_.SetMode("closed", 0);
    // Neither the unreadable folder's file nor its subfolder's file is collected.
    EXPECT_EQ(Collect({""}), TPaths{"open/a.txt"});
}

TEST_F(CollectorTest, OddNamesSurviveCollectionSaveAndLoad)
{
    // Names with spaces, angle brackets, semicolons, a percent sign and bytes above 0x7F, both in
    // file and folder names, and a long name that mixes them.
    const TPaths names = {"with space.txt", "a<b>.txt", "semi;colon.txt", "bad\xFF.txt", "100%25.txt",
                          "we<ird>;dir/inner.txt", "bad\xFE dir/x.txt",
                          "a name that is much longer than twenty-three bytes\xFF;<>.txt"};
    for (const std::string& name : names)
        tree_.File(name, name);
    const TPaths collected = Collect({""});
    EXPECT_EQ(Sorted(collected), Sorted(names));

    const std::string result = tree_.Path("result.qbr");
    list_.SaveToFile(result);
    TSearchOptions loadedOptions;
    // A fresh list with its own options, so everything compared below must come from the saved
    // file.
    TUseFileList loaded(filter_, loadedOptions);
    loaded.LoadFromFile(result, progress_);
    ASSERT_EQ(loaded.Count(), list_.Count());
    for (std::int32_t i = 0; i < loaded.Count(); ++i) {
        EXPECT_EQ(loaded.FullPath(i), list_.FullPath(i));
        // The loaded list must find each path at the same index as the original, so its path
        // lookup is rebuilt on load.
        EXPECT_EQ(loaded.IndexOfPath(list_.FullPath(i)), i);
        EXPECT_EQ(loaded[i].Item.Size, list_[i].Item.Size);
    }
    EXPECT_EQ(loaded.Request.PathsInclude, list_.Request.PathsInclude);
}

TEST_F(CollectorTest, UserFilterNarrowsTheCollection)
{
    tree_.File("notes.txt", "n");
    tree_.File("NOTES.TXT", "N");
    tree_.File("debug.log", "d");
    tree_.SizedFile("big.txt", 3000, 1);
    tree_.File(".hidden.txt", "h");
    tree_.File("locked.dat", "l");
    tree_.SetMode("locked.dat", 0444);
    struct TCase {
        const char* Label;
        void (*Setup)(TSearchFilter&);
        TPaths Expected;
    };
    // filter_.Clear() runs before each case, so no case keeps another's settings.
    const std::vector<TCase> cases = {
        {"None", [](TSearchFilter&) {},
         {"notes.txt", "NOTES.TXT", "debug.log", "big.txt", ".hidden.txt", "locked.dat"}},
        {"IncludeMask",
         [](TSearchFilter& f) {
             f.MaskOn = true;
             f.IncludeMasks = "*.txt";
         },
         {"notes.txt", "NOTES.TXT", "big.txt", ".hidden.txt"}},
        {"ExcludeMask",
         [](TSearchFilter& f) {
             f.MaskOn = true;
             f.ExcludeMasks = "*.log;n*";
         },
         {"big.txt", ".hidden.txt", "locked.dat"}},
        {"SizeGreater",
         [](TSearchFilter& f) {
             f.SizeOn = true;
             f.SizeCompare = 0;
             // The 1-byte files are not less than 1, so SizeFirst counts units larger than a byte;
             // 3000 bytes is greater than 2 of them and not less than 1.
             f.SizeFirst = 2;
         },
         {"big.txt"}},
        {"SizeLess",
         [](TSearchFilter& f) {
             f.SizeOn = true;
             f.SizeCompare = 1;
             f.SizeFirst = 1;
         },
         {"notes.txt", "NOTES.TXT", "debug.log", ".hidden.txt", "locked.dat"}},
        {"ReadOnly",
         [](TSearchFilter& f) {
             f.AttrOn = true;
             // "locked.dat" has mode 0444, so it is the one read-only file.
             f.IncludeAttrs = "r";
         },
         {"locked.dat"}},
        {"Hidden",
         [](TSearchFilter& f) {
             f.AttrOn = true;
             f.IncludeAttrs = "h";
         },
         {".hidden.txt"}},
        {"NotHiddenNotReadOnly",
         [](TSearchFilter& f) {
             f.AttrOn = true;
             f.ExcludeAttrs = "rh";
         },
         {"notes.txt", "NOTES.TXT", "debug.log", "big.txt"}},
    };
    for (const TCase& c : cases) {
        filter_.Clear();
        c.Setup(filter_);
        EXPECT_EQ(Sorted(Collect({""})), Sorted(c.Expected)) << c.Label;
    }
}

TEST_F(CollectorTest, RejectedMaskStopsBeforeTheWalk)
{
    tree_.File("a.txt", "a");
    filter_.MaskOn = true;
    // "[" is a malformed mask, so the whole mask list is rejected with EBadMask.
    filter_.IncludeMasks = "*.txt;[";
    EXPECT_THROW(Collect({""}), EBadMask);
    // Nothing is collected, even though "a.txt" matches the other mask.
    EXPECT_EQ(list_.Count(), 0);
}

TEST_F(CollectorTest, TicksEveryFiftyEntriesWithALogarithmicBar)
{
    // 98 files, "." and "..": 100 entries.
    for (int i = 0; i < 98; ++i)
        tree_.File("f" + std::to_string(i), "");
    Collect({""});
    EXPECT_EQ(list_.Count(), 98);
    // One tick at 50 entries, one at 100, and a final tick with an empty suffix.
    ASSERT_EQ(progress_.Ticks.size(), 3u);
    EXPECT_EQ(progress_.Ticks[0].Suffix, " (50)");
    EXPECT_EQ(progress_.Ticks[0].Bar.Position, 24); // round(ln 51) * 6
    EXPECT_EQ(progress_.Ticks[0].Bar.Maximum, 100);
    EXPECT_EQ(progress_.Ticks[1].Suffix, " (100)");
    EXPECT_EQ(progress_.Ticks[1].Bar.Position, 30); // round(ln 101) * 6
    EXPECT_EQ(progress_.Ticks[2].Suffix, "");
}

// The root has 46 files, ".", ".." and "sub", which makes 49 entries; "sub" has 49 files, ".",
// ".." and makes 51 more, so ticks fall at 50 and 100.
TEST_F(CollectorTest, BarNeverPassesFiveBelowItsMaximum)
{
    // Subfolders count as entries, and so do their own "." and "..".
    for (int i = 0; i < 46; ++i)
        tree_.File("f" + std::to_string(i), "");
    tree_.Folder("sub");
    for (int i = 0; i < 49; ++i)
        tree_.File("sub/g" + std::to_string(i), "");
    // The recording progress is set up differently here; the position must still stay at least
    // five below whatever maximum each tick records.
    progress_.NarrowTo = 30;
    Collect({""});
    ASSERT_GE(progress_.Ticks.size(), 2u);
    EXPECT_EQ(progress_.Ticks[0].Suffix, " (50)");
    EXPECT_EQ(progress_.Ticks[1].Suffix, " (100)");
    for (const test::TTickRecord& tick : progress_.Ticks)
        EXPECT_LE(tick.Bar.Position, tick.Bar.Maximum - 5) << tick.Suffix;
}

} // namespace
} // namespace ts
