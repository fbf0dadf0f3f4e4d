// twinsifter-cli run as a process: exit codes, errors, text and JSON output.

#include "CliRunner.h"

#include "fixtures/LoopFileSystem.h"
#include "fixtures/TempTree.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <unistd.h>
#include <vector>

namespace ts::test {

namespace {

// A small tree: two copies of a text, two copies of a larger file, one unique file, two empty files.
void MakeDuplicates(TempTree& tree)
{
    // The two text copies hold 10 bytes each, the size the JSON tests look for. The 200000-byte
    // files differ only in the third argument, and with 8 against 7, other.bin joins no group. A
    // default search leaves the empty pair out; it counts only where the empty-file method is
    // asked for.
    tree.File("a/one.txt", "same text\n");
    tree.File("a/b/two.txt", "same text\n");
    tree.SizedFile("a/big.bin", 200000, 7);
    tree.SizedFile("c/big copy.bin", 200000, 7);
    tree.SizedFile("c/other.bin", 200000, 8);
    tree.File("a/empty1", "");
    tree.File("c/empty2", "");
}

} // namespace

// One refused command line. Name becomes the test's name suffix, each "TREE" in Arguments is
// swapped for a fresh temporary root, and ErrorPart is a piece that the error text on stderr must
// contain.
struct TUsageCase {
    const char* Name;
    std::vector<std::string> Arguments;
    const char* ErrorPart;
};

class CliUsageTest : public ::testing::TestWithParam<TUsageCase> {};

// A usage error must exit with 2, name its cause on stderr and print nothing on stdout. Where TREE
// stands, the folder is real but empty, so the refusal comes from the arguments around it and not
// from a missing folder.
TEST_P(CliUsageTest, RefusesWithExitCodeTwo)
{
    TempTree tree;
    std::vector<std::string> arguments = GetParam().Arguments;
    // Every occurrence is replaced, so MoveAndCopy gets the same root as both targets and as the
    // searched folder.
    for (std::string& argument : arguments)
        if (argument == "TREE")
            argument = tree.Root();
    const TCliResult result = RunCli(arguments);
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_NE(result.Err.find(GetParam().ErrorPart), std::string::npos) << result.Err;
    EXPECT_TRUE(result.Out.empty());
}

// Methods can be given by name or by number ("1,5" elsewhere), so "7" is refused like "sound". A
// missing value is caught even in last place. --json and --archives refuse a joined "=value"
// wherever they stand. After "--", even "--x=y" is a folder name. open and restore take no search
// or action options, and --delete alone is refused for lacking --keep.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CliUsageTest,
    ::testing::Values(
        TUsageCase{"NoCommand", {}, "no command"},
        TUsageCase{"UnknownCommand", {"scan", "TREE"}, "unknown command"},
        TUsageCase{"UnknownOption", {"find", "--fast", "TREE"}, "unknown option"},
        TUsageCase{"NoFolder", {"find"}, "at least one folder"},
        TUsageCase{"MissingFolder", {"find", "/nonexistent/folder/x"}, "not a folder"},
        TUsageCase{"UnknownMethod", {"find", "--methods", "content,sound", "TREE"}, "unknown method"},
        TUsageCase{"MethodOutOfRange", {"find", "--methods", "7", "TREE"}, "unknown method"},
        TUsageCase{"BadSize", {"find", "--size", "big", "TREE"}, "--size"},
        TUsageCase{"EmptySizeRange", {"find", "--size", "5-2", "TREE"}, "empty"},
        TUsageCase{"BadDate", {"find", "--date-from", "31.12.2024", "TREE"}, "--date-from"},
        TUsageCase{"BadDateKind", {"find", "--date-kind", "born", "TREE"}, "--date-kind"},
        TUsageCase{"BadAttributes", {"find", "--attr-include", "rx", "TREE"}, "attributes"},
        TUsageCase{"BadPercent", {"find", "--name-percent", "10", "TREE"}, "--name-percent"},
        TUsageCase{"NothingToCompare", {"find", "--no-name", "--no-ext", "--no-size", "TREE"}, "nothing to compare"},
        TUsageCase{"NoTagToCompare", {"find", "--no-artist", "--no-title", "TREE"}, "nothing to compare"},
        TUsageCase{"BadArtistPercent", {"find", "--artist-percent", "40", "TREE"}, "--artist-percent"},
        TUsageCase{"RejectedMask", {"find", "--include-mask", "*.txt;[abc", "TREE"}, "[abc"},
        TUsageCase{"MissingValue", {"find", "TREE", "--save"}, "needs a value"},
        TUsageCase{"OpenWithoutFile", {"open"}, "exactly one"},
        TUsageCase{"OpenWithASearchOption", {"open", "--methods", "content", "x.qbr"}, "unknown option"},
        TUsageCase{"ActionWithoutKeep", {"find", "--delete", "TREE"}, "needs --keep"},
        TUsageCase{"TwoActions", {"find", "--keep", "oldest", "--delete", "--trash", "TREE"}, "only one"},
        TUsageCase{"MoveAndCopy", {"find", "--keep", "oldest", "--move-to", "TREE", "--copy-to", "TREE", "TREE"},
                   "only one"},
        TUsageCase{"UnknownKeepRule", {"find", "--keep", "oldest-created", "TREE"}, "--keep"},
        TUsageCase{"KeepMethodNotSearched", {"find", "--keep", "oldest", "--keep-method", "image", "TREE"},
                   "not searched"},
        TUsageCase{"ProtectWithoutKeep", {"find", "--protect", "TREE", "TREE"}, "need --keep"},
        TUsageCase{"EmptyExtension", {"find", "--keep", "oldest", "--protect-ext", ".", "TREE"}, "--protect-ext"},
        TUsageCase{"DryRunWithoutAction", {"find", "--keep", "oldest", "--dry-run", "TREE"}, "--dry-run"},
        TUsageCase{"TargetWithoutValue", {"find", "TREE", "--keep", "oldest", "--move-to"}, "needs a value"},
        TUsageCase{"ExportAsResultFile", {"find", "--export", "out.qbr", "TREE"}, "--export"},
        TUsageCase{"ExportWithoutExtension", {"find", "--export", "out", "TREE"}, "--export"},
        TUsageCase{"RestoreWithoutFolder", {"restore"}, "exactly one folder"},
        TUsageCase{"RestoreWithAnAction", {"restore", "TREE", "--delete"}, "unknown option"},
        TUsageCase{"ValueForASwitch", {"find", "--json=1", "TREE"}, "--json takes no value"},
        TUsageCase{"ValueForTheLastSwitch", {"find", "TREE", "--archives=yes"}, "--archives takes no value"},
        TUsageCase{"EmptyJoinedValue", {"find", "--size=", "TREE"}, "--size"},
        TUsageCase{"UnknownJoinedOption", {"find", "--fast=1", "TREE"}, "unknown option \"--fast\""},
        TUsageCase{"JoinedAfterDoubleDash", {"find", "--", "--x=y"}, "not a folder: --x=y"},
        TUsageCase{"JoinedMailSwitch", {"mail", "--maildir=TREE", "--subject=1"}, "--subject takes no value"},
        TUsageCase{"CacheWithUnknownArgument", {"cache", "--all"}, "unknown argument"},
        TUsageCase{"CacheWithTwoActions", {"cache", "--stats", "--clear"}, "only one"},
        TUsageCase{"CacheFileWithoutValue", {"find", "TREE", "--cache-file"}, "needs a value"}),
    [](const ::testing::TestParamInfo<TUsageCase>& info) { return std::string(info.param.Name); });

// Value may begin with "TREE", which stands for the temporary root. Others go before the option in
// both command lines.
struct TJoinedCase {
    const char* Name;
    std::vector<std::string> Others;
    std::string Option;
    std::string Value;
    const char* Left; // a file the option leaves out of the result, or nullptr
};

class CliJoinedValueTest : public ::testing::TestWithParam<TJoinedCase> {};

// "--option=VALUE" is "--option VALUE".
TEST_P(CliJoinedValueTest, GivesWhatTheSeparateValueGives)
{
    const TJoinedCase& c = GetParam();
    TempTree tree;
    MakeDuplicates(tree);
    // "TREE/c" becomes the root followed by "/c": substr(4) keeps everything after the
    // placeholder.
    const std::string value = c.Value.starts_with("TREE") ? tree.Root() + c.Value.substr(4) : c.Value;
    std::vector<std::string> separate = {"find", "--json"};
    separate.insert(separate.end(), c.Others.begin(), c.Others.end());
    // Copied before the option is appended, so both lines share "find --json" and Others and
    // differ only in how the option is written.
    std::vector<std::string> joined = separate;
    separate.insert(separate.end(), {c.Option, value, tree.Root()});
    joined.insert(joined.end(), {c.Option + "=" + value, tree.Root()});

    // The separate form must succeed first, or the comparison would say nothing about the joined
    // one.
    const TCliResult expected = RunCli(separate);
    ASSERT_EQ(expected.ExitCode, 0) << expected.Err;
    const TCliResult result = RunCli(joined);
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(result.Out, expected.Out);
    if (c.Left != nullptr) {
        EXPECT_EQ(result.Out.find(c.Left), std::string::npos) << result.Out;
    }
}

// ">100" drops the 10-byte one.txt, while "0-1" drops the 200000-byte files. "--methods empty"
// leaves only the empty pair. "*=*;*.txt" must split at the first '=' only, keeping the mask's own
// '=', so just the .txt files pass. "--exclude TREE/c" drops c and with it "big copy.bin". The
// last three cases check only that both forms agree.
INSTANTIATE_TEST_SUITE_P(
    Options, CliJoinedValueTest,
    ::testing::Values(TJoinedCase{"SizeAbove", {}, "--size", ">100", "one.txt"},
                      TJoinedCase{"SizeRange", {}, "--size", "0-1", "big.bin"},
                      TJoinedCase{"Methods", {}, "--methods", "empty", "one.txt"},
                      TJoinedCase{"Mask", {}, "--include-mask", "*.bin", "one.txt"},
                      TJoinedCase{"ValueWithAnEqualsSign", {}, "--include-mask", "*=*;*.txt", "big.bin"},
                      TJoinedCase{"Exclude", {}, "--exclude", "TREE/c", "big copy.bin"},
                      TJoinedCase{"DateFrom", {}, "--date-from", "2000-01-01", nullptr},
                      TJoinedCase{"NamePercent", {"--methods", "property"}, "--name-percent", "80", nullptr},
                      TJoinedCase{"Keep", {}, "--keep", "oldest", nullptr}),
    [](const ::testing::TestParamInfo<TJoinedCase>& info) { return std::string(info.param.Name); });

TEST(CliTest, HelpListsTheCommands)
{
    // --help exits 0, and its usage text on stdout names the find command.
    const TCliResult result = RunCli({"--help"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_NE(result.Out.find("twinsifter-cli find"), std::string::npos);
}

TEST(CliTest, VersionPrintsTheProjectVersion)
{
    const TCliResult result = RunCli({"--version"});
    EXPECT_EQ(result.ExitCode, 0);
    // TWINSIFTER_VERSION is a string literal joined at compile time. Stdout must be exactly the
    // program name, a space, the version and one newline, with nothing on stderr.
    EXPECT_EQ(result.Out, "twinsifter-cli " TWINSIFTER_VERSION "\n");
    EXPECT_EQ(result.Err, "");
}

TEST(CliTest, FindPrintsContentGroupsAsJson)
{
    TempTree tree;
    MakeDuplicates(tree);
    // With no --methods, the search uses method 1, content, alone, as the leading "methods":[1]
    // shows.
    const TCliResult result = RunCli({"find", "--json", tree.Root()});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const std::string& json = result.Out;
    // rfind from position 0 can only match at the start, so this checks that the document opens
    // with the methods and then the groups array.
    EXPECT_EQ(json.rfind("{\"methods\":[1],\"groups\":[", 0), 0u) << json;
    EXPECT_NE(json.find("\"path\":\"" + tree.Path("a/one.txt") + "\",\"size\":10"), std::string::npos) << json;
    EXPECT_NE(json.find("\"path\":\"" + tree.Path("c/big copy.bin") + "\",\"size\":200000"), std::string::npos);
    // other.bin has the big pair's size but not its bytes, and the empty files are not part of
    // this search, so neither may appear.
    EXPECT_EQ(json.find("other.bin"), std::string::npos);
    EXPECT_EQ(json.find("empty1"), std::string::npos);
    // Even without --duplicate-folders, the document carries an empty folderGroups array.
    EXPECT_NE(json.find("\"folderGroups\":[]"), std::string::npos);
}

TEST(CliTest, FindWithoutDuplicatesSucceeds)
{
    TempTree tree;
    tree.File("only.txt", "alone");
    // A search that finds nothing still exits 0 and prints a zero group count and a zero total.
    const TCliResult result = RunCli({"find", "--methods", "content,empty", tree.Root()});
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_NE(result.Out.find("Same content: 0 groups"), std::string::npos) << result.Out;
    EXPECT_NE(result.Out.find("Total: 0 files"), std::string::npos);
}

TEST(CliTest, TextOutputShowsSizesAndTotals)
{
    TempTree tree;
    MakeDuplicates(tree);
    // "1,5" asks for content and empty files by number.
    const TCliResult result = RunCli({"find", "--methods", "1,5", tree.Root()});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    // 200000 bytes / 1024 = 195.3125, printed with one decimal as 195.3 KiB, then two spaces and
    // the path.
    EXPECT_NE(result.Out.find("195.3 KiB  " + tree.Path("a/big.bin")), std::string::npos) << result.Out;
    EXPECT_NE(result.Out.find("Empty files: 1 group"), std::string::npos);
    // Six files sit in groups: two 10-byte texts, two 200000-byte files and two empty ones. 400020
    // bytes / 1024 ≈ 390.64, so 390.6 KiB. The empty-file line writes "1 group" in the singular.
    EXPECT_NE(result.Out.find("Total: 6 files in groups, 390.6 KiB"), std::string::npos) << result.Out;
}

TEST(CliTest, FilterAndExcludeNarrowTheSearch)
{
    TempTree tree;
    MakeDuplicates(tree);
    // The mask is upper case yet matches one.txt, so masks ignore letter case.
    const TCliResult masked = RunCli({"find", "--json", "--include-mask", "*.TXT", tree.Root()});
    ASSERT_EQ(masked.ExitCode, 0) << masked.Err;
    EXPECT_NE(masked.Out.find("one.txt"), std::string::npos);
    EXPECT_EQ(masked.Out.find("big.bin"), std::string::npos);

    // Excluding c leaves big.bin with no copy in the search, so it forms no group. The text pair,
    // both under a, still does.
    const TCliResult excluded = RunCli({"find", "--json", "--exclude", tree.Path("c"), tree.Root()});
    ASSERT_EQ(excluded.ExitCode, 0) << excluded.Err;
    EXPECT_NE(excluded.Out.find("one.txt"), std::string::npos);
    EXPECT_EQ(excluded.Out.find("big.bin"), std::string::npos) << "its copy lies in the excluded folder";

    // ">1" drops the 10-byte texts but keeps the 200000-byte pair.
    const TCliResult sized = RunCli({"find", "--json", "--size", ">1", tree.Root()});
    ASSERT_EQ(sized.ExitCode, 0) << sized.Err;
    EXPECT_EQ(sized.Out.find("one.txt"), std::string::npos);
    EXPECT_NE(sized.Out.find("big.bin"), std::string::npos);
}

TEST(CliTest, InvalidUtf8NamesAreEscapedReversibly)
{
    TempTree tree;
    tree.File("bad\xff name.txt", "twin");
    tree.File("good.txt", "twin");
    const TCliResult result = RunCli({"find", "--json", tree.Root()});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_NE(result.Out.find("bad\\udcff name.txt"), std::string::npos) << result.Out;
}

// Groups are shown as 1, 2, 3 per method, whatever the engine's numbers are; duplicate
// folders come after them.
TEST(CliTest, GroupsAreNumberedFromOnePerMethod)
{
    TempTree tree;
    // File k holds k + 1 bytes, so the 40 sizes all differ and none of these files has a twin.
    // "first twin" (10 bytes) and "second twin pair" (16 bytes) match u/9.txt and u/15.txt in size
    // only.
    for (int k = 0; k < 40; ++k) // unique files ahead of the groups in the engine's order
        tree.File("u/" + std::to_string(k) + ".txt", std::string(static_cast<std::size_t>(k + 1), 'u'));
    tree.File("d1/a.txt", "first twin");
    tree.File("d2/a.txt", "first twin");
    tree.File("x/b.txt", "second twin pair");
    tree.File("x/c.txt", "second twin pair"); // one folder: no duplicate folders
    tree.File("e1", "");
    tree.File("e2", "");
    // d1 and d2 each hold an a.txt with the same bytes, so together they form the one folder
    // group. x keeps its pair in a single folder.
    const std::vector<std::string> arguments{"--methods", "content,empty", "--duplicate-folders", tree.Root()};

    std::vector<std::string> text{"find"};
    text.insert(text.end(), arguments.begin(), arguments.end());
    const TCliResult printed = RunCli(text);
    ASSERT_EQ(printed.ExitCode, 0) << printed.Err;
    std::vector<std::string> headers;
    // Captures each whole header, such as "[group 2]" or "[duplicate folders 3]", in order of
    // appearance.
    static const std::regex header(R"re(\[(group|duplicate folders) (\d+)\])re");
    for (auto it = std::sregex_iterator(printed.Out.begin(), printed.Out.end(), header); it != std::sregex_iterator(); ++it)
        headers.push_back((*it)[0]);
    // In the text output, the two content groups come first, then the folder group numbered 3
    // after them, then the empty-file section starting again at 1.
    EXPECT_EQ(headers, (std::vector<std::string>{"[group 1]", "[group 2]", "[duplicate folders 3]", "[group 1]"}))
        << printed.Out;

    std::vector<std::string> json{"find", "--json"};
    json.insert(json.end(), arguments.begin(), arguments.end());
    const TCliResult listed = RunCli(json);
    ASSERT_EQ(listed.ExitCode, 0) << listed.Err;
    std::vector<std::string> numbers;
    // Captures the method, the shown group number and whether a files or a folders array follows.
    static const std::regex number(R"re("method":(\d+),"group":(\d+),"(files|folders)")re");
    for (auto it = std::sregex_iterator(listed.Out.begin(), listed.Out.end(), number); it != std::sregex_iterator(); ++it)
        numbers.push_back(std::string((*it)[1]) + ":" + std::string((*it)[2]) + " " + std::string((*it)[3]));
    // In JSON, the folder group comes after every file group, yet it still carries method 1 and
    // number 3, matching the text.
    EXPECT_EQ(numbers, (std::vector<std::string>{"1:1 files", "1:2 files", "5:1 files", "1:3 folders"})) << listed.Out;
}

// The export's group column carries the numbers the printed output shows, not the engine's.
TEST(CliTest, TheCsvExportNumbersGroupsAsThePrintedOutput)
{
    TempTree tree;
    for (int k = 0; k < 40; ++k) // unique files ahead of the groups in the engine's order
        tree.File("u/" + std::to_string(k) + ".txt", std::string(static_cast<std::size_t>(k + 1), 'u'));
    tree.File("d1/a.txt", "first twin");
    tree.File("d2/a.txt", "first twin");
    tree.File("x/b.txt", "second twin pair");
    tree.File("x/c.txt", "second twin pair");
    tree.File("e1", "");
    tree.File("e2", "");
    TempTree out;
    const std::string csv = out.Path("groups.csv");
    // Same tree as the test above. Here --export writes a CSV, and the group numbers in it are
    // read back.
    const TCliResult result = RunCli({"find", "--methods", "content,empty", "--export", csv, tree.Root()});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    // The fourth value of each line; no name here holds a ";".
    std::vector<std::string> groups;
    const std::string written = ReadAll(csv);
    std::size_t start = 0;
    // Lines end with "\r\n". Each pass takes one line and moves start past the two-byte break, and
    // any text after the last break is not read.
    for (std::size_t end = written.find("\r\n"); end != std::string::npos; end = written.find("\r\n", start)) {
        std::string line = written.substr(start, end - start);
        // Drops three fields. If a line had no ';', find returns npos, npos + 1 wraps to 0, and
        // erase removes nothing.
        for (int k = 0; k < 3; ++k)
            line.erase(0, line.find(';') + 1);
        groups.push_back(line.substr(0, line.find(';')));
        start = end + 2;
    }
    // The header row gives "Group", then each file row gives one value: the d1/d2 pair as 1, the x
    // pair as 2, and the empty pair as 1 again, each in quotes.
    EXPECT_EQ(groups, (std::vector<std::string>{"\"Group\"", "\"1\"", "\"1\"", "\"2\"", "\"2\"", "\"1\"", "\"1\""})) << written;
}

// The groups of a --json output: per method, the paths of each group.
std::set<std::pair<int, std::set<std::string>>> GroupSets(const std::string& json)
{
    // Matches each file-group object. The group number, which may be negative, is matched but not
    // kept, and the files array runs to its first ']'. Folder groups use "folders" and so never
    // match.
    static const std::regex group(R"re(\{"method":(\d+),"group":-?\d+,"files":\[([^\]]*)\]\})re");
    // A path is read up to its closing quote, stepping over backslash escapes, and is kept as
    // escaped.
    static const std::regex path(R"re("path":"((?:[^"\\]|\\.)*)")re");
    // A set of (method, path set) pairs ignores the order of groups and of their files, and two
    // identical groups of one method count once.
    std::set<std::pair<int, std::set<std::string>>> sets;
    for (auto it = std::sregex_iterator(json.begin(), json.end(), group); it != std::sregex_iterator(); ++it) {
        const std::string files = (*it)[2];
        std::set<std::string> paths;
        for (auto p = std::sregex_iterator(files.begin(), files.end(), path); p != std::sregex_iterator(); ++p)
            paths.insert((*p)[1]);
        // stoi of the first capture gives the method number.
        sets.emplace(std::stoi((*it)[1]), std::move(paths));
    }
    return sets;
}

// Saves a search to a result file, opens it again and wants the same groups. Three roots are
// searched, and x adds a third copy of "same text\n" whose name holds <, > and ;, which the saved
// file must carry through.
TEST(CliTest, SavedResultOpensToTheSameGroups)
{
    TempTree tree;
    MakeDuplicates(tree);
    tree.File("x/quote<and>;semi.txt", "same text\n");
    const std::string saved = tree.Path("result.qbr");
    const TCliResult found = RunCli({"find", "--json", "--methods", "content,empty,property", "--duplicate-folders",
                                     "--save", saved, tree.Path("a"), tree.Path("c"), tree.Path("x")});
    ASSERT_EQ(found.ExitCode, 0) << found.Err;
    const TCliResult opened = RunCli({"open", "--json", saved});
    ASSERT_EQ(opened.ExitCode, 0) << opened.Err;
    // A search orders its content groups by whole-file hashes, a result file by its
    // checksums: the same groups, perhaps in another order.
    EXPECT_EQ(GroupSets(opened.Out), GroupSets(found.Out));
    // The search must yield three distinct (method, paths) pairs.
    EXPECT_EQ(GroupSets(found.Out).size(), 3u);
    // Folder groups are compared from the "folderGroups" key to the end of the output, so their
    // order and numbering must match too.
    const auto folderGroups = [](const std::string& out) { return out.substr(out.find("\"folderGroups\"")); };
    EXPECT_EQ(folderGroups(opened.Out), folderGroups(found.Out));
    EXPECT_NE(opened.Out.find("quote<and>;semi.txt"), std::string::npos);
}

TEST(CliTest, ArchiveMembersAreNamedThroughTheirArchive)
{
    TempTree tree;
    const std::string rar = tree.Path("box.rar");
    // The fixture is copied in, so the tree holds nothing but the archive.
    std::filesystem::copy_file(std::string(TWINSIFTER_FIXTURES_DIR) + "/rar/test_read_format_rar.rar", rar);
    const TCliResult plain = RunCli({"find", "--json", tree.Root()});
    ASSERT_EQ(plain.ExitCode, 0) << plain.Err;
    EXPECT_NE(plain.Out.find("\"groups\":[]"), std::string::npos) << "without --archives an archive is a file";

    // With --archives, the members are searched. A member is named as the archive path, " -> ",
    // then its path inside the archive; here both 20-byte members appear.
    const TCliResult opened = RunCli({"find", "--json", "--archives", tree.Root()});
    ASSERT_EQ(opened.ExitCode, 0) << opened.Err;
    EXPECT_NE(opened.Out.find("\"path\":\"" + rar + " -> test.txt\",\"size\":20"), std::string::npos) << opened.Out;
    EXPECT_NE(opened.Out.find("\"path\":\"" + rar + " -> testdir/test.txt\",\"size\":20"), std::string::npos);
}

// A file with another name outside the searched folder frees nothing when it goes: its
// link count shows, and only where it is above 1.
TEST(CliTest, JsonGivesTheLinkCountOfAFileWithOtherNames)
{
    TempTree tree;
    tree.File("data/a.txt", "same words");
    tree.File("data/b.txt", "same words");
    tree.Folder("elsewhere");
    // Two more hard links outside data raise a.txt's link count to 3. Only data is searched, so
    // the walk never sees them.
    tree.HardLink("data/a.txt", "elsewhere/a-link.txt");
    tree.HardLink("data/a.txt", "elsewhere/a-link2.txt");
    const TCliResult found = RunCli({"find", "--json", tree.Path("data")});
    ASSERT_EQ(found.ExitCode, 0) << found.Err;
    // a.txt ends with "links":3, while b.txt, which has one name, has no links key at all.
    EXPECT_NE(found.Out.find("\"path\":\"" + tree.Path("data/a.txt") + "\",\"size\":10,\"marked\":false,\"links\":3}"),
              std::string::npos)
        << found.Out;
    EXPECT_NE(found.Out.find("\"path\":\"" + tree.Path("data/b.txt") + "\",\"size\":10,\"marked\":false}"),
              std::string::npos)
        << found.Out;
}

// On a file system that shares blocks: a reflinked pair holds one copy of its data,
// which the listing says; a plain pair does not. (Two names of one inode are one file
// to the walk, listed once.)
TEST(CliTest, JsonSaysWhichFilesShareTheirData)
{
    TempTree tree;
    // Mounts an XFS file system inside the tree. Where that cannot be done, the test is skipped
    // with the reason Why() gives.
    const LoopFileSystem fileSystem(tree, "xfs");
    if (!fileSystem.Mounted())
        GTEST_SKIP() << fileSystem.Why();
    // Folder() is joined straight to "reflink/a", so it carries its own trailing separator.
    const std::string folder = fileSystem.Folder();
    tree.File(folder + "reflink/a", "reflinked words");
    // b is made as a reflink copy of a, sharing its blocks. The plain pair gets the same bytes
    // written twice.
    ASSERT_TRUE(ReflinkCopy(tree.Path(folder + "reflink/a"), tree.Path(folder + "reflink/b")));
    tree.File(folder + "plain/a", "plain words");
    tree.File(folder + "plain/b", "plain words");
    // sync() flushes buffered writes to the file system before the search runs.
    sync();
    const TCliResult found = RunCli({"find", "--json", tree.Path(folder)});
    ASSERT_EQ(found.ExitCode, 0) << found.Err;
    // "reflinked words" is 15 bytes and "plain words" is 11. Only the reflinked pair carries
    // "shared":true.
    for (const auto& [name, entry] : {std::pair{"reflink/a", ",\"size\":15,\"marked\":false,\"shared\":true}"},
                                      {"reflink/b", ",\"size\":15,\"marked\":false,\"shared\":true}"},
                                      {"plain/a", ",\"size\":11,\"marked\":false}"},
                                      {"plain/b", ",\"size\":11,\"marked\":false}"}})
        EXPECT_NE(found.Out.find("\"path\":\"" + tree.Path(folder + name) + "\"" + entry), std::string::npos)
            << name << ": " << found.Out;
}

// A TIFF whose directory lies beyond its end, loose and as a ZIP member, once
// ended the whole program: it is a file without a picture.
TEST(CliTest, DamagedPictureLeavesTheSearchRunning)
{
    // Each fixture runs in a fresh tree, and the ZIP one needs --archives for its member to be
    // read. Either way, the search must finish with exit 0 and no groups.
    for (const auto& [fixture, archives] : {std::pair{"damaged.tif", false}, {"damaged-tif.zip", true}}) {
        SCOPED_TRACE(fixture);
        TempTree tree;
        std::filesystem::copy_file(std::string(TWINSIFTER_FIXTURES_DIR) + "/pictures/" + fixture, tree.Path(fixture));
        std::vector<std::string> arguments = {"find", "--json", "--methods", "image", tree.Root()};
        if (archives)
            arguments.push_back("--archives");
        const TCliResult result = RunCli(arguments);
        EXPECT_EQ(result.ExitCode, 0) << result.Err;
        EXPECT_NE(result.Out.find("\"groups\":[]"), std::string::npos) << result.Out;
    }
}

// GraphicsMagick would hand an EPS to Ghostscript, whose complaints about a damaged
// one went to our stdout; the JSON document must stay the only thing printed.
TEST(CliTest, DamagedEpsLeavesTheJsonWhole)
{
    TempTree tree;
    const std::string damaged = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 8 8\n\xC3\x28{ undefinedname }\n";
    // Three files hold the same damaged bytes, one of them under a .pcx name. None yields a
    // picture, so no image group forms despite the equal bytes.
    tree.File("drawing.eps", damaged);
    tree.File("copy.eps", damaged);
    tree.File("page.pcx", damaged);
    const TCliResult result = RunCli({"find", "--json", "--methods", "image", tree.Root()});
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    // Nothing may reach stderr either, and stdout must parse as one JSON document with an empty
    // groups array.
    EXPECT_EQ(result.Err, "");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(result.Out), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << result.Out;
    EXPECT_TRUE(document.object().value("groups").toArray().isEmpty()) << result.Out;
}

TEST(CliTest, AMissingLibraryIsAWarning)
{
    TempTree tree;
    tree.File("a.txt", "twin");
    tree.File("b.txt", "twin");
    // The --library file does not exist. The search still runs and exits 0, and stderr carries a
    // warning that names the file.
    const TCliResult result = RunCli({"find", "--json", "--library", tree.Path("Library.xml"), tree.Root()});
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_NE(result.Err.find("warning"), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find("Library.xml"), std::string::npos) << result.Err;
    EXPECT_NE(result.Out.find("a.txt"), std::string::npos);
}

// One failing open. Content is written as the file's bytes. nullptr with Folder false leaves the
// path missing, and Folder true makes a folder named like a result file.
struct TOpenFailure {
    const char* Name;
    const char* Content; // nullptr: the path is a folder or missing
    bool Folder;
};

class CliOpenFailureTest : public ::testing::TestWithParam<TOpenFailure> {};

// A result that cannot be opened ends with exit 1, unlike the 2 of a usage error, with exactly one
// line of error text and nothing on stdout.
TEST_P(CliOpenFailureTest, FailsWithOneLine)
{
    TempTree tree;
    std::string path = tree.Path("result.qbr");
    if (GetParam().Folder)
        path = tree.Folder("folder.qbr");
    else if (GetParam().Content)
        tree.File("result.qbr", std::string(GetParam().Content, std::char_traits<char>::length(GetParam().Content) + 1));
    const TCliResult result = RunCli({"open", path});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << result.Err;
    EXPECT_TRUE(result.Out.empty());
}

// "\x7f" "ELF" is split because a hex escape takes every hex digit after \x, and E is one. Joined,
// it would be a single out-of-range escape instead of a 0x7F byte followed by ELF.
INSTANTIATE_TEST_SUITE_P(Files, CliOpenFailureTest,
                         ::testing::Values(TOpenFailure{"Missing", nullptr, false},
                                           TOpenFailure{"Folder", nullptr, true},
                                           TOpenFailure{"Binary", "\x7f" "ELF", false},
                                           TOpenFailure{"NotAResult", "hello\r\nworld", false}),
                         [](const ::testing::TestParamInfo<TOpenFailure>& info) { return std::string(info.param.Name); });

} // namespace ts::test
