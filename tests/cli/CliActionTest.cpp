// twinsifter-cli acting on results: automatic marking, file actions with their checks
// and report, restore of moved files, and exports.

#include "CliRunner.h"

#include "fixtures/ArchiveBytes.h"
#include "fixtures/LoopFileSystem.h"
#include "fixtures/TempTree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sys/stat.h>

namespace ts::test {

namespace {

namespace fs = std::filesystem;

using TEnvironment = std::vector<std::pair<std::string, std::string>>;

// Sets the access and modification times alike, in whole seconds. The ASSERT returns only from
// this helper, so the calling test goes on after a failure here.
void SetModified(const std::string& path, std::int64_t seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Birth time in nanoseconds, or nullopt when statx fails or the file system reports no birth time.
// The skip in CliKeepRuleTest rests on this.
std::optional<std::int64_t> BirthNs(const std::string& path)
{
    struct statx info {};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &info) != 0 || (info.stx_mask & STATX_BTIME) == 0)
        return std::nullopt;
    return info.stx_btime.tv_sec * 1'000'000'000LL + info.stx_btime.tv_nsec;
}

// File systems stamp births in clock ticks: the file is written again until it is
// born after the earlier one.
std::string FileBornAfter(TempTree& tree, std::string_view relative, std::string_view content,
                          const std::string& earlier)
{
    // Writes, compares and removes until the new birth is later. std::optional compares the two
    // values when both are set.
    for (;;) {
        const std::string path = tree.File(relative, content);
        if (BirthNs(path) > BirthNs(earlier))
            return path;
        fs::remove(path);
    }
}

// Every regular file below the folder with its bytes, by path relative to it; the
// record that a move keeps in its target is none of them.
std::map<std::string, std::string> FilesBelow(const std::string& folder)
{
    // A sorted map, so two trees compare equal only when the same relative paths hold the same
    // bytes.
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().filename() != ".twinsifter-moved")
            files[fs::relative(entry.path(), folder).string()] = ReadAll(entry.path().string());
    return files;
}

// The files a JSON listing shows marked, relative to the root.
std::set<std::string> MarkedFiles(const std::string& json, const std::string& root)
{
    // Only entries whose fields run path, size, marked, with marked true, match; unmarked entries
    // never do. substr drops the root, which every listed path begins with, leaving for example
    // "a/one.txt".
    static const std::regex marked(R"re("path":"([^"]*)","size":\d+,"marked":true)re");
    std::set<std::string> files;
    for (auto it = std::sregex_iterator(json.begin(), json.end(), marked); it != std::sregex_iterator(); ++it)
        files.insert(it->str(1).substr(root.size()));
    return files;
}

// "ROOT/" stands for the tree's root.
std::vector<std::string> WithRoot(std::vector<std::string> texts, const TempTree& tree)
{
    // The five replaced characters include the slash, and Root() ends with one, so "ROOT/a"
    // becomes the root followed by "a".
    for (std::string& text : texts)
        for (std::size_t at = text.find("ROOT/"); at != std::string::npos; at = text.find("ROOT/", at))
            text.replace(at, 5, tree.Root());
    return texts;
}

std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Where a move or copy into target puts the file.
std::string Mirrored(const TempTree& target, const std::string& path)
{
    // The absolute path is rebuilt below the target: its leading '/' is dropped and the rest is
    // joined to the target root, so /x/b/two.bin lands at the target root plus x/b/two.bin.
    return target.Root() + path.substr(1);
}

// Two equal files of 20 000 bytes: a/one.bin is the older, b/two.bin the newer one,
// which --keep oldest-modified marks.
class CliActionFixture : public ::testing::Test {
protected:
    // Both files come from the same arguments and so hold equal bytes; 20480 bytes appear as 20.0
    // KiB in the reports. one_ gets the older time, so the rule keeps one_ and marks two_.
    // content_ is read before any action and serves as the reference for every later check.
    void SetUp() override
    {
        one_ = tree_.SizedFile("a/one.bin", 20480, 3);
        two_ = tree_.SizedFile("b/two.bin", 20480, 3);
        SetModified(one_, 1'000'000'000);
        SetModified(two_, 1'100'000'000);
        content_ = ReadAll(two_);
    }

    TCliResult Act(const std::vector<std::string>& options, const TEnvironment& environment = {})
    {
        // Builds find --keep oldest-modified, then the options, then the root as the last
        // argument.
        return RunCli(Joined(Joined({"find", "--keep", "oldest-modified"}, options), {tree_.Root()}), environment);
    }

    TempTree tree_;
    // Starts empty; the target folder for moves and copies.
    TempTree target_;
    std::string one_;
    std::string two_;
    std::string content_;
};

} // namespace

// Rule goes to --keep; Kept is the one of the three files it must leave unmarked.
struct TKeepCase {
    const char* Rule;
    const char* Kept;
};

class CliKeepRuleTest : public ::testing::TestWithParam<TKeepCase> {};

TEST_P(CliKeepRuleTest, MarksEveryFileButTheOneThatStays)
{
    // Born p, q, r; modified q, r, p; sizes r, p, q (from small to large).
    TempTree tree;
    // Sizes of 20, 30 and 10 bytes make r the smallest and q the largest.
    const std::string p = tree.File("p/dup.txt", std::string(20, 'p'));
    // Rules based on birth time cannot be checked without birth times, so the whole case is
    // skipped.
    if (!BirthNs(p))
        GTEST_SKIP() << "this file system records no birth times";
    const std::string q = FileBornAfter(tree, "q/dup.txt", std::string(30, 'q'), p);
    const std::string r = FileBornAfter(tree, "r/dup.txt", std::string(10, 'r'), q);
    // Modified order q, r, p: oldest-modified keeps q and newest-modified keeps p.
    SetModified(q, 1'000'000'000);
    SetModified(r, 1'100'000'000);
    SetModified(p, 1'200'000'000);

    // property with --no-size must put the three files into one group by their shared name
    // dup.txt, although their sizes differ.
    const TCliResult result =
        RunCli({"find", "--methods", "property", "--no-size", "--keep", GetParam().Rule, "--json", tree.Root()});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    // Every file except the kept one is expected marked; for smallest that is p and q.
    std::set<std::string> expected{"p/dup.txt", "q/dup.txt", "r/dup.txt"};
    expected.erase(GetParam().Kept);
    EXPECT_EQ(MarkedFiles(result.Out, tree.Root()), expected) << result.Out;
}

INSTANTIATE_TEST_SUITE_P(Rules, CliKeepRuleTest,
                         ::testing::Values(TKeepCase{"oldest", "p/dup.txt"}, TKeepCase{"newest", "r/dup.txt"},
                                           TKeepCase{"oldest-modified", "q/dup.txt"},
                                           TKeepCase{"newest-modified", "p/dup.txt"},
                                           TKeepCase{"smallest", "r/dup.txt"}, TKeepCase{"largest", "q/dup.txt"}),
                         [](const ::testing::TestParamInfo<TKeepCase>& info) {
                             // Test names may not contain '-', so "oldest-modified" becomes
                             // "oldestmodified".
                             std::string name = info.param.Rule;
                             std::erase(name, '-');
                             return name;
                         });

struct TProtectCase {
    const char* Name;
    std::vector<std::string> Options;
    std::set<std::string> Marked;
};

class CliProtectTest : public ::testing::TestWithParam<TProtectCase> {};

// Protected files are never marked; one of them stays in place of the rule's choice.
TEST_P(CliProtectTest, ProtectedFilesStayUnmarked)
{
    TempTree tree;
    // Folders that exist, so that only their paths make the difference.
    tree.Folder("A");
    tree.Folder("a/su");
    // All four files hold the same bytes, so they form one content group.
    const char* const names[] = {"a/one.txt", "a/sub/two.txt", "c/three.jpg", "c/four"};
    std::int64_t modified = 1'000'000'000;
    for (const char* name : names) {
        tree.File(name, "same\n");
        // Times rise by 1000 s per file and are added before use: a/one.txt gets 1 000 001 000 and
        // c/four gets 1 000 004 000. That makes a/one.txt the oldest, and it stays when nothing is
        // protected.
        SetModified(tree.Path(name), modified += 1000);
    }
    const TCliResult result = RunCli(Joined(Joined({"find", "--keep", "oldest-modified", "--json"},
                                                   WithRoot(GetParam().Options, tree)),
                                            {tree.Root()}));
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(MarkedFiles(result.Out, tree.Root()), GetParam().Marked) << result.Out;
}

INSTANTIATE_TEST_SUITE_P(
    Options, CliProtectTest,
    ::testing::Values(
        TProtectCase{"Nothing", {}, {"a/sub/two.txt", "c/three.jpg", "c/four"}},
        TProtectCase{"FolderAndBelow", {"--protect", "ROOT/a"}, {"c/three.jpg", "c/four"}},
        TProtectCase{"SubfolderOnly", {"--protect", "ROOT/a/sub/"}, {"a/one.txt", "c/three.jpg", "c/four"}},
        TProtectCase{"FolderOfOtherCase", {"--protect", "ROOT/A"}, {"a/sub/two.txt", "c/three.jpg", "c/four"}},
        TProtectCase{"NameThatOnlyBeginsAlike", {"--protect", "ROOT/a/su"}, {"a/sub/two.txt", "c/three.jpg", "c/four"}},
        TProtectCase{"Everything", {"--protect", "ROOT/"}, {}},
        TProtectCase{"ExtensionOfOtherCase", {"--protect-ext", ".JPG"}, {"a/one.txt", "a/sub/two.txt"}},
        TProtectCase{"ExtensionWithoutDot", {"--protect-ext", "txt"}, {"c/three.jpg"}},
        TProtectCase{"FilesWithoutExtension",
                     {"--protect-ext", "(none)"},
                     {"a/one.txt", "a/sub/two.txt", "c/three.jpg"}},
        TProtectCase{"FolderAndExtension", {"--protect", "ROOT/c", "--protect-ext", ".txt"}, {}}),
    [](const ::testing::TestParamInfo<TProtectCase>& info) { return std::string(info.param.Name); });

// A protected folder is known by what it is, not by its path text; a folder that does
// not exist is a mistake in the command.
TEST(CliProtectIdentityTest, ProtectsTheFolderByAnyPathAndRefusesAMissingOne)
{
    // one.txt is the older file, so two.txt is the rule's choice. via is a symbolic link to real,
    // so each folder has two path texts.
    TempTree tree;
    SetModified(tree.File("real/keep/one.txt", "same\n"), 1'000'000'000);
    SetModified(tree.File("real/other/two.txt", "same\n"), 1'100'000'000);
    tree.Symlink(tree.Path("real"), "via");
    struct TCase {
        const char* Name;
        std::string Search;
        std::string Protect; // "" for none
        std::set<std::string> Marked;
    };
    // Each case uses one path text for the search and the other for --protect. Marked is relative
    // to the tree root, so it also shows which text the listing used.
    const TCase cases[] = {
        {"nothing protected", tree.Path("via/"), "", {"via/other/two.txt"}},
        {"searched through a link", tree.Path("via/"), tree.Path("real/other"), {"via/keep/one.txt"}},
        {"protected through a link", tree.Path("real/"), tree.Path("via/other/"), {"real/keep/one.txt"}},
        {"a folder above, through a link", tree.Path("real/other/"), tree.Path("via"), {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> arguments = {"find", "--keep", "oldest-modified", "--json"};
        if (!c.Protect.empty())
            arguments.insert(arguments.end(), {"--protect", c.Protect});
        arguments.push_back(c.Search);
        // real/other/ alone holds one file and forms no group, so the fourth case adds real/keep/.
        // via then covers both folders, and nothing is marked.
        if (c.Search == tree.Path("real/other/"))
            arguments.push_back(tree.Path("real/keep/"));
        const TCliResult result = RunCli(arguments);
        ASSERT_EQ(result.ExitCode, 0) << result.Err;
        EXPECT_EQ(MarkedFiles(result.Out, tree.Root()), c.Marked) << result.Out;
    }

    // A missing --protect folder ends the run with exit code 2 before --delete acts, so two.txt
    // keeps its bytes.
    const TCliResult missing = RunCli({"find", "--keep", "oldest", "--protect", tree.Path("nosuch"), "--delete",
                                       tree.Root()});
    EXPECT_EQ(missing.ExitCode, 2);
    EXPECT_NE(missing.Err.find("--protect: no such folder"), std::string::npos) << missing.Err;
    EXPECT_EQ(ReadAll(tree.Path("real/other/two.txt")), "same\n");
}

TEST(CliMarkTest, KeepMethodMarksOnlyThatMethodsGroups)
{
    TempTree tree;
    SetModified(tree.File("a/one.txt", "same\n"), 1'000'000'000);
    SetModified(tree.File("b/two.txt", "same\n"), 1'100'000'000);
    SetModified(tree.File("a/empty1", ""), 1'000'000'000);
    SetModified(tree.File("b/empty2", ""), 1'100'000'000);
    // Two groups: the equal texts by content and the two empty files. --keep-method empty applies
    // the rule to the empty group only and marks b/empty2, the newer file.
    const TCliResult result = RunCli({"find", "--methods", "content,empty", "--keep", "oldest-modified",
                                      "--keep-method", "empty", "--json", tree.Root()});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(MarkedFiles(result.Out, tree.Root()), std::set<std::string>{"b/empty2"}) << result.Out;

    // Without --keep-method both groups are marked: b/two.txt, shown with its 5 bytes after the
    // mark column, and b/empty2.
    const TCliResult text = RunCli({"find", "--methods", "content,empty", "--keep", "oldest-modified", tree.Root()});
    ASSERT_EQ(text.ExitCode, 0) << text.Err;
    EXPECT_NE(text.Out.find("*        5 B  " + tree.Path("b/two.txt")), std::string::npos) << text.Out;
    EXPECT_NE(text.Out.find("marked (*): 2 files"), std::string::npos) << text.Out;
}

enum class TAct { Delete, Trash, Move, Copy };

struct TActionCase {
    const char* Name;
    TAct Act;
    bool DryRun;
};

class CliActionTest : public CliActionFixture, public ::testing::WithParamInterface<TActionCase> {};

TEST_P(CliActionTest, HandlesTheMarkedFileOnly)
{
    const TActionCase& test = GetParam();
    // HOME and XDG_DATA_HOME point into this tree, so a trashed file goes under its
    // .local/share/Trash/files and not into the user's trash.
    TempTree home;
    std::vector<std::string> options;
    switch (test.Act) {
    case TAct::Delete: options = {"--delete"}; break;
    case TAct::Trash: options = {"--trash"}; break;
    case TAct::Move: options = {"--move-to", target_.Root()}; break;
    case TAct::Copy: options = {"--copy-to", target_.Root()}; break;
    }
    if (test.DryRun)
        options.push_back("--dry-run");
    const TCliResult result =
        Act(options, {{"HOME", home.Root()}, {"XDG_DATA_HOME", home.Path(".local/share")}});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;

    const bool transfers = test.Act == TAct::Move || test.Act == TAct::Copy;
    const std::string mirrored = Mirrored(target_, two_);
    // rfind at 0 checks that the output begins with the line for two_; a move or copy adds the
    // arrow and the mirrored path.
    EXPECT_EQ(result.Out.rfind(two_ + (transfers ? " -> " + mirrored : "") + " - ok\n", 0), 0u) << result.Out;
    // 20480 bytes are 20.0 KiB, and the summary counts one file.
    EXPECT_NE(result.Out.find(": 20.0 KiB; 1 file ok, 0 failed"), std::string::npos) << result.Out;
    // The note appears exactly in dry runs.
    EXPECT_EQ(result.Out.find("nothing was touched") != std::string::npos, test.DryRun) << result.Out;

    EXPECT_EQ(ReadAll(one_), content_) << "the file that stays";
    // two_ is gone only after a real delete, trash or move; a copy and every dry run leave it in
    // place.
    const bool twoStays = test.DryRun || test.Act == TAct::Copy;
    EXPECT_EQ(fs::exists(two_), twoStays);
    // The target folder receives a file only in a real move or copy.
    if (test.DryRun || !transfers)
        EXPECT_TRUE(fs::is_empty(target_.Root()));
    else
        EXPECT_EQ(ReadAll(mirrored), content_);
    const std::string trashed = home.Path(".local/share/Trash/files/two.bin");
    if (test.Act == TAct::Trash && !test.DryRun)
        EXPECT_EQ(ReadAll(trashed), content_);
    else
        EXPECT_FALSE(fs::exists(trashed));
}

INSTANTIATE_TEST_SUITE_P(Actions, CliActionTest,
                         ::testing::Values(TActionCase{"Delete", TAct::Delete, false},
                                           TActionCase{"Trash", TAct::Trash, false},
                                           TActionCase{"Move", TAct::Move, false},
                                           TActionCase{"Copy", TAct::Copy, false},
                                           TActionCase{"DeleteDryRun", TAct::Delete, true},
                                           TActionCase{"TrashDryRun", TAct::Trash, true},
                                           TActionCase{"MoveDryRun", TAct::Move, true},
                                           TActionCase{"CopyDryRun", TAct::Copy, true}),
                         [](const ::testing::TestParamInfo<TActionCase>& info) {
                             return std::string(info.param.Name);
                         });

TEST_F(CliActionFixture, JsonReportIsOneDocument)
{
    const TCliResult deleted = Act({"--delete", "--json"});
    ASSERT_EQ(deleted.ExitCode, 0) << deleted.Err;
    // A delete report is one object per run, with freedBytes and a null target for each file.
    EXPECT_EQ(deleted.Out, "{\"action\":\"delete\",\"dryRun\":false,\"completed\":true,\"files\":[{\"path\":\"" + two_
                               + "\",\"ok\":true,\"error\":null,\"note\":null,\"target\":null}],"
                                 "\"freedBytes\":20480,\"failures\":0}\n");

    // Rebuilding b/two.bin with the same arguments gives the same bytes, and the newer time makes
    // it the marked copy again.
    tree_.SizedFile("b/two.bin", 20480, 3);
    SetModified(two_, 1'100'000'000);
    const TCliResult copied = Act({"--copy-to", target_.Root(), "--json", "--dry-run"});
    ASSERT_EQ(copied.ExitCode, 0) << copied.Err;
    // A copy reports copiedBytes and each file's target; a dry run still names the mirrored path.
    EXPECT_EQ(copied.Out, "{\"action\":\"copy\",\"dryRun\":true,\"completed\":true,\"files\":[{\"path\":\"" + two_
                              + "\",\"ok\":true,\"error\":null,\"note\":null,\"target\":\"" + Mirrored(target_, two_)
                              + "\"}],\"copiedBytes\":20480,\"failures\":0}\n");
}

TEST_F(CliActionFixture, LinksReplaceTheMarkedCopyAndKeepItsPath)
{
    const TCliResult dry = Act({"--link", "symbolic", "--dry-run", "--json"});
    ASSERT_EQ(dry.ExitCode, 0) << dry.Err;
    EXPECT_NE(dry.Out.find("{\"action\":\"link\",\"dryRun\":true"), std::string::npos) << dry.Out;
    // A link's target is the copy that stays, one_.
    EXPECT_NE(dry.Out.find("\"target\":\"" + one_ + "\""), std::string::npos) << dry.Out;

    const TCliResult linked = Act({"--link", "hard"});
    ASSERT_EQ(linked.ExitCode, 0) << linked.Err;
    EXPECT_EQ(linked.Out.rfind(two_ + " -> " + one_ + " - ok", 0), 0u) << linked.Out;
    struct stat first {}, second {};
    stat(one_.c_str(), &first);
    stat(two_.c_str(), &second);
    // A hard link leaves both names on one inode, and two_ still reads the old bytes.
    EXPECT_EQ(first.st_ino, second.st_ino);
    EXPECT_EQ(ReadAll(two_), content_);

    // soft is not an accepted link kind: the run ends with exit code 2.
    EXPECT_EQ(Act({"--link", "soft"}).ExitCode, 2);
}

TEST_F(CliActionFixture, NamesThatAreNotUtf8StayReadable)
{
    // The 0xFF byte is not valid UTF-8. The newest time makes this file a second marked copy
    // beside two_.
    const std::string bad = tree_.SizedFile("b/bad\xff.bin", 20480, 3);
    SetModified(bad, 1'200'000'000);
    const TCliResult text = Act({"--delete", "--dry-run"});
    ASSERT_EQ(text.ExitCode, 0) << text.Err;
    EXPECT_NE(text.Out.find(tree_.Path("b/bad\\xff.bin - ok\n")), std::string::npos) << text.Out;
    const TCliResult json = Act({"--delete", "--dry-run", "--json"});
    ASSERT_EQ(json.ExitCode, 0) << json.Err;
    EXPECT_NE(json.Out.find("\"path\":\"" + tree_.Path("b/bad\\udcff.bin\"")), std::string::npos) << json.Out;
}

TEST_F(CliActionFixture, AnOpenedResultCanBeActedOn)
{
    TempTree saved;
    const std::string result = saved.Path("result.qbr");
    // The result is saved without marks; the marks come from the options later given to open.
    ASSERT_EQ(RunCli({"find", "--save", result, tree_.Root()}).ExitCode, 0);
    const TCliResult opened = RunCli({"open", "--keep", "oldest-modified", "--delete", result});
    ASSERT_EQ(opened.ExitCode, 0) << opened.Err;
    EXPECT_EQ(opened.Out.rfind(two_ + " - ok\n", 0), 0u) << opened.Out;
    EXPECT_FALSE(fs::exists(two_));
    EXPECT_TRUE(fs::exists(one_));
}

// Two paths of a saved result that are one inode when it is opened again (one was made
// a hard link of the other since): both are shown sharing their data, and a link never
// takes one for the other's copy that stays. Its blocks come free only where no other
// name keeps them: a shared range frees the inode's blocks, a new name does not.
TEST(CliLinkTest, NamesOfOneInodeInAnOpenedResult)
{
    struct TCase {
        const char* Kind;
        // Freed is the freedBytes the link run must report.
        bool ThirdCopy;         // c-third/three stays beside them (protected); else the group is the two
        std::int64_t Freed;
    };
    constexpr std::int64_t kSize = 50'000;
    const TCase cases[] = {
        {"reflink", false, 0}, {"hard", false, 0}, {"symbolic", false, 0},
        {"reflink", true, kSize}, {"hard", true, 0}, {"symbolic", true, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Kind) + (c.ThirdCopy ? ", a third copy stays" : ", only its twin stays"));
        TempTree tree;
        // A loop image formatted as xfs, which supports reflinks; the test skips where no such
        // image can be mounted.
        const LoopFileSystem fileSystem(tree, "xfs");
        if (!fileSystem.Mounted())
            GTEST_SKIP() << fileSystem.Why();
        const std::string root = tree.Path(fileSystem.Folder());
        const std::string twin = tree.SizedFile(fileSystem.Folder() + "a-kept/one", kSize, 5);
        const std::string marked = tree.SizedFile(fileSystem.Folder() + "b-marked/two", kSize, 5);
        const std::string third = c.ThirdCopy ? tree.SizedFile(fileSystem.Folder() + "c-third/three", kSize, 5) : "";
        const std::string content = ReadAll(marked);
        TempTree saved;
        const std::string result = saved.Path("result.qbr");
        ASSERT_EQ(RunCli({"find", "--no-cache", "--save", result, root}).ExitCode, 0);
        // After the save, marked is replaced by a hard link of twin: a link under a new name is
        // renamed over marked, so that path is never missing.
        ASSERT_EQ(link(twin.c_str(), (marked + ".new").c_str()), 0);
        ASSERT_EQ(rename((marked + ".new").c_str(), marked.c_str()), 0);

        const TCliResult listed = RunCli({"open", "--json", result});
        ASSERT_EQ(listed.ExitCode, 0) << listed.Err;
        // Opened again, both names show as shared and unmarked, since open was given no rule.
        for (const std::string& path : {twin, marked})
            EXPECT_NE(listed.Out.find("\"path\":\"" + path + "\",\"size\":50000,\"marked\":false,\"shared\":true}"),
                      std::string::npos)
                << path << ": " << listed.Out;
        if (c.ThirdCopy)
            EXPECT_NE(listed.Out.find("\"path\":\"" + third + "\",\"size\":50000,\"marked\":false}"), std::string::npos)
                << listed.Out;
        EXPECT_NE(RunCli({"open", result}).Out.find(marked + "  (shared)\n"), std::string::npos);

        // twin is protected and so stays. With ThirdCopy, three is protected too and becomes the
        // copy that marked is linked to.
        std::vector<std::string> arguments = {"open", "--keep", "oldest-modified", "--protect", root + "a-kept"};
        if (c.ThirdCopy)
            arguments.insert(arguments.end(), {"--protect", root + "c-third"});
        const TCliResult linked = RunCli(Joined(arguments, {"--link", c.Kind, "--json", result}));
        if (c.ThirdCopy) {
            EXPECT_EQ(linked.ExitCode, 0) << linked.Out << linked.Err;
            EXPECT_NE(linked.Out.find("{\"path\":\"" + marked + "\",\"ok\":true,"), std::string::npos) << linked.Out;
            EXPECT_NE(linked.Out.find("\"target\":\"" + third + "\""), std::string::npos) << linked.Out;
        } else {
            // Without a third copy, the only copy that stays is the same inode as marked. The link
            // is refused for that file, with exit code 1 and freedBytes 0.
            EXPECT_EQ(linked.ExitCode, 1) << linked.Out << linked.Err;
            EXPECT_NE(linked.Out.find("{\"path\":\"" + marked + "\",\"ok\":false,\"error\":\"no copy that stays"),
                      std::string::npos)
                << linked.Out;
        }
        // Only the reflink with a third copy frees the 50 000 bytes. A hard or symbolic link gives
        // marked a new name, while twin still holds the inode's blocks.
        EXPECT_NE(linked.Out.find("\"freedBytes\":" + std::to_string(c.Freed) + ","), std::string::npos) << linked.Out;
        // In every case, each name still reads the original content.
        for (const std::string& path : {twin, marked, third})
            if (!path.empty())
                EXPECT_EQ(ReadAll(path), content) << path;
    }
}

// The kept copy changes between the saved search and the action on the opened result:
// the marked copy, now the only one of its content, stays.
TEST(CliStayingCopyTest, TheMarkedCopyStaysWhenTheKeptOneChanged)
{
    struct TCase {
        const char* Name;
        const char* Methods;
        bool Remove; // else edit
    };
    // The kept copy is either edited or removed; the property case covers a group formed by name
    // and size rather than by content.
    for (const TCase& c : {TCase{"content, edited", "content", false}, TCase{"content, removed", "content", true},
                           TCase{"name and size, removed", "property", true}}) {
        SCOPED_TRACE(c.Name);
        TempTree tree;
        const std::string marked = tree.File("t/other/A.txt", "precious content");
        const std::string kept = tree.File("t/keepdir/A.txt", "precious content");
        TempTree saved;
        const std::string result = saved.Path("t.qbr");
        // Both files hold equal bytes, so they form one group under either method.
        ASSERT_EQ(RunCli({"find", "--methods", c.Methods, tree.Path("t"), "--save", result}).ExitCode, 0);
        if (c.Remove)
            fs::remove(kept);
        else
            std::ofstream(kept) << "edited, now longer";

        // keepdir is protected, so its copy would stay and the A.txt under other is marked.
        // Because the staying copy changed, the delete is refused for that file: exit 1, file
        // unchanged.
        const TCliResult run =
            RunCli({"open", result, "--keep", "largest", "--protect", tree.Path("t/keepdir"), "--delete"});
        EXPECT_EQ(run.ExitCode, 1) << run.Out << run.Err;
        EXPECT_NE(run.Out.find(marked + " - error:\"no copy that stays is as the search saw it; not touched\""),
                  std::string::npos)
            << run.Out;
        EXPECT_EQ(ReadAll(marked), "precious content");
    }
}

TEST_F(CliActionFixture, ExportAndSaveAfterAnActionHoldWhatIsLeft)
{
    TempTree outputs;
    const std::string exported = outputs.Path("left.csv");
    const std::string saved = outputs.Path("left.qbr");
    const TCliResult result = Act({"--delete", "--export", exported, "--save", saved});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const std::string csv = ReadAll(exported);
    // one.bin is still listed, while the deleted two.bin appears in neither the export nor the
    // saved result.
    EXPECT_NE(csv.find("\"one.bin\""), std::string::npos) << csv;
    EXPECT_EQ(csv.find("two.bin"), std::string::npos) << csv;
    EXPECT_NE(ReadAll(saved).find("one.bin"), std::string::npos);
    EXPECT_EQ(ReadAll(saved).find("two.bin"), std::string::npos);
}

// a/note.txt and b/other.txt have the same content; a/note.txt and c/note.txt the same
// name and size. The oldest of each group stays: b/other.txt goes by content and
// a/note.txt by name, so the content group would lose both.
class CliWholeGroupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // a/note.txt is older than b/other.txt in the content group, and c/note.txt is the oldest
        // of the name group, which gives the marking described above.
        SetModified(tree_.File("a/note.txt", "hello"), 1'100'000'000);
        SetModified(tree_.File("b/other.txt", "hello"), 1'200'000'000);
        SetModified(tree_.File("c/note.txt", "world"), 1'000'000'000);
    }
    TCliResult Delete(const std::vector<std::string>& options)
    {
        // Every run deletes; options add --dry-run or --allow-whole-group.
        return RunCli(Joined(Joined({"find", "--methods", "content,property", "--keep", "oldest-modified", "--delete"},
                                    options),
                             {tree_.Root()}));
    }
    TempTree tree_;
};

TEST_F(CliWholeGroupTest, RefusedUnlessAllowed)
{
    // The refusal is the same with and without --dry-run: exit 1, nothing on standard output, both
    // paths of the group on standard error, and all three files left.
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--dry-run"}}) {
        const TCliResult refused = Delete(options);
        EXPECT_EQ(refused.ExitCode, 1);
        EXPECT_TRUE(refused.Out.empty()) << refused.Out;
        EXPECT_NE(refused.Err.find("1 group would lose every file"), std::string::npos) << refused.Err;
        EXPECT_NE(refused.Err.find("  " + tree_.Path("a/note.txt") + "\n"), std::string::npos) << refused.Err;
        EXPECT_NE(refused.Err.find("  " + tree_.Path("b/other.txt") + "\n"), std::string::npos) << refused.Err;
        EXPECT_NE(refused.Err.find("--allow-whole-group"), std::string::npos);
        EXPECT_EQ(FilesBelow(tree_.Root()).size(), 3u);
    }

    const TCliResult allowed = Delete({"--allow-whole-group"});
    EXPECT_EQ(allowed.ExitCode, 0) << allowed.Err;
    // When allowed, both marked files go and only c/note.txt is left.
    EXPECT_EQ(FilesBelow(tree_.Root()), (std::map<std::string, std::string>{{"c/note.txt", "world"}}));
}

// a/note.txt and c/note.txt have the same name and size; the only other copy of
// a/note.txt is inside docs.zip. By name the older c/note.txt stays and a/note.txt is
// marked, which leaves its content only inside the archive: that copy counts while the
// archive is as the search saw it and the member, read again, is equal.
TEST(CliArchiveCopyTest, ACopyInsideAnArchiveStaysOnlyWhileItIsChecked)
{
    const auto makeTree = [](TempTree& tree) {
        SetModified(tree.File("a/note.txt", "hello"), 1'100'000'000);
        SetModified(tree.File("c/note.txt", "world"), 1'000'000'000);
        return tree.File("docs.zip", ArchiveBytes({{"other.txt", "hello"}}));
    };
    const std::vector<std::string> find = {"find", "--archives", "--methods", "content,property"};
    const std::vector<std::string> keep = {"--keep", "oldest-modified", "--delete"};
    {
        TempTree tree;
        const std::string archive = makeTree(tree);
        // With the archive present, the copy inside it counts, so a/note.txt is deleted and the
        // archive stays.
        const TCliResult checked = RunCli(Joined(Joined(find, keep), {tree.Root()}));
        EXPECT_EQ(checked.ExitCode, 0) << checked.Err;
        EXPECT_FALSE(Exists(tree.Path("a/note.txt")));
        EXPECT_TRUE(Exists(archive));
    }
    TempTree tree;
    const std::string archive = makeTree(tree);
    TempTree saved;
    const std::string result = saved.Path("result.qbr");
    ASSERT_EQ(RunCli(Joined(find, {"--save", result, tree.Root()})).ExitCode, 0);
    // The saved result still lists the archive's copy, but the archive is no longer as the search
    // saw it, so that copy counts for nothing.
    fs::remove(archive);
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--dry-run"}}) {
        const TCliResult refused = RunCli(Joined(Joined({"open", result}, keep), options));
        EXPECT_EQ(refused.ExitCode, 1);
        EXPECT_NE(refused.Err.find("1 group would lose every file outside an archive"), std::string::npos)
            << refused.Err;
        EXPECT_NE(refused.Err.find("Only a copy inside " + archive + " would remain."), std::string::npos)
            << refused.Err;
        EXPECT_TRUE(Exists(tree.Path("a/note.txt")));
    }
    // --allow-whole-group lifts the refusal, and a/note.txt is deleted.
    const TCliResult allowed = RunCli(Joined(Joined({"open", result}, keep), {"--allow-whole-group"}));
    EXPECT_EQ(allowed.ExitCode, 0) << allowed.Err;
    EXPECT_FALSE(Exists(tree.Path("a/note.txt")));
}

struct TTargetCase {
    const char* Name;
    const char* Option;
    const char* Entry; // made in the target before the run; "" for none
    const char* Target; // "TARGET/x" below the target folder, or an absolute path
    const char* ErrorPart;
};

class CliTargetTest : public CliActionFixture, public ::testing::WithParamInterface<TTargetCase> {};

TEST_P(CliTargetTest, RefusesBeforeTouchingAnything)
{
    const TTargetCase& test = GetParam();
    // Entry is made in the target before the run, for the AFile and NotEmpty cases.
    if (*test.Entry != '\0')
        target_.File(test.Entry, "x");
    // test.Target + 7 skips the seven characters of "TARGET/": "TARGET/file" becomes the path of
    // file in the target, and "TARGET/" becomes the target root.
    const std::string target = std::string(test.Target).starts_with("TARGET/") ? target_.Path(test.Target + 7)
                                                                              : std::string(test.Target);
    const TCliResult result = Act({test.Option, target});
    // Refused before any action: exit 1, the reason and the note on standard error, no report, and
    // two_ unchanged.
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Err.find(test.ErrorPart), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find("nothing was touched"), std::string::npos) << result.Err;
    EXPECT_TRUE(result.Out.empty()) << result.Out;
    EXPECT_EQ(ReadAll(two_), content_);
}

// NotWritable names /proc, a folder in which files cannot be created.
INSTANTIATE_TEST_SUITE_P(
    Folders, CliTargetTest,
    ::testing::Values(TTargetCase{"Missing", "--move-to", "", "TARGET/missing", "not an existing folder"},
                      TTargetCase{"AFile", "--copy-to", "file", "TARGET/file", "not an existing folder"},
                      TTargetCase{"NotEmpty", "--move-to", "left.txt", "TARGET/", "not empty"},
                      TTargetCase{"NotWritable", "--copy-to", "", "/proc", "cannot be written"}),
    [](const ::testing::TestParamInfo<TTargetCase>& info) { return std::string(info.param.Name); });

TEST_F(CliActionFixture, AMoveTargetInsideTheSearchIsRefused)
{
    // The move target lies inside the searched tree.
    const std::string inside = tree_.Folder("moved");
    const TCliResult result = Act({"--move-to", inside});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Err.find("inside a searched folder"), std::string::npos) << result.Err;
    EXPECT_EQ(ReadAll(two_), content_);
}

// A move killed before its batch was committed leaves partial copies under the target:
// the next move removes them (a dry run names them) and takes the folder as empty.
TEST_F(CliActionFixture, PartialCopiesOfAnInterruptedMoveAreRemoved)
{
    // A file named like a partial copy, in a folder of its own under the otherwise empty target.
    const std::string partial = target_.File("home/ann/.twinsifter-Ab12Cd", "half a copy");
    const TCliResult dry = Act({"--move-to", target_.Root(), "--dry-run"});
    EXPECT_EQ(dry.ExitCode, 0) << dry.Err;
    // One text serves both runs: standard error says "would remove" in the dry run and "removed"
    // in the real one.
    const std::string left = "the partial copies that an interrupted move left in " + target_.Root() + " (1 files)";
    EXPECT_NE(dry.Err.find("would remove " + left), std::string::npos) << dry.Err;
    EXPECT_TRUE(fs::exists(partial));

    const TCliResult moved = Act({"--move-to", target_.Root()});
    EXPECT_EQ(moved.ExitCode, 0) << moved.Err;
    EXPECT_NE(moved.Err.find("removed " + left), std::string::npos) << moved.Err;
    // The home folder made for the partial copy is removed along with it.
    EXPECT_FALSE(fs::exists(target_.Path("home")));
    EXPECT_EQ(ReadAll(Mirrored(target_, two_)), content_);
    EXPECT_FALSE(fs::exists(two_));
}

// Moves the newer copy of each group away, then restores.
class CliRestoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Three groups, each with an older and a newer copy: the two alpha texts, the two 70
        // 000-byte files, and the two beta texts, one with a name that is not UTF-8. The move
        // takes the newer file of each group into target_.
        SetModified(tree_.File("a/one.txt", "alpha"), 1'000'000'000);
        SetModified(tree_.File("b/one.txt", "alpha"), 1'100'000'000);
        SetModified(tree_.SizedFile("c/deep/er/x.bin", 70000, 5), 1'000'000'000);
        SetModified(tree_.SizedFile("d/x copy.bin", 70000, 5), 1'100'000'000);
        SetModified(tree_.File("e/ok.txt", "beta"), 1'000'000'000);
        SetModified(tree_.File("e/bad\xff name.txt", "beta"), 1'100'000'000);
        // before_ is the tree as it must look after a full restore.
        before_ = FilesBelow(tree_.Root());
        const TCliResult moved =
            RunCli({"find", "--keep", "oldest-modified", "--move-to", target_.Root(), tree_.Root()});
        ASSERT_EQ(moved.ExitCode, 0) << moved.Err;
        // Three files stay and three are moved; FilesBelow leaves out the record of moved files.
        ASSERT_EQ(FilesBelow(tree_.Root()).size(), 3u);
        ASSERT_EQ(FilesBelow(target_.Root()).size(), 3u);
    }

    TempTree tree_;
    TempTree target_;
    std::map<std::string, std::string> before_;
};

TEST_F(CliRestoreTest, GivesBackEveryFileAtItsFormerPath)
{
    // The dry run lists b/one.txt as restorable but moves nothing.
    const TCliResult dry = RunCli({"restore", "--dry-run", target_.Root()});
    ASSERT_EQ(dry.ExitCode, 0) << dry.Err;
    EXPECT_NE(dry.Out.find(tree_.Path("b/one.txt - ok\n")), std::string::npos) << dry.Out;
    EXPECT_EQ(FilesBelow(target_.Root()).size(), 3u) << "a dry run moves nothing";

    const TCliResult restored = RunCli({"restore", target_.Root()});
    ASSERT_EQ(restored.ExitCode, 0) << restored.Err;
    // The 0xFF byte appears as the four characters \xff in the report line.
    EXPECT_NE(restored.Out.find(tree_.Path("e/bad\\xff name.txt - ok\n")), std::string::npos) << restored.Out;
    // 5 + 70 000 + 4 = 70 009 bytes = 68.37 KiB, shown as 68.4 KiB.
    EXPECT_NE(restored.Out.find("Restored: 68.4 KiB; 3 files ok, 0 failed\n"), std::string::npos) << restored.Out;
    EXPECT_EQ(FilesBelow(tree_.Root()), before_);
    EXPECT_TRUE(FilesBelow(target_.Root()).empty());
}

struct TRestoreBlock {
    const char* Name;
    const char* Option;
    bool RemoveFolder; // else a new file takes the former path
    const char* Error;
};

class CliRestoreBlockTest : public CliRestoreTest, public ::testing::WithParamInterface<TRestoreBlock> {};

TEST_P(CliRestoreBlockTest, FailsForThatFileOnly)
{
    const TRestoreBlock& test = GetParam();
    // b/one.txt is the moved alpha text; each option blocks this file only.
    const std::string former = tree_.Path("b/one.txt");
    if (test.RemoveFolder)
        fs::remove(tree_.Path("b"));
    else
        tree_.File("b/one.txt", "newer");
    const TCliResult blocked = RunCli({"restore", "--json", test.Option, target_.Root()});
    EXPECT_EQ(blocked.ExitCode, 1) << blocked.Err;
    EXPECT_NE(blocked.Out.find("{\"path\":\"" + former + "\",\"ok\":false,\"error\":\"" + test.Error
                               + "\",\"note\":null,\"target\":null}"),
              std::string::npos)
        << blocked.Out;
    // The other two files come back, 70 000 + 4 = 70 004 bytes, and only the blocked file remains
    // in the target.
    EXPECT_NE(blocked.Out.find("\"restoredBytes\":70004,\"failures\":1}\n"), std::string::npos) << blocked.Out;
    EXPECT_EQ(FilesBelow(target_.Root()).size(), 1u);
    if (!test.RemoveFolder) {
        EXPECT_EQ(ReadAll(former), "newer");
    }

    // Without the option the last file comes back, in place of the newer one.
    const TCliResult again = RunCli({"restore", target_.Root()});
    EXPECT_EQ(again.ExitCode, 0) << again.Err;
    EXPECT_EQ(FilesBelow(tree_.Root()), before_);
}

INSTANTIATE_TEST_SUITE_P(
    Options, CliRestoreBlockTest,
    ::testing::Values(TRestoreBlock{"NoReplace", "--no-replace", false, "a file of that name is already there"},
                      TRestoreBlock{"NoCreateFolders", "--no-create-folders", true, "its folder does not exist"}),
    [](const ::testing::TestParamInfo<TRestoreBlock>& info) { return std::string(info.param.Name); });

// A file the record of moved files does not name comes back only with --unlisted, and
// every line says so.
TEST_F(CliRestoreTest, RestoresUnlistedFilesOnlyWhenAsked)
{
    // Placed where a move would put a file, built as Mirrored builds it, but not named in the
    // record of moved files.
    const std::string extra = target_.File(tree_.Root().substr(1) + "a/extra.txt", "put there by hand");
    const TCliResult listed = RunCli({"restore", target_.Root()});
    EXPECT_EQ(listed.ExitCode, 1) << listed.Err;
    EXPECT_NE(listed.Out.find(tree_.Path("a/extra.txt") + " - error:\"not listed in the record of moved files"),
              std::string::npos)
        << listed.Out;
    // The three recorded files come back; the unlisted one fails and stays in the target.
    EXPECT_NE(listed.Out.find("3 files ok, 1 failed"), std::string::npos) << listed.Out;
    EXPECT_EQ(ReadAll(extra), "put there by hand");
    EXPECT_FALSE(fs::exists(tree_.Path("a/extra.txt")));

    // --unlisted restores the extra file too, with the note in its line, and the run succeeds.
    const TCliResult unlisted = RunCli({"restore", "--unlisted", target_.Root()});
    EXPECT_EQ(unlisted.ExitCode, 0) << unlisted.Err;
    EXPECT_NE(unlisted.Out.find(tree_.Path("a/extra.txt") + " - ok (not listed in the record of moved files)\n"),
              std::string::npos)
        << unlisted.Out;
    EXPECT_EQ(ReadAll(tree_.Path("a/extra.txt")), "put there by hand");
}

TEST(CliRestoreFolderTest, RefusesWhatIsNoMovedFilesFolder)
{
    TempTree tree;
    // The folder holds something, but no record of moved files, so the restore refuses it and
    // leaves its content in place.
    tree.Folder("moved/NoSuchTopFolder/a");
    const TCliResult notMoved = RunCli({"restore", tree.Path("moved")});
    EXPECT_EQ(notMoved.ExitCode, 1);
    EXPECT_NE(notMoved.Err.find("not a folder of moved files"), std::string::npos) << notMoved.Err;
    EXPECT_TRUE(fs::exists(tree.Path("moved/NoSuchTopFolder/a")));

    const TCliResult missing = RunCli({"restore", tree.Path("missing")});
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_NE(missing.Err.find("not an existing folder"), std::string::npos) << missing.Err;

    // An empty folder is accepted and has nothing to restore: exit 0 and a report with no files.
    const TCliResult empty = RunCli({"restore", "--json", tree.Folder("empty")});
    EXPECT_EQ(empty.ExitCode, 0) << empty.Err;
    EXPECT_EQ(empty.Out, "{\"action\":\"restore\",\"dryRun\":false,\"completed\":true,\"files\":[],"
                         "\"restoredBytes\":0,\"failures\":0}\n");
}

struct TExportCase {
    const char* File;
    std::vector<std::string> Parts; // in this order; "ROOT/" stands for the tree
};

class CliExportTest : public ::testing::TestWithParam<TExportCase> {};

TEST_P(CliExportTest, WritesEveryMethodsGroupsInOneTable)
{
    TempTree tree;
    // Two groups, the equal texts by content and the empty files; the export lists both in one
    // table.
    tree.File("a/one.txt", "same text\n");
    tree.File("a/b/two & <three>.txt", "same text\n");
    tree.File("a/empty1", "");
    tree.File("c/empty2", "");
    TempTree outputs;
    const std::string path = outputs.Path(GetParam().File);
    const TCliResult result = RunCli({"find", "--methods", "empty,content", "--export", path, tree.Root()});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_NE(result.Out.find("Total: 4 files"), std::string::npos) << "the listing is printed as well";
    const std::string written = ReadAll(path);
    std::size_t at = 0;
    for (const std::string& part : WithRoot(GetParam().Parts, tree)) {
        // Each part is searched from the end of the previous match, so the parts must appear in
        // this order.
        const std::size_t found = written.find(part, at);
        ASSERT_NE(found, std::string::npos) << "\"" << part << "\" after " << at << " in\n" << written;
        at = found + part.size();
    }
    // outputs holds only the export itself.
    EXPECT_EQ(FilesBelow(outputs.Root()).size(), 1u) << "no temporary file is left";
}

// CSV: quoted fields separated by semicolons, with CRLF line ends. The 10-byte text shows as
// 0.00kb: 10 / 1024 = 0.0098, so the decimals are cut, not rounded. The upper-case .TXT still
// gives the padded text table, and HTML escapes & and the angle brackets.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CliExportTest,
    ::testing::Values(
        TExportCase{"out.csv",
                    {"\"File\";\"Path\";\"Size\";\"Group\";\"\"\r\n",
                     "\"two & <three>.txt\";\"ROOT/a/b/\";\"0.00kb\";\"", "\";\"\"\r\n", "\"empty", "\";\"\"\r\n"}},
        TExportCase{"out.TXT",
                    {"File   ", "Path   ", "Size     ", "Group   ", "\r\n", "two & <three>.txt", "\r\n", "empty"}},
        TExportCase{"out.html",
                    {"<html><head><meta charset=\"utf-8\"><title>", "<td><b>File</b></td><td><b>Path</b></td>",
                     "<td>two &amp; &lt;three&gt;.txt</td><td>ROOT/a/b/</td>", "<td>empty", "</table></body></html>"}}),
    [](const ::testing::TestParamInfo<TExportCase>& info) {
        // Names are the file names without "out.": csv, TXT and html.
        return std::string(info.param.File).substr(4);
    });

} // namespace ts::test
