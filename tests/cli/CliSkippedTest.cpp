// twinsifter-cli on paths it cannot search and on names that could break a line
// or reach the terminal as control sequences.

#include "CliRunner.h"

#include "fixtures/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace ts::test {

namespace {

// Nested folders under relative whose deepest paths are longer than the system
// allows; the first that does not fit is returned, ending with "/".
std::string TooLongFolder(TempTree& tree, const std::string& relative)
{
    // Returns the first folder path at least PATH_MAX long, so searching it fails with "File name
    // too long".
    for (const std::string& folder : tree.DeepFolders(relative, 25, std::string(200, 'd'), "f"))
        if (folder.size() >= PATH_MAX)
            return folder;
    // A non-fatal failure; the empty string lets the caller carry on.
    ADD_FAILURE() << "the folders are not deep enough";
    return {};
}

void MakeTwins(TempTree& tree)
{
    tree.File("a.txt", "twin");
    tree.File("b.txt", "twin");
}

// stoll reads the digits after the key and stops at the next non-digit. -1 means the key is
// absent.
long long ErrorCount(const std::string& json)
{
    const std::string key = "\"errorCount\":";
    const std::size_t at = json.find(key);
    return at == std::string::npos ? -1 : std::stoll(json.substr(at + key.size()));
}

} // namespace

TEST(CliSkippedTest, AFolderTooDeepIsAWarningAndTheSearchGoesOn)
{
    TempTree tree;
    MakeTwins(tree);
    const std::string deep = TooLongFolder(tree, "");

    const TCliResult text = RunCli({"find", tree.Root()});
    EXPECT_EQ(text.ExitCode, 0) << text.Err;
    EXPECT_NE(text.Out.find(tree.Path("b.txt")), std::string::npos) << text.Out;
    // rfind with position 0 only matches at the very start, so stderr must begin with the warning.
    // Without --strict the exit code stays 0.
    EXPECT_EQ(text.Err.rfind("twinsifter-cli: warning: the search is not complete: ", 0), 0u) << text.Err;
    EXPECT_NE(text.Err.find("\n  " + deep + ": File name too long"), std::string::npos) << text.Err;

    const TCliResult json = RunCli({"find", "--json", tree.Root()});
    EXPECT_EQ(json.ExitCode, 0) << json.Err;
    EXPECT_NE(json.Out.find("\"errors\":[{\"path\":\"" + deep + "\",\"reason\":\"File name too long\"}"),
              std::string::npos)
        << json.Out;
    EXPECT_GE(ErrorCount(json.Out), 1);
    EXPECT_NE(json.Err.find("warning"), std::string::npos);
}

TEST(CliSkippedTest, TheWarningNamesTheFirstFiveAndCountsTheRest)
{
    TempTree tree;
    for (int k = 0; k < 7; ++k)
        TooLongFolder(tree, tree.Folder("c" + std::to_string(k)).substr(tree.Root().size()));
    const TCliResult json = RunCli({"find", "--json", tree.Root()});
    const long long count = ErrorCount(json.Out);
    ASSERT_GE(count, 7) << json.Out;
    std::size_t listed = 0;
    for (std::size_t at = json.Out.find("\"reason\":"); at != std::string::npos; at = json.Out.find("\"reason\":", at + 1))
        ++listed;
    EXPECT_EQ(static_cast<long long>(listed), count) << "each one is listed: " << json.Out;

    const std::string& err = json.Err;
    // JSON lists every error, but stderr names only five. The 7 newlines are the heading, five
    // names and the "and N more" line; with count 7 that line says "and 2 more".
    EXPECT_NE(err.find(" " + std::to_string(count) + " folders or files could not be read:"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 7) << err;
    EXPECT_NE(err.find("\n  and " + std::to_string(count - 5) + " more\n"), std::string::npos) << err;
}

// Exit code 3 is expected only when something was skipped and --strict was given. The groups are
// printed in every case.
struct TStrictCase {
    const char* Name;
    bool Skipping;
    std::vector<std::string> Options;
    int ExitCode;
};

class CliStrictTest : public ::testing::TestWithParam<TStrictCase> {};

TEST_P(CliStrictTest, ExitCode)
{
    TempTree tree;
    MakeTwins(tree);
    if (GetParam().Skipping)
        TooLongFolder(tree, "");
    std::vector<std::string> arguments{"find"};
    arguments.insert(arguments.end(), GetParam().Options.begin(), GetParam().Options.end());
    arguments.push_back(tree.Root());
    const TCliResult result = RunCli(arguments);
    EXPECT_EQ(result.ExitCode, GetParam().ExitCode) << result.Err;
    EXPECT_NE(result.Out.find("b.txt"), std::string::npos) << "the groups are printed all the same";
    EXPECT_EQ(result.Err.find("warning") != std::string::npos, GetParam().Skipping) << result.Err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliStrictTest,
    ::testing::Values(TStrictCase{"CompleteSearch", false, {}, 0},
                      TStrictCase{"CompleteStrictSearch", false, {"--strict"}, 0},
                      TStrictCase{"SkippingSearch", true, {}, 0},
                      TStrictCase{"SkippingStrictSearch", true, {"--strict"}, 3},
                      TStrictCase{"SkippingStrictJson", true, {"--strict", "--json"}, 3}),
    [](const ::testing::TestParamInfo<TStrictCase>& info) { return std::string(info.param.Name); });

TEST(CliSkippedTest, StrictBelongsToTheSearch)
{
    // --strict is refused by open as an unknown option, a usage error with code 2.
    const TCliResult result = RunCli({"open", "--strict", "x.qbr"});
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_NE(result.Err.find("unknown option \"--strict\""), std::string::npos) << result.Err;
}

// Members that cannot be unpacked are named like the folders that cannot be read.
TEST(CliSkippedTest, AnEncryptedArchiveMemberIsNamedAndStrictFails)
{
    TempTree tree;
    const std::string rar = tree.Path("locked.rar");
    // Per the comment below, the fixture's b.txt and d.txt members are encrypted. Unreadable
    // members are named as "archive -> member" and listed in member order.
    std::filesystem::copy_file(std::string(TWINSIFTER_FIXTURES_DIR) + "/rar/test_read_format_rar4_encrypted.rar", rar);
    tree.File("eighteen bytes.txt", "eighteen bytes!!!\n"); // the members' size: they must be read

    // b.txt and d.txt are encrypted, a.txt and c.txt not.
    const TCliResult json = RunCli({"find", "--archives", "--strict", "--json", tree.Root()});
    EXPECT_EQ(json.ExitCode, 3) << json.Err;
    const std::string reason = "\",\"reason\":\"cannot be unpacked (damaged, or locked by a password)\"}";
    EXPECT_NE(json.Out.find("\"errors\":[{\"path\":\"" + rar + " -> b.txt" + reason + ",{\"path\":\"" + rar + " -> d.txt"
                            + reason + "]"),
              std::string::npos)
        << json.Out;
    EXPECT_EQ(ErrorCount(json.Out), 2);
    EXPECT_NE(json.Err.find(" 2 folders or files could not be read:\n  " + rar + " -> b.txt: cannot be unpacked"),
              std::string::npos)
        << json.Err;
}

// ctest runs this as an unprivileged user too; root reads every file.
TEST(CliSkippedTest, UnprivilegedAFileWithoutReadPermissionIsNamedAndStrictFails)
{
    // Root reads files even when they have mode 0, so the case would not fail.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not apply to root";
    TempTree tree;
    MakeTwins(tree);
    tree.File("locked.txt", "twin");
    tree.SetMode("locked.txt", 0);

    // With --strict the unreadable file gives exit 3; the JSON run below has no --strict and exits
    // 0, yet still lists the file.
    const TCliResult text = RunCli({"find", "--strict", tree.Root()});
    EXPECT_EQ(text.ExitCode, 3) << text.Err;
    EXPECT_NE(text.Out.find(tree.Path("b.txt")), std::string::npos) << "the readable twins still form their group";
    EXPECT_NE(text.Err.find("\n  " + tree.Path("locked.txt") + ": Permission denied"), std::string::npos) << text.Err;

    const TCliResult json = RunCli({"find", "--json", tree.Root()});
    EXPECT_EQ(json.ExitCode, 0) << json.Err;
    EXPECT_NE(json.Out.find("\"errors\":[{\"path\":\"" + tree.Path("locked.txt") + "\",\"reason\":\"Permission denied\"}]"),
              std::string::npos)
        << json.Out;
}

TEST(CliSkippedTest, TextOutputEscapesControlCharactersAndInvalidUtf8)
{
    TempTree tree;
    struct TName {
        std::string Raw;
        std::string Shown;
    };
    // Each byte that is a control character, DEL or not valid UTF-8 is shown as a lowercase \xNN
    // escape. A valid UTF-8 é stays as it is. The escape also applies to folder names.
    const std::vector<TName> names = {{"new\nline.txt", "new\\x0aline.txt"},
                                      {"esc\x1b[2J.txt", "esc\\x1b[2J.txt"},
                                      {"cr\rtab\t.txt", "cr\\x0dtab\\x09.txt"},
                                      {"bad\xff.txt", "bad\\xff.txt"},
                                      {"del\x7f.txt", "del\\x7f.txt"},
                                      {"fine \xc3\xa9.txt", "fine \xc3\xa9.txt"},
                                      {"folder\x1b/inner.txt", "folder\\x1b/inner.txt"}};
    for (const TName& name : names)
        tree.File(name.Raw, "same");
    // plain/inner.txt matches folder\x1b/inner.txt, so the two folders are duplicate folders.
    tree.File("plain/inner.txt", "same");

    const TCliResult result = RunCli({"find", "--duplicate-folders", tree.Root()});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const std::string& out = result.Out;
    for (const TName& name : names)
        EXPECT_NE(out.find("  " + tree.Path(name.Shown) + "\n"), std::string::npos) << name.Shown << "\n" << out;
    EXPECT_NE(out.find("\n  " + tree.Path("folder\\x1b/") + "\n"), std::string::npos) << "a duplicate folder\n" << out;
    // c >= 0 matters where char is signed: bytes of 0x80 and above are negative, so the é's bytes
    // are not counted as control characters.
    EXPECT_EQ(std::count_if(out.begin(), out.end(),
                            [](char c) { return (c >= 0 && c < 0x20 && c != '\n') || c == 0x7f; }),
              0)
        << out;
    // Heading, group line, one line per file, the two duplicate folders with their line, total.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), static_cast<long>(1 + 1 + names.size() + 1 + 3 + 1)) << out;
}

} // namespace ts::test
