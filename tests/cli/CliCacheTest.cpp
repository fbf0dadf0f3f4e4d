// The fingerprint store from the command line: where it is kept, --no-cache, and
// the cache command.

#include "CliRunner.h"

#include "fixtures/TempTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace ts::test {

namespace {

namespace fs = std::filesystem;

void MakeCopies(TempTree& tree)
{
    tree.SizedFile("a/big.bin", 200000, 7);
    tree.SizedFile("b/big copy.bin", 200000, 7);
    tree.File("a/small.txt", "same text\n");
    tree.File("b/small copy.txt", "same text\n");
}

} // namespace

// The first run uses --no-cache and must create nothing under the cache home, not even the folder,
// so its output becomes the reference that the later runs with the store must reproduce byte for
// byte.
TEST(CliCacheTest, TheStoreLivesInTheCacheFolderAndNoCacheLeavesNothingBehind)
{
    TempTree tree;
    TempTree home;
    MakeCopies(tree);
    // The cache home points at a path that does not exist yet, so any folder found there later was
    // made by the command itself.
    const std::vector<std::pair<std::string, std::string>> environment = {{"XDG_CACHE_HOME", home.Path("cache")}};

    TCliResult result = RunCli({"find", "--no-cache", "--json", tree.Root()}, environment);
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_FALSE(Exists(home.Path("cache"))) << "neither the store nor its folder";
    const std::string withoutStore = result.Out;

    result = RunCli({"find", "--json", tree.Root()}, environment);
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(result.Out, withoutStore);
    // The store folder twinsifter must be created with permission bits 0700, readable and writable
    // by its owner only.
    struct stat folder {};
    ASSERT_EQ(stat(home.Path("cache/twinsifter").c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_TRUE(Exists(home.Path("cache/twinsifter/fingerprints.db")));

    // A third run now finds the store already filled by the second run and must still print the
    // same groups.
    result = RunCli({"find", "--json", tree.Root()}, environment);
    EXPECT_EQ(result.Out, withoutStore) << "the same groups from the store";
}

TEST(CliCacheTest, TheCacheCommandShowsClearsAndPrunesTheStoreGiven)
{
    TempTree tree;
    TempTree cache;
    MakeCopies(tree);
    const std::string file = cache.Path("mine.db");
    // --cache-file names the store file directly instead of placing it under the cache home.
    ASSERT_EQ(RunCli({"find", "--cache-file", file, tree.Root()}).ExitCode, 0);
    ASSERT_TRUE(Exists(file));

    struct TCase {
        const char* Action;
        const char* Entries;
    };
    // The cases run in order against the one store: stats shows the four entries, one for each
    // file MakeCopies makes; prune is expected to leave all four; clear empties it; a final stats
    // confirms the empty store was kept.
    for (const TCase& c : {TCase{"--stats", "Entries: 4\n"}, TCase{"--prune", "Entries: 4\n"},
                           TCase{"--clear", "Entries: 0\n"}, TCase{"--stats", "Entries: 0\n"}}) {
        const TCliResult result = RunCli({"cache", c.Action, "--cache-file", file});
        EXPECT_EQ(result.ExitCode, 0) << c.Action << result.Err;
        EXPECT_NE(result.Out.find(c.Entries), std::string::npos) << c.Action << result.Out;
        // Every action must also print the path of the store it worked on.
        EXPECT_NE(result.Out.find(file), std::string::npos) << c.Action;
    }
}

} // namespace ts::test
