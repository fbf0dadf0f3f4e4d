// twinsifter-cli copies: the copies of given files, or of every file of a given
// folder, in the searched folders.

#include "CliRunner.h"

#include "fixtures/TempTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ts::test {

namespace {

// A letter outside the searched folder with two copies inside it, and an unrelated pair.
void MakeCopies(TempTree& tree)
{
    // letter.txt and photo.bin sit outside the searched folder, and each has copies inside it; the
    // unrelated pair and the two empty files are duplicates only of each other, so they must never
    // appear when only chosen files count.
    tree.File("mine/letter.txt", "dear ann");
    tree.File("mine/sub/photo.bin", "pixels");
    tree.File("searched/copy1.txt", "dear ann");
    tree.File("searched/deep/copy2.txt", "dear ann");
    tree.File("searched/photo copy.bin", "pixels");
    tree.File("searched/other1.txt", "unrelated");
    tree.File("searched/other2.txt", "unrelated");
    tree.File("searched/empty1", "");
    tree.File("searched/empty2", "");
}

// Builds the JSON object expected for one file: size is 6 for the .bin files ("pixels") and 8 for
// the text files ("dear ann"), and the chosen flag appears only on files given with --of.
std::string FileEntry(const std::string& path, bool chosen)
{
    return "{\"path\":\"" + path + "\",\"size\":" + (path.ends_with(".bin") ? "6" : "8") + ",\"marked\":false"
        + (chosen ? ",\"chosen\":true}" : "}");
}

} // namespace

TEST(CliCopiesTest, FindsTheCopiesOfAFileOutsideTheSearchedFolder)
{
    TempTree tree;
    MakeCopies(tree);
    const TCliResult result = RunCli({"copies", "--json", "--of", tree.Path("mine/letter.txt"), tree.Path("searched")});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const std::string& json = result.Out;
    // rfind with position 0 acts as a prefix check, so the output must begin with exactly this
    // methods list and a first group of method 1.
    EXPECT_EQ(json.rfind("{\"methods\":[1,5],\"groups\":[{\"method\":1,", 0), 0u) << json;
    for (const char* copy : {"searched/copy1.txt", "searched/deep/copy2.txt"})
        EXPECT_NE(json.find(FileEntry(tree.Path(copy), false)), std::string::npos) << json;
    EXPECT_NE(json.find(FileEntry(tree.Path("mine/letter.txt"), true)), std::string::npos) << json;
    // Neither the unrelated pair, nor the photo (not chosen here), nor the empty files may show up
    // anywhere in the output.
    for (const char* left : {"other1", "photo", "empty1"})
        EXPECT_EQ(json.find(left), std::string::npos) << left << json;

    const TCliResult text = RunCli({"copies", "--of", tree.Path("mine/letter.txt"), tree.Path("searched")});
    ASSERT_EQ(text.ExitCode, 0) << text.Err;
    // Text output marks a given file with two spaces and "(chosen)", and the total of 3 is the
    // letter plus its two copies.
    EXPECT_NE(text.Out.find(tree.Path("mine/letter.txt") + "  (chosen)\n"), std::string::npos) << text.Out;
    EXPECT_NE(text.Out.find("Total: 3 files in groups"), std::string::npos) << text.Out;
}

TEST(CliCopiesTest, AFolderGivesEveryFileBelowIt)
{
    TempTree tree;
    MakeCopies(tree);
    // The letter is given twice, once through its folder and once by name, yet must be listed only
    // once.
    const TCliResult result = RunCli({"copies", "--json", "--of", tree.Path("mine"), "--of", tree.Path("mine/letter.txt"),
                                      tree.Path("searched")});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const std::string letter = FileEntry(tree.Path("mine/letter.txt"), true);
    ASSERT_NE(result.Out.find(letter), std::string::npos) << result.Out;
    // Searching again from just past the first hit proves there is no second entry for the letter.
    EXPECT_EQ(result.Out.find(letter, result.Out.find(letter) + 1), std::string::npos) << result.Out;
    EXPECT_NE(result.Out.find(FileEntry(tree.Path("mine/sub/photo.bin"), true)), std::string::npos) << result.Out;
    EXPECT_NE(result.Out.find(FileEntry(tree.Path("searched/photo copy.bin"), false)), std::string::npos);
    EXPECT_NE(result.Out.find(FileEntry(tree.Path("searched/copy1.txt"), false)), std::string::npos);
    EXPECT_EQ(result.Out.find("other1"), std::string::npos);
}

struct TCopiesUsageCase {
    const char* Name;
    std::vector<std::string> Arguments;
    const char* ErrorPart;
};

class CliCopiesUsageTest : public ::testing::TestWithParam<TCopiesUsageCase> {};

TEST_P(CliCopiesUsageTest, RefusesWithExitCodeTwo)
{
    TempTree tree;
    std::vector<std::string> arguments = GetParam().Arguments;
    // Arguments starting with TREE get the temporary root in place of those four letters, so
    // "TREEmissing.txt" becomes the root followed by "missing.txt".
    for (std::string& argument : arguments)
        if (argument.starts_with("TREE"))
            argument = tree.Root() + argument.substr(4);
    const TCliResult result = RunCli(arguments);
    // Each refused argument list must end with exit code 2 and an error text containing the case's
    // ErrorPart.
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_NE(result.Err.find(GetParam().ErrorPart), std::string::npos) << result.Err;
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CliCopiesUsageTest,
    ::testing::Values(TCopiesUsageCase{"NothingChosen", {"copies", "TREE"}, "needs --of"},
                      TCopiesUsageCase{"ChosenFileMissing", {"copies", "--of", "TREEmissing.txt", "TREE"},
                                       "no such file or folder"},
                      TCopiesUsageCase{"NoFolder", {"copies", "--of", "TREE"}, "at least one folder"},
                      TCopiesUsageCase{"DuplicateFolders", {"copies", "--of", "TREE", "--duplicate-folders", "TREE"},
                                       "--duplicate-folders"},
                      TCopiesUsageCase{"OfInFind", {"find", "--of", "TREE", "TREE"}, "unknown option"}),
    [](const ::testing::TestParamInfo<TCopiesUsageCase>& info) { return std::string(info.param.Name); });

} // namespace ts::test
