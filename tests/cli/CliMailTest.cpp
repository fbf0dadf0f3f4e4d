// twinsifter-cli mail: sources, criteria, output, actions and their refusals.

#include "CliRunner.h"

#include "fixtures/TempTree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/stat.h>

namespace ts::test {

namespace {

namespace fs = std::filesystem;

// LF line endings and a fixed Date header of 31 May. The dates the command prints follow the
// files' modification times set below (1717000200 is shown as 2024-05-29T16:30:00Z), not this
// header.
std::string Mail(const std::string& subject, const std::string& body)
{
    return "From: Ann <ann@example.org>\nTo: bob@example.org\nSubject: " + subject
        + "\nDate: Fri, 31 May 2024 18:30:00 +0000\n\n" + body + "\n";
}

// Sets both access and modification time. ASSERT_EQ in a void helper only returns from the helper;
// the calling test goes on.
void SetModified(const std::string& path, std::int64_t seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Relative path to content. Comparing two calls shows any removed, added or rewritten file.
// Folders are left out, so the empty tmp folder does not count.
std::map<std::string, std::string> FilesBelow(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = ReadAll(entry.path().string());
    return files;
}

// A Maildir with a group of three (two in the Inbox, one in the Archive; the Archive's
// is the oldest), two mails with the same subject only, and one alone.
class CliMailTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Maildir names: cur files carry a ":2," info suffix with flags, new files have none, and
        // .Archive is a subfolder. By modification time the archived Hi (1717000100) is the
        // oldest. The two Report mails differ in body, so they only share a subject.
        SetModified(tree_.File("md/cur/100.A.h:2,S", Mail("Hi", "same")), 1717000200);
        SetModified(tree_.File("md/new/101.B.h", Mail("Hi", "same")), 1717000300);
        SetModified(tree_.File("md/.Archive/cur/102.C.h:2,", Mail("Hi", "same")), 1717000100);
        SetModified(tree_.File("md/.Archive/cur/103.D.h:2,", Mail("Report", "one")), 1717000400);
        SetModified(tree_.File("md/.Archive/cur/104.E.h:2,", Mail("Report", "two")), 1717000500);
        tree_.Folder("md/tmp");
        root_ = tree_.Path("md");
    }

    TempTree tree_;
    std::string root_;
};

TEST_F(CliMailTest, PrintsTheGroupsAsJson)
{
    // Ids drop the ":2,S" suffix, so cur/100.A.h:2,S is shown as 100.A.h. Only the three Hi mails
    // form a group; the Report mails differ in text.
    const TCliResult result = RunCli({"mail", "--maildir", root_, "--json"});
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(result.Out,
              "{\"groups\":[{\"group\":1,\"mails\":["
              "{\"folder\":\"/Inbox\",\"id\":\"100.A.h\",\"subject\":\"Hi\",\"from\":\"ann@example.org\","
              "\"to\":\"bob@example.org\",\"date\":\"2024-05-29T16:30:00Z\"},"
              "{\"folder\":\"/Inbox\",\"id\":\"101.B.h\",\"subject\":\"Hi\",\"from\":\"ann@example.org\","
              "\"to\":\"bob@example.org\",\"date\":\"2024-05-29T16:31:40Z\"},"
              "{\"folder\":\"/Archive\",\"id\":\"102.C.h\",\"subject\":\"Hi\",\"from\":\"ann@example.org\","
              "\"to\":\"bob@example.org\",\"date\":\"2024-05-29T16:28:20Z\"}]}]}\n");
}

TEST_F(CliMailTest, CriteriaAndFoldersNarrowTheSearch)
{
    // By subject alone there are two groups, the three Hi mails and the two Report mails: 5 mails
    // in all.
    TCliResult result = RunCli({"mail", "--maildir", root_, "--subject"});
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_NE(result.Out.find("== Same subject: 2 groups =="), std::string::npos) << result.Out;
    EXPECT_NE(result.Out.find("Total: 5 mails in groups"), std::string::npos) << result.Out;

    // Only /Archive is searched. Its single Hi mail has no twin there, and the Report mails differ
    // in text, so nothing groups.
    result = RunCli({"mail", "--maildir", root_, "--folder", "/Archive", "--keep", "newest"});
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_NE(result.Out.find("== Same subject and text: 0 groups =="), std::string::npos) << result.Out;

    // "Inbox" without a leading slash is accepted. newest keeps 101.B.h (1717000300), so 100.A.h
    // is the one marked with *.
    result = RunCli({"mail", "--maildir", root_, "--folder", "Inbox", "--keep", "newest"});
    EXPECT_NE(result.Out.find("* 2024-05-29T16:30:00Z  /Inbox  \"Hi\"  ann@example.org -> bob@example.org  [100.A.h]"),
              std::string::npos)
        << result.Out;
    EXPECT_NE(result.Out.find("marked (*): 1 mail"), std::string::npos) << result.Out;
}

TEST_F(CliMailTest, DeletesAllButTheOldestAndReportsIt)
{
    const auto before = FilesBelow(root_);
    // The dry run lists the two inbox mails it would delete and must leave every file as it was.
    TCliResult result = RunCli({"mail", "--maildir", root_, "--keep", "oldest", "--delete", "--dry-run"});
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(result.Out, "/Inbox [100.A.h] \"Hi\" - ok\n/Inbox [101.B.h] \"Hi\" - ok\n"
                          "Would delete: 2 mails ok, 0 failed; a dry run, nothing was touched\n");
    EXPECT_EQ(FilesBelow(root_), before);

    result = RunCli({"mail", "--maildir", root_, "--keep", "oldest", "--delete", "--json"});
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(result.Out, "{\"action\":\"delete\",\"dryRun\":false,\"completed\":true,\"mails\":["
                          "{\"folder\":\"/Inbox\",\"id\":\"100.A.h\",\"subject\":\"Hi\",\"ok\":true,\"error\":null},"
                          "{\"folder\":\"/Inbox\",\"id\":\"101.B.h\",\"subject\":\"Hi\",\"ok\":true,\"error\":null}],"
                          "\"failures\":0}\n");
    // The expected paths keep their Maildir suffixes, since FilesBelow reports real file names.
    auto expected = before;
    expected.erase("cur/100.A.h:2,S");
    expected.erase("new/101.B.h");
    EXPECT_EQ(FilesBelow(root_), expected);
}

// Two twins in one mbox file, ordered by their From lines (31 May, then 1 June). The empty
// inbox.lock file makes the action fail for that mailbox: exit 1, with the error in stdout's
// report.
TEST(CliMailMboxTest, PrefixesInTheFileAndRefusesALockedOne)
{
    TempTree tree;
    const std::string from = "From - Fri May 31 18:30:00 2024\n";
    const std::string later = "From - Sat Jun 01 18:30:00 2024\n";
    const std::string inbox = tree.File("mail/inbox", from + Mail("Hi", "same") + "\n" + later + Mail("Hi", "same") + "\n");
    tree.File("mail/inbox.lock", "");
    TCliResult result = RunCli({"mail", "--mbox", tree.Path("mail"), "--keep", "oldest", "--prefix"});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Out.find("- error: " + inbox + ".lock exists"), std::string::npos) << result.Out;
    EXPECT_NE(result.Out.find("Prefixed: 0 mails ok, 1 failed"), std::string::npos) << result.Out;

    fs::remove(inbox + ".lock");
    // With the lock gone, the later mail's subject gets the "[DUPLICATE]" prefix in place. One
    // file below mail afterwards means no lock or other file was left behind.
    result = RunCli({"mail", "--mbox", tree.Path("mail"), "--keep", "oldest", "--prefix"});
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(ReadAll(inbox), from + Mail("Hi", "same") + "\n" + later + Mail("[DUPLICATE]Hi", "same") + "\n");
    EXPECT_EQ(FilesBelow(tree.Path("mail")).size(), 1u);
}

// The argument "MD" in Arguments is replaced by the path of a Maildir that holds only cur.
struct TMailUsageCase {
    const char* Name;
    std::vector<std::string> Arguments;
    const char* ErrorPart;
};

class CliMailUsageTest : public testing::TestWithParam<TMailUsageCase> {};

TEST_P(CliMailUsageTest, RefusesWithExitCodeTwo)
{
    TempTree tree;
    tree.Folder("md/cur");
    std::vector<std::string> arguments = GetParam().Arguments;
    for (std::string& argument : arguments)
        if (argument == "MD")
            argument = tree.Path("md");
    const TCliResult result = RunCli(arguments);
    // Exit code 2 is for wrong usage; nothing may be written to stdout.
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_NE(result.Err.find(GetParam().ErrorPart), std::string::npos) << result.Err;
    EXPECT_TRUE(result.Out.empty());
}

// Each case's Name becomes the test's name.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CliMailUsageTest,
    testing::Values(TMailUsageCase{"NoSource", {"mail", "--subject"}, "needs a source"},
                    TMailUsageCase{"TwoSources", {"mail", "--maildir", "MD", "--mbox", "MD"}, "only one"},
                    TMailUsageCase{"ActionWithoutKeep", {"mail", "--maildir", "MD", "--delete"}, "needs --keep"},
                    TMailUsageCase{"TwoActions", {"mail", "--maildir", "MD", "--keep", "oldest", "--delete", "--prefix"},
                                   "only one"},
                    TMailUsageCase{"DryRunAlone", {"mail", "--maildir", "MD", "--dry-run"}, "--dry-run needs"},
                    TMailUsageCase{"BadKeep", {"mail", "--maildir", "MD", "--keep", "largest"}, "--keep"},
                    TMailUsageCase{"UnknownFolder", {"mail", "--maildir", "MD", "--folder", "/Nope"}, "no folder /Nope"},
                    TMailUsageCase{"Positional", {"mail", "--maildir", "MD", "extra"}, "takes no folder names"},
                    TMailUsageCase{"NoImapAddress", {"mail", "--imap", "ann@mail.example.com"}, "imaps:// or imap://"},
                    TMailUsageCase{"PlainImaps", {"mail", "--imap", "imaps://ann@mail.example.com", "--plain"},
                                   "always encrypted"},
                    TMailUsageCase{"PasswordFileWithoutImap", {"mail", "--maildir", "MD", "--password-file", "MD"},
                                   "go with --imap"}),
    [](const testing::TestParamInfo<TMailUsageCase>& info) { return std::string(info.param.Name); });

TEST(CliMailSourceTest, AStoreThatCannotBeReachedFails)
{
    // An unreachable source is a runtime failure, exit 1, not a usage error.
    const TCliResult result = RunCli({"mail", "--maildir", "/nonexistent/mail"});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Err.find("no such folder: /nonexistent/mail"), std::string::npos) << result.Err;
}

struct TModuleMissingCase {
    const char* Name;
    std::vector<std::string> Arguments;
    int ExitCode;
    const char* ErrorPart;
};

class CliMailModuleMissingTest : public testing::TestWithParam<TModuleMissingCase> {};

// The program copied alone into a folder of its own finds no mail command module:
// the mail command ends with the module's name, the other commands do not need it.
TEST_P(CliMailModuleMissingTest, OnlyTheMailCommandNeedsTheModule)
{
    TempTree tree;
    tree.Folder("md/cur");
    // The copy sits alone in its own bin folder, and RunCli runs that copy instead of the built
    // program.
    const std::string program = tree.Folder("bin") + "/twinsifter-cli";
    fs::copy_file(TWINSIFTER_CLI_PATH, program);
    std::vector<std::string> arguments = GetParam().Arguments;
    for (std::string& argument : arguments)
        if (argument == "MD")
            argument = tree.Path("md");
    const TCliResult result = RunCli(arguments, {}, program);
    EXPECT_EQ(result.ExitCode, GetParam().ExitCode) << result.Err;
    EXPECT_NE(result.Err.find(GetParam().ErrorPart), std::string::npos) << result.Err;
}

// MailUsage gets exit 2 with the usage text, so argument checks come before the module is loaded.
// Find's ErrorPart is empty, and find("") always matches, so only its exit code 0 is checked.
INSTANTIATE_TEST_SUITE_P(
    Commands, CliMailModuleMissingTest,
    testing::Values(TModuleMissingCase{"Mail", {"mail", "--maildir", "MD"}, 1,
                                       "twinsifter-cli: the module libtwinsifter-mail-command.so cannot be loaded"},
                    TModuleMissingCase{"MailUsage", {"mail", "--maildir", "MD", "--dry-run"}, 2, "--dry-run needs"},
                    TModuleMissingCase{"Find", {"find", "--methods", "content", "MD"}, 0, ""}),
    [](const testing::TestParamInfo<TModuleMissingCase>& info) { return std::string(info.param.Name); });

} // namespace

} // namespace ts::test
