/*
 * Checks how the file walk records what it could not take: folders it cannot enter or list,
 * folders searched but missing, and paths longer than the system allows, each kept with its errno
 * and relative to a temporary tree. The fixture turns folder names into a content search request,
 * runs the walk, and turns full paths back into tree-relative ones. Request must come before
 * Collect or RunFileSearch. Skipped paths are all counted, but only the first kKept are stored,
 * and a new request empties them.
 */
#include "engine/GroupRows.h"
#include "engine/SearchOptions.h"
#include "engine/SearchSequence.h"
#include "engine/UsePropertyFile.h"
#include "filter/SearchFilter.h"
#include "fixtures/RecordingProgress.h"
#include "fixtures/TempTree.h"
#include "shell/Diverse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ts {
namespace {

using TPaths = std::vector<std::string>;
// Relative path and errno of each kept path, in the order of the walk.
using TSkipped = std::vector<std::pair<std::string, int>>;

class SkippedPathsTest : public testing::Test {
protected:
    void Request(const TPaths& included)
    {
        // Each name is made absolute under the temporary tree, so "" searches the tree's root.
        TPaths include;
        for (const std::string& folder : included)
            include.push_back(tree_.Path(folder));
        TMethodSet methods;
        methods.Include(smContent);
        list_.SetRequest(methods, include, false, "", {});
    }

    // The collected paths, relative and sorted.
    TPaths Collect(const TPaths& included)
    {
        Request(included);
        list_.Collect(nullptr, progress_);
        TPaths paths;
        for (std::int32_t i = 0; i < list_.Count(); ++i)
            paths.push_back(Relative(list_.FullPath(i)));
        // Sorted so the check does not depend on the order the walk meets entries.
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    TSkipped Skipped() const
    {
        TSkipped skipped;
        for (const TSkippedPath& path : list_.Skipped.Kept())
            skipped.emplace_back(Relative(path.Path), path.Error);
        // Count and kept size agree only while fewer than kKept paths were skipped, which holds
        // for every tree built here.
        EXPECT_EQ(list_.Skipped.Count(), static_cast<std::int64_t>(skipped.size()));
        return skipped;
    }

    std::string Relative(const std::string& full) const
    {
        // rfind from position 0 is a prefix test: every reported path must lie under the tree's
        // root before it is cut off.
        EXPECT_EQ(full.rfind(tree_.Root(), 0), 0u) << full;
        return full.substr(tree_.Root().size());
    }

    test::TempTree tree_;
    TSearchFilter filter_;
    TSearchOptions options_;
    // Declared after filter_ and options_ so those members exist before list_ is built from them.
    TUseFileList list_{filter_, options_};
    test::TRecordingProgress progress_;
};

class LongPathTest : public SkippedPathsTest, public testing::WithParamInterface<bool> {};

TEST_P(LongPathTest, PathsLongerThanTheSystemTakesAreKept)
{
    // With a mask the deep files are not wanted: one that does not fit is no loss.
    const bool masked = GetParam();
    filter_.MaskOn = masked;
    filter_.IncludeMasks = "*.txt";
    tree_.File("short.txt", "s");
    const std::string fileName(250, 'f');
    // Thirty levels of 200-character folders, each holding a 250-character file. A file is 49
    // characters longer than the next folder down, so it passes the limit first; the loop below
    // predicts which paths fit.
    const TPaths folders = tree_.DeepFolders("", 30, std::string(200, 'd'), fileName);

    // Each level holds a file: taken while its path fits, kept while its folder's
    // path fits; the first folder that does not fit is kept and nothing below it is seen.
    TPaths collected{"short.txt"};
    TSkipped skipped;
    for (const std::string& folder : folders) {
        // PATH_MAX includes the terminating null, so a path of exactly PATH_MAX characters is
        // already too long.
        if (folder.size() >= PATH_MAX) {
            skipped.emplace_back(Relative(folder), ENAMETOOLONG);
            break;
        }
        const std::string file = folder + fileName;
        // The deep file names do not end in ".txt", so with the mask on they are neither taken nor
        // reported; only the folder overflow remains.
        if (masked)
            continue;
        if (file.size() >= PATH_MAX)
            skipped.emplace_back(Relative(file), ENAMETOOLONG);
        else
            collected.push_back(Relative(file));
    }
    // The root's own length decides where the limit falls; this guards against a tree that yields
    // two overflowing files or none.
    ASSERT_EQ(skipped.size(), masked ? 1u : 2u) << "the tree must show a file and a folder that do not fit";
    std::sort(collected.begin(), collected.end());

    EXPECT_EQ(Collect({""}), collected);
    EXPECT_EQ(Skipped(), skipped);
    // The last kept entry is the overflowing folder, since nothing below it is walked.
    EXPECT_EQ(list_.Skipped.Kept().back().Reason().English(), "File name too long");
}

INSTANTIATE_TEST_SUITE_P(Filter, LongPathTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Masked" : "Unmasked"; });

TEST_F(SkippedPathsTest, TheSearchKeepsWhatItSkippedUntilTheNextSearch)
{
    tree_.File("here/a.txt", "same");
    tree_.File("here/b.txt", "same");
    // "gone" is never created, so the search records it as missing, with a trailing slash like any
    // folder.
    Request({"here", "gone"});
    TGroupRows rows;
    EXPECT_TRUE(RunFileSearch(list_, nullptr, rows, progress_));
    EXPECT_EQ(Skipped(), (TSkipped{{"gone/", ENOENT}}));

    // Setting a new request already empties the skipped list, before any search runs.
    Request({"here"});
    EXPECT_TRUE(list_.Skipped.Empty());
    EXPECT_TRUE(RunFileSearch(list_, nullptr, rows, progress_));
    EXPECT_TRUE(list_.Skipped.Empty());
}

TEST_F(SkippedPathsTest, EveryPathIsCountedAndTheFirstThousandKept)
{
    TSkippedPaths skipped;
    // 1005 additions: the count reaches 1005 while the stored list stops at the first kKept, the
    // last being "/f999/".
    for (int k = 0; k < 1005; ++k)
        skipped.Add("/f" + std::to_string(k) + "/", EACCES);
    EXPECT_EQ(skipped.Count(), 1005);
    ASSERT_EQ(skipped.Kept().size(), TSkippedPaths::kKept);
    EXPECT_EQ(skipped.Kept().back().Path, "/f999/");
    skipped.Clear();
    EXPECT_TRUE(skipped.Empty());
    EXPECT_TRUE(skipped.Kept().empty());
}

std::size_t OpenDescriptors()
{
    // Lists this process's open descriptors under /proc; the iterator's own descriptor is counted
    // in both calls, so the two results compare.
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                                  std::filesystem::directory_iterator()));
}

class StopAtFirstTick final : public TProgress {
public:
    // Throws on the first progress report, so the walk stops while folders may still be open.
    void Tick(const std::string&) override { throw EMyStop(); }
};

TEST_F(SkippedPathsTest, AStoppedWalkLeavesNoFolderOpen)
{
    for (int k = 0; k < 60; ++k)
        tree_.File("many/" + std::to_string(k), "x");
    const std::size_t before = OpenDescriptors();
    Request({"many"});
    StopAtFirstTick stop;
    EXPECT_THROW(list_.Collect(nullptr, stop), EMyStop);
    // An equal count shows every folder the walk had opened was closed while the exception
    // unwound.
    EXPECT_EQ(OpenDescriptors(), before);
}

// Permissions mean nothing to root: the ctest entry runs the "Unprivileged*" cases
// as an unprivileged user.
struct TModeCase {
    const char* Name;
    unsigned Mode;     // of the folder "locked"
    const char* Start; // the searched folder
    TPaths Collected;
    TSkipped Skipped;
};

class SkippedFolderTest : public SkippedPathsTest, public testing::WithParamInterface<TModeCase> {};

TEST_P(SkippedFolderTest, AFolderThatCannotBeReadIsKept)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not apply to root";
    const TModeCase& c = GetParam();
    tree_.File("open/a.txt", "a");
    tree_.File("locked/b.txt", "b");
    tree_.File("locked/sub/c.txt", "c");
    // The mode is set after the files are made, since they could not be created inside a locked
    // folder.
    tree_.SetMode("locked", c.Mode);
    EXPECT_EQ(Collect({c.Start}), c.Collected);
    EXPECT_EQ(Skipped(), c.Skipped);
}

// Execute-only lets the folder be entered but not listed, so it is kept like one with no
// permission. When the start folder itself is locked, it is still reported as "locked/" and
// nothing is taken.
INSTANTIATE_TEST_SUITE_P(
    Unprivileged, SkippedFolderTest,
    testing::Values(
        TModeCase{"NoPermission", 0, "", {"open/a.txt"}, {{"locked/", EACCES}}},
        TModeCase{"EnterOnly", 0111, "", {"open/a.txt"}, {{"locked/", EACCES}}},
        // Listed, but no entry can be looked at: its subfolder is missed as well.
        TModeCase{"ListOnly", 0444, "", {"open/a.txt"}, {{"locked/", EACCES}, {"locked/sub/", EACCES}}},
        TModeCase{"Readable", 0555, "", {"locked/b.txt", "locked/sub/c.txt", "open/a.txt"}, {}},
        TModeCase{"StartFolder", 0, "locked", {}, {{"locked/", EACCES}}}),
    [](const testing::TestParamInfo<TModeCase>& info) { return std::string(info.param.Name); });

} // namespace
} // namespace ts
