/*
 * Tests the local mail stores, a Maildir tree and mbox files with .sbd subfolders: how folders are
 * listed, how items are read, and how the delete and prefix actions change only the marked mails.
 * A test writes mail to disk, opens a store, searches every folder, marks all but the oldest mail
 * of each group and runs the action, and Snapshot then compares every file's bytes before and
 * after. Hooks set with SetBeforeRemoval run just before a removal; there a test kills the
 * process, or acts as another program that removes, edits, locks or delivers mail, and the store
 * must then leave the files as they were. Further tests bound memory use while reading a 50 MB
 * mail and check that several readers give the same groups and order as one.
 */
#include "mail/MailAction.h"
#include "mail/MailMarks.h"
#include "mail/MailMessage.h"
#include "mail/MailSearch.h"

#include "engine/Progress.h"
#include "shell/Diverse.h"
#include "fixtures/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <ctime>
#include <fstream>
#include <map>
#include <csignal>
#include <sys/file.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ts {
namespace {

namespace fs = std::filesystem;
using test::TempTree;

// Every mail has the same sender, recipient and Date line, so which copy is oldest comes from file
// times or mbox "From " lines; extra header lines go just before Date.
std::string Mail(const std::string& subject, const std::string& body, const std::string& extra = "")
{
    return "From: Ann <ann@example.org>\nTo: bob@example.org\nSubject: " + subject + "\n" + extra
        + "Date: Fri, 31 May 2024 18:30:00 +0000\n\n" + body + "\n";
}

// Every file under the folder by its relative path, with its bytes.
std::map<std::string, std::string> Snapshot(const std::string& folder)
{
    std::map<std::string, std::string> files;
    // Only regular files count, so the empty tmp/ folder and the folders themselves leave no
    // entry.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = test::ReadAll(entry.path().string());
    return files;
}

void SetTime(const std::string& path, std::int64_t seconds)
{
    // Both times are set to a whole second, which the Maildir store reads as the received time.
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

std::vector<std::string> Paths(const std::vector<TMailFolder>& folders)
{
    std::vector<std::string> paths;
    for (const TMailFolder& folder : folders)
        paths.push_back(folder.Path + " < " + (folder.Parent < 0 ? "" : folders[folder.Parent].Path));
    return paths;
}

class TLines final : public TMailActionReport {
public:
    void Line(const TMailActionLine& line) override { Lines.push_back(line); }
    std::vector<TMailActionLine> Lines;
};

// Searches every folder, marks all but the oldest mail of each group, and acts.
struct TRoundTrip {
    std::vector<TMailRowResult> Rows;
    TLines Report;
    // Search, mark and act, in that order: marking works on the rows the search returns, and the
    // action is given those rows with their marks.
    void Run(TMailStore& store, TMailMode mode)
    {
        Rows = SearchMail(store, store.Folders(), TMailCriteria{}, TNullProgress::Instance());
        MarkMailsAutomatically(Rows, TMailKeep::Oldest);
        RunMailAction(store, Rows, mode, false, Report, TNullProgress::Instance());
    }
};

class MaildirStoreTest : public testing::Test {
protected:
    // The store holds the plain Inbox (cur/ and new/), dot-named subfolders, ordinary nested
    // folders and a .directory folder holding subfolders; the uidlist file is not mail.
    void SetUp() override
    {
        tree_.File("mail/cur/1000.A.host:2,S", Mail("Hello", "same"));
        tree_.File("mail/new/1001.B.host", Mail("Hello", "same"));
        tree_.Folder("mail/tmp");
        tree_.File("mail/.Archive/cur/1002.C.host,S=108:2,RS", Mail("Hello", "same"));
        tree_.File("mail/.Archive.2023/cur/1003.D.host:2,", Mail("Other", "same"));
        tree_.File("mail/.&BBIERQQ+BDQETwRJBDgENQ-/cur/1004.E.host:2,", Mail("Other", "text"));
        tree_.File("mail/Nested/cur/1005.F.host:2,", Mail("Third", "x"));
        tree_.File("mail/Nested/Deep/new/1006.G.host", Mail("Third", "x"));
        tree_.File("mail/Proj/cur/1007.H.host:2,", Mail("Lone", "y"));
        tree_.File("mail/.Proj.directory/Sub/cur/1008.I.host:2,", Mail("Alone", "z"));
        tree_.File("mail/dovecot-uidlist", "3 V1 N1\n");
        // File times run from 1'700'000'100 to 1'700'000'500 in list order, so A is the oldest
        // Hello, then B, then the Archive copy C, and Nested's F is older than Deep's G; keeping
        // the oldest therefore marks B, C and G.
        int age = 1;
        for (const char* file : {"mail/cur/1000.A.host:2,S", "mail/new/1001.B.host",
                                 "mail/.Archive/cur/1002.C.host,S=108:2,RS", "mail/Nested/cur/1005.F.host:2,",
                                 "mail/Nested/Deep/new/1006.G.host"})
            SetTime(tree_.Path(file), 1700000000 + 100 * age++);
        store_ = OpenMaildirStore(tree_.Path("mail"));
    }

    TempTree tree_;
    std::unique_ptr<TMailStore> store_;
};

TEST_F(MaildirStoreTest, ListsInboxMaildirPlusKMailAndNestedFolders)
{
    EXPECT_EQ(DetectLocalMailLayout(tree_.Path("mail")), TLocalMailLayout::Maildir);
    // Subfolders follow their parents; "/Proj/Sub" comes from .Proj.directory/Sub, and the folder
    // with the encoded name is listed last, under the name shown.
    EXPECT_EQ(Paths(store_->Folders()),
              (std::vector<std::string>{"/Inbox < ", "/Archive < ", "/Archive/2023 < /Archive", "/Nested < ",
                                        "/Nested/Deep < /Nested", "/Proj < ", "/Proj/Sub < /Proj",
                                        "/\xD0\x92\xD1\x85\xD0\xBE\xD0\xB4\xD1\x8F\xD1\x89\xD0\xB8\xD0\xB5 < "}));
    // "" names the Inbox, which holds two items, one in cur/ and one in new/.
    EXPECT_EQ(store_->CountItems(""), 2);
    // Only the Maildir's own folder has the name given here, which a window words itself.
    const std::vector<TMailFolder> folders = store_->Folders();
    for (std::size_t i = 0; i < folders.size(); ++i)
        EXPECT_EQ(folders[i].Inbox, i == 0) << folders[i].Path;
    // A path that does not exist throws when the store is opened.
    EXPECT_THROW(OpenMaildirStore(tree_.Path("none")), EMailStoreUnreachable);
}

TEST_F(MaildirStoreTest, ReadsAnItemByItsNameWithoutFlags)
{
    // An item is read by the name before ":2," and its flags; ",S=108" is part of that name. Its
    // received time is the file time, the third one set in SetUp.
    const TMailMessage message = store_->ReadItem(".Archive", "1002.C.host,S=108");
    EXPECT_EQ(message.Subject, "Hello");
    EXPECT_EQ(message.ReceivedTime, 1700000300);
    // A mail program sets a flag meanwhile.
    fs::rename(tree_.Path("mail/cur/1000.A.host:2,S"), tree_.Path("mail/cur/1000.A.host:2,RS"));
    // The item is still found by the same name after its flags change.
    EXPECT_EQ(store_->ReadItem("", "1000.A.host").Id, "1000.A.host");
    EXPECT_THROW(store_->ReadItem("", "1000.X.host"), EMailItemGone);
}

TEST_F(MaildirStoreTest, PrefixRewritesOnlyTheMarkedMails)
{
    const auto before = Snapshot(tree_.Path("mail"));
    TRoundTrip trip;
    trip.Run(*store_, TMailMode::Prefix);
    // 5 rows: three Hello and two Third; Other's two copies differ in body, and Lone and Alone
    // have no copy.
    ASSERT_EQ(trip.Rows.size(), 5u);
    for (const TMailActionLine& line : trip.Report.Lines)
        EXPECT_TRUE(line.Ok) << line.Reason.English();

    auto after = Snapshot(tree_.Path("mail"));
    // The newer Inbox mail, the Archive mail (its size in the name follows) and the deep one.
    const std::string archive = ".Archive/cur/1002.C.host,S=108:2,RS";
    // The Archive file's name carries its size in S=, so after the rewrite the name must carry the
    // rewritten length instead of 108.
    const std::string rewritten = ReplaceSubject(before.at(archive), "[DUPLICATE]Hello");
    const std::string archiveNow = ".Archive/cur/1002.C.host,S=" + std::to_string(rewritten.size()) + ":2,RS";
    EXPECT_EQ(after.at(archiveNow), rewritten);
    after.erase(archiveNow);
    // B and G keep their file names; only the subject gets the prefix.
    for (const std::string changed : {"new/1001.B.host", "Nested/Deep/new/1006.G.host"}) {
        EXPECT_EQ(after.at(changed), ReplaceSubject(before.at(changed), "[DUPLICATE]" + ParseMailMessage(before.at(changed)).Subject));
        after.erase(changed);
    }
    auto expected = before;
    for (const std::string& changed : {archive, std::string("new/1001.B.host"), std::string("Nested/Deep/new/1006.G.host")})
        expected.erase(changed);
    // Every other file is byte for byte as before.
    EXPECT_EQ(after, expected);
    // The delivery time stays.
    EXPECT_EQ(store_->ReadItem("", "1001.B.host").ReceivedTime, 1700000200);
    EXPECT_EQ(store_->ReadItem("", "1001.B.host").Subject, "[DUPLICATE]Hello");
}

TEST_F(MaildirStoreTest, DeleteRemovesOnlyTheMarkedFilesEvenAfterAFlagChange)
{
    auto expected = Snapshot(tree_.Path("mail"));
    std::vector<TMailRowResult> rows = SearchMail(*store_, store_->Folders(), TMailCriteria{}, TNullProgress::Instance());
    MarkMailsAutomatically(rows, TMailKeep::Oldest);
    // After the search, B moves from new/ to cur/ with a flag, as a mail program does on reading;
    // the delete must still find it by its name.
    fs::rename(tree_.Path("mail/new/1001.B.host"), tree_.Path("mail/cur/1001.B.host:2,S"));
    TLines report;
    RunMailAction(*store_, rows, TMailMode::Delete, false, report, TNullProgress::Instance());
    // B, C and G.
    ASSERT_EQ(report.Lines.size(), 3u);
    for (const TMailActionLine& line : report.Lines)
        EXPECT_TRUE(line.Ok) << line.Reason.English();
    // The expected files were taken before the move, so B is dropped under its old name; its
    // renamed file must be gone as well.
    for (const char* gone : {"new/1001.B.host", ".Archive/cur/1002.C.host,S=108:2,RS", "Nested/Deep/new/1006.G.host"})
        expected.erase(gone);
    EXPECT_EQ(Snapshot(tree_.Path("mail")), expected);
}

// A run killed while a mail waits in tmp/ to be deleted: the next listing brings it
// back to the folder it came from, so no mail is lost out of sight.
TEST_F(MaildirStoreTest, AMailSetAsideByAKilledRunComesBack)
{
    const auto before = Snapshot(tree_.Path("mail"));
    const std::size_t found = SearchMail(*store_, store_->Folders(), TMailCriteria{}, TNullProgress::Instance()).size();
    // The child runs the delete and kills itself from the hook just before the first removal,
    // leaving one mail set aside; the parent then inspects the files.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        store_->SetBeforeRemoval([] { raise(SIGKILL); });
        TRoundTrip run;
        run.Run(*store_, TMailMode::Delete);
        // Reached only if the hook never fired; _exit leaves the child without running the test
        // framework's exit handlers.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_NE(Snapshot(tree_.Path("mail")), before); // one mail is in tmp/ now

    // A fresh store, as the next run would open it; its listing brings the mail back, so the files
    // match the start and the search finds as many rows.
    auto reopened = OpenMaildirStore(tree_.Path("mail"));
    const std::vector<TMailRowResult> rows =
        SearchMail(*reopened, reopened->Folders(), TMailCriteria{}, TNullProgress::Instance());
    EXPECT_EQ(Snapshot(tree_.Path("mail")), before);
    EXPECT_EQ(rows.size(), found);
}

// Another client removes or edits the kept (oldest) Inbox mail at the last moment.
class MaildirKeptTest : public MaildirStoreTest, public testing::WithParamInterface<const char*> {};

TEST_P(MaildirKeptTest, TheDuplicatesStayWhenTheKeptMailGoesMeanwhile)
{
    std::vector<TMailRowResult> rows = SearchMail(*store_, store_->Folders(), TMailCriteria{}, TNullProgress::Instance());
    MarkMailsAutomatically(rows, TMailKeep::Oldest);
    const std::string kept = tree_.Path("mail/cur/1000.A.host:2,S");
    // The parameter chooses whether the kept mail is deleted or rewritten.
    const bool remove = std::string(GetParam()) == "Removed";
    store_->SetBeforeRemoval([&] {
        if (remove)
            fs::remove(kept);
        else if (test::ReadAll(kept).find("edited") == std::string::npos)
            tree_.File("mail/cur/1000.A.host:2,S", Mail("Hello", "edited"));
    });
    auto expected = Snapshot(tree_.Path("mail"));
    expected.erase("cur/1000.A.host:2,S");
    if (!remove)
        expected["cur/1000.A.host:2,S"] = Mail("Hello", "edited");
    TLines report;
    RunMailAction(*store_, rows, TMailMode::Delete, false, report, TNullProgress::Instance());
    // The two Hello duplicates stay where they were; the Third one goes.
    ASSERT_EQ(report.Lines.size(), 3u);
    int skipped = 0;
    for (const TMailActionLine& line : report.Lines)
        if (!line.Ok) {
            ++skipped;
            EXPECT_EQ(line.Problem, TMailProblem::KeptGone);
            // The code says whether the kept mail was removed or changed; the parts are its
            // subject and its folder.
            EXPECT_EQ(line.Reason.Code, remove ? TErrorCode::KeptMailGone : TErrorCode::KeptMailChanged);
            EXPECT_EQ(line.Reason.Parts, (std::vector<std::string>{"Hello", "/Inbox"}));
            EXPECT_NE(line.Reason.English().find("the mail that stays, \"Hello\" in /Inbox, "), std::string::npos)
                << line.Reason.English();
        }
    // B and C stay because the mail they duplicate is gone or changed; G, in Third, is still
    // removed.
    EXPECT_EQ(skipped, 2);
    expected.erase("Nested/Deep/new/1006.G.host");
    EXPECT_EQ(Snapshot(tree_.Path("mail")), expected);
}

INSTANTIATE_TEST_SUITE_P(RemovedOrChanged, MaildirKeptTest, testing::Values("Removed", "Changed"));

const std::string kFromLine = "From - Fri May 31 18:30:00 2024\n";

class MboxStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        // first_ carries one extra status header, as a mail program writes it.
        first_ = Mail("Hello", "same", "X-Mozilla-Status: 0001\n");
        // The same message twice, and a body line that looks like a separator.
        inbox_ = kFromLine + first_ + "\n" + "From - Sat Jun 01 10:00:00 2024\n" + first_ + "\n" + kFromLine
            + Mail("Other", "One\n>From here\n\n>From the text") + "\n";
        // Besides the Inbox, the folder holds its .msf summary, its .sbd subfolders, an empty
        // Trash, and popstate.dat and notes, which are not mail folders.
        tree_.File("Local Folders/Inbox", inbox_);
        tree_.File("Local Folders/Inbox.msf", "// summary");
        tree_.File("Local Folders/Inbox.sbd/Archive", "From - Thu May 30 18:30:00 2024\n" + Mail("Other", "One\n>From here\n\n>From the text"));
        tree_.File("Local Folders/Inbox.sbd/Archive.sbd/Old", kFromLine + Mail("Old", "x") + "\n");
        tree_.File("Local Folders/Trash", "");
        tree_.File("Local Folders/popstate.dat", "From x");
        tree_.File("Local Folders/notes", "hello");
        store_ = OpenMboxStore(tree_.Path("Local Folders"));
    }
    std::string InboxPath() const { return tree_.Path("Local Folders/Inbox"); }

    TempTree tree_;
    std::string first_;
    std::string inbox_;
    std::unique_ptr<TMailStore> store_;
};

TEST_F(MboxStoreTest, ListsFilesAndTheirSbdFolders)
{
    EXPECT_EQ(DetectLocalMailLayout(tree_.Path("Local Folders")), TLocalMailLayout::Mbox);
    EXPECT_EQ(DetectLocalMailLayout(InboxPath()), TLocalMailLayout::Mbox);
    // Only Inbox, its .sbd subfolders and Trash are folders; .msf, popstate.dat and notes are not
    // listed.
    EXPECT_EQ(Paths(store_->Folders()), (std::vector<std::string>{"/Inbox < ", "/Inbox/Archive < /Inbox",
                                                                  "/Inbox/Archive/Old < /Inbox/Archive", "/Trash < "}));
    // Three items, Hello twice and Other; the ">From" lines inside Other's body do not split it.
    EXPECT_EQ(store_->CountItems("Inbox"), 3);
    EXPECT_EQ(store_->CountItems("Trash"), 0);
    // An mbox "Inbox" is a file of that name: shown as it is.
    for (const TMailFolder& folder : store_->Folders())
        EXPECT_FALSE(folder.Inbox) << folder.Path;
    // One file as the source: it and its subfolders.
    EXPECT_EQ(Paths(OpenMboxStore(InboxPath())->Folders()),
              (std::vector<std::string>{"/Inbox < ", "/Inbox/Archive < /Inbox", "/Inbox/Archive/Old < /Inbox/Archive"}));
}

TEST_F(MboxStoreTest, ReadsMessagesWithTheirTimeAndBody)
{
    std::vector<TMailMessage> messages;
    store_->ForEachItem("Inbox", [&](const TMailMessage& m) { messages.push_back(m); });
    ASSERT_EQ(messages.size(), 3u);
    // The second, identical Hello gets the first one's id with "-2", so the two stay apart.
    EXPECT_EQ(messages[0].Id + "-2", messages[1].Id);
    // Times come from the "From " lines, read as UTC: May 31 2024 18:30 is 1'717'180'200 and Jun
    // 01 10:00 is 1'717'236'000.
    EXPECT_EQ(messages[0].ReceivedTime, 1717180200);
    EXPECT_EQ(messages[1].ReceivedTime, 1717236000);
    // Body lines starting with ">From" are kept as written.
    EXPECT_EQ(messages[2].Body, "One\n>From here\n\n>From the text\n");
    EXPECT_EQ(store_->ReadItem("Inbox", messages[1].Id).Subject, "Hello");
}

TEST_F(MboxStoreTest, DeleteAndPrefixRewriteTheFileAndNothingElse)
{
    auto expected = Snapshot(tree_.Path("Local Folders"));
    TRoundTrip trip;
    trip.Run(*store_, TMailMode::Delete);
    // Hello: the first copy is older; Other: the Archive copy (by their "From " lines).
    ASSERT_EQ(trip.Report.Lines.size(), 2u);
    for (const TMailActionLine& line : trip.Report.Lines)
        EXPECT_TRUE(line.Ok) << line.Reason.English();
    // The Inbox keeps only its first Hello; the Jun 01 copy and the Inbox's Other (the Archive's
    // dates from May 30) are gone, and every other file is unchanged.
    expected["Inbox"] = kFromLine + first_ + "\n";
    EXPECT_EQ(Snapshot(tree_.Path("Local Folders")), expected);

    // Then a prefix: a Hello copy in the Archive, as old as the Inbox's, which comes first.
    tree_.File("Local Folders/Inbox.sbd/Archive", kFromLine + first_);
    // A new store, since the files changed under the first one.
    auto store = OpenMboxStore(tree_.Path("Local Folders"));
    TRoundTrip prefix;
    prefix.Run(*store, TMailMode::Prefix);
    ASSERT_EQ(prefix.Report.Lines.size(), 1u);
    EXPECT_TRUE(prefix.Report.Lines[0].Ok) << prefix.Report.Lines[0].Reason.English();
    expected["Inbox.sbd/Archive"] = kFromLine + ReplaceSubject(first_, "[DUPLICATE]Hello");
    EXPECT_EQ(Snapshot(tree_.Path("Local Folders")), expected);
}

TEST_F(MboxStoreTest, AFolderReachedThroughALinkIsRewrittenWhereItLies)
{
    fs::rename(InboxPath(), tree_.Path("elsewhere"));
    // The Inbox is now a symbolic link to a file outside the folder.
    tree_.Symlink("../elsewhere", "Local Folders/Inbox");
    TRoundTrip trip;
    trip.Run(*store_, TMailMode::Delete);
    // The link stays a link and its target gets the rewrite.
    EXPECT_TRUE(fs::is_symlink(InboxPath()));
    EXPECT_EQ(test::ReadAll(tree_.Path("elsewhere")), kFromLine + first_ + "\n");
}

// Whether another program could take each lock a mail program takes on the file now.
std::string LocksFree(const std::string& path)
{
    std::string free;
    // A dot-lock is a file named after the mailbox plus ".lock"; its absence means that lock is
    // free.
    if (!test::Exists(path + ".lock"))
        free += "dot-lock ";
    const int fd = open(path.c_str(), O_RDWR);
    // LOCK_NB makes a lock held elsewhere fail at once instead of waiting.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0)
        free += "flock ";
    // l_len left at 0 covers the whole file.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (fcntl(fd, F_SETLK, &whole) == 0)
        free += "fcntl ";
    close(fd);
    return free;
}

TEST_F(MboxStoreTest, AMailDeliveredDuringTheRewriteIsKeptAndTheRewriteThrownAway)
{
    std::vector<TMailRowResult> rows = SearchMail(*store_, store_->Folders(), TMailCriteria{}, TNullProgress::Instance());
    MarkMailsAutomatically(rows, TMailKeep::Oldest);
    const std::string delivered = kFromLine + Mail("New", "just delivered") + "\n";
    // "?" stays if the hook never ran.
    std::string freeLocks = "?";
    store_->SetBeforeRemoval([&] {
        freeLocks = LocksFree(InboxPath());
        // A delivery agent that took no lock, or only one this store does not see.
        std::ofstream(InboxPath(), std::ios::app) << delivered;
    });
    auto expected = Snapshot(tree_.Path("Local Folders"));
    expected["Inbox"] = inbox_ + delivered;
    TLines report;
    RunMailAction(*store_, rows, TMailMode::Delete, false, report, TNullProgress::Instance());
    // Empty: while the hook ran, none of the three locks could be taken, because the store held
    // them all.
    EXPECT_EQ(freeLocks, "");
    // The delivered mail is there, and nothing of the rewrite is left behind.
    EXPECT_EQ(Snapshot(tree_.Path("Local Folders")), expected);
    // Both marked Inbox mails, the second Hello and the Inbox's Other, are reported busy.
    ASSERT_EQ(report.Lines.size(), 2u);
    for (const TMailActionLine& line : report.Lines) {
        EXPECT_EQ(line.Problem, TMailProblem::FolderBusy);
        EXPECT_NE(line.Reason.English().find("changed by another program during the rewrite"), std::string::npos) << line.Reason.English();
    }
    // Once the action ends, every lock is free again.
    EXPECT_EQ(LocksFree(InboxPath()), "dot-lock flock fcntl ");
}

TEST_F(MboxStoreTest, ADuplicateWhoseKeptMailInAnotherFileWentStays)
{
    std::vector<TMailRowResult> rows = SearchMail(*store_, store_->Folders(), TMailCriteria{}, TNullProgress::Instance());
    MarkMailsAutomatically(rows, TMailKeep::Oldest);
    // Other: the Archive's copy is older and stays; it goes during the Inbox's rewrite.
    store_->SetBeforeRemoval([&] { tree_.File("Local Folders/Inbox.sbd/Archive", ""); });
    TLines report;
    RunMailAction(*store_, rows, TMailMode::Delete, false, report, TNullProgress::Instance());
    ASSERT_EQ(report.Lines.size(), 2u);
    std::map<std::string, TMailProblem> outcome;
    for (const TMailActionLine& line : report.Lines)
        outcome[rows[line.Row].Subject] = line.Problem;
    // Hello's duplicate goes; Other's stays, since the Archive copy it duplicated was emptied out.
    EXPECT_EQ(outcome, (std::map<std::string, TMailProblem>{{"Hello", TMailProblem::None}, {"Other", TMailProblem::KeptGone}}));
    EXPECT_EQ(test::ReadAll(InboxPath()), kFromLine + first_ + "\n" + kFromLine + Mail("Other", "One\n>From here\n\n>From the text") + "\n");
}

TEST_F(MboxStoreTest, ATemporaryFileLeftByAnInterruptedRewriteIsRemoved)
{
    // The file ending in Ab12Cd counts as a leftover rewrite and is removed, while the one ending
    // in notes, in the same place, is kept.
    const std::string left = tree_.File("Local Folders/.Inbox.twinsifter-Ab12Cd", "half a rewrite");
    const std::string other = tree_.File("Local Folders/.Inbox.twinsifter-notes", "not ours");
    TRoundTrip trip;
    trip.Run(*store_, TMailMode::Delete);
    for (const TMailActionLine& line : trip.Report.Lines)
        EXPECT_TRUE(line.Ok) << line.Reason.English();
    EXPECT_FALSE(test::Exists(left));
    EXPECT_TRUE(test::Exists(other));
}

// AgeSeconds sets how long ago the lock file was modified, Content is its text (a pid or nothing),
// and Stale says whether the message offers a command to remove it.
struct TDotLockCase {
    const char* Name;
    std::int64_t AgeSeconds;
    std::string Content;
    bool Stale;
};

class MboxDotLockTest : public MboxStoreTest, public testing::WithParamInterface<TDotLockCase> {};

TEST_P(MboxDotLockTest, ALockLeftBehindIsNamedWithHowToRemoveIt)
{
    const TDotLockCase& c = GetParam();
    std::vector<TMailRowResult> rows = SearchMail(*store_, store_->Folders(), TMailCriteria{}, TNullProgress::Instance());
    MarkMailsAutomatically(rows, TMailKeep::Oldest);
    const std::string lock = tree_.File("Local Folders/Inbox.lock", c.Content);
    // Back-dates the lock's times by AgeSeconds.
    SetTime(lock, std::time(nullptr) - c.AgeSeconds);
    TLines report;
    RunMailAction(*store_, rows, TMailMode::Delete, false, report, TNullProgress::Instance());
    EXPECT_EQ(test::ReadAll(InboxPath()), inbox_);
    EXPECT_TRUE(test::Exists(lock)); // never removed: its owner cannot be known for sure
    ASSERT_FALSE(report.Lines.empty());
    const std::string& message = report.Lines[0].Reason.English();
    EXPECT_EQ(report.Lines[0].Problem, TMailProblem::FolderBusy);
    EXPECT_NE(message.find(InboxPath() + ".lock"), std::string::npos) << message;
    // A stale lock gets a ready rm command; a fresh lock, or one whose owner still runs, gets "try
    // again later".
    EXPECT_EQ(message.find("rm '" + InboxPath() + ".lock'") != std::string::npos, c.Stale) << message;
    EXPECT_EQ(message.find("try again later") != std::string::npos, !c.Stale) << message;
}

// Linux gives no pid this large.
const std::string kEndedPid = "4194304\n";

// Ten seconds counts as fresh; at 600 seconds the lock is stale if its pid has ended or it holds
// none, and not stale if the pid is this running process.
INSTANTIATE_TEST_SUITE_P(
    Locks, MboxDotLockTest,
    testing::Values(TDotLockCase{"Fresh", 10, "", false},
                    TDotLockCase{"OldOwnerEnded", 600, kEndedPid, true},
                    TDotLockCase{"OldOwnerRunning", 600, std::to_string(getpid()) + "\n", false},
                    TDotLockCase{"OldWithoutPid", 600, "", true}),
    [](const testing::TestParamInfo<TDotLockCase>& info) { return std::string(info.param.Name); });

// A mail of about megabytes MB: a short text and a base64 attachment, written in pieces.
void WriteBigMail(std::ostream& out, int megabytes)
{
    // Headers and a plain text part, then a base64 part.
    out << "From: Ann <ann@example.org>\nTo: bob@example.org\nSubject: Big\nMIME-Version: 1.0\n"
           "Content-Type: multipart/mixed; boundary=\"cut\"\n\n--cut\nContent-Type: text/plain\n\nSee the film.\n"
           "--cut\nContent-Type: video/mp4\nContent-Disposition: attachment; filename=\"a.mp4\"\n"
           "Content-Transfer-Encoding: base64\n\n";
    const std::string line = std::string(76, 'Q') + "\n";
    // Lines of 77 bytes until at least megabytes MiB are written: for 50, 680'894 lines or
    // 52'428'838 bytes.
    for (std::int64_t written = 0; written < std::int64_t(megabytes) << 20; written += 77)
        out << line;
    out << "--cut--\n";
}

// The peak resident memory since the last reset, in bytes.
std::int64_t PeakMemory()
{
    // VmHWM is given in kB and converted to bytes; -1 if the line is missing.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:"))
            return std::stoll(line.substr(6)) * 1024;
    return -1;
}

struct TBigMailCase {
    const char* Name;
    std::function<std::unique_ptr<TMailStore>(TempTree& tree, int megabytes)> Make;
};

class BigMailTest : public testing::TestWithParam<TBigMailCase> {};

TEST_P(BigMailTest, IsReadWithoutAWholeCopyInMemory)
{
    constexpr int kMegabytes = 50;
    TempTree tree;
    // Make writes the one big mail and opens a store over it.
    std::unique_ptr<TMailStore> store = GetParam().Make(tree, kMegabytes);
    const std::vector<TMailFolder> folders = store->Folders();
    ASSERT_EQ(folders.size(), 1u);
    std::string id;
    // The only mail's id, taken by listing before the peak is reset.
    store->ForEachItem(folders[0].FolderId, [&](const TMailMessage& message) { id = message.Id; });
    // Linux sets the peak back to the present use with "5" in clear_refs.
    std::ofstream("/proc/self/clear_refs") << "5";
    const std::int64_t before = PeakMemory();
    const TMailMessage message = store->ReadItem(folders[0].FolderId, id);
    const std::int64_t growth = PeakMemory() - before;
    EXPECT_EQ(message.Subject, "Big");
    // Body is the text part alone, without the attachment.
    EXPECT_EQ(message.Body, "See the film.");
    // Reading may raise the peak by less than half the mail, 25 MiB of 50.
    EXPECT_LT(growth, (std::int64_t(kMegabytes) << 20) / 2) << growth;
}

INSTANTIATE_TEST_SUITE_P(
    Stores, BigMailTest,
    testing::Values(TBigMailCase{"Maildir",
                                 [](TempTree& tree, int megabytes) {
                                     // The Maildir store needs tmp/ beside cur/.
                                     tree.Folder("mail/tmp");
                                     std::ofstream out(tree.Folder("mail/cur") + "/1.big.host:2,");
                                     WriteBigMail(out, megabytes);
                                     out.close();
                                     return OpenMaildirStore(tree.Path("mail"));
                                 }},
                    TBigMailCase{"Mbox",
                                 [](TempTree& tree, int megabytes) {
                                     tree.Folder("mail");
                                     std::ofstream out(tree.Path("mail/Inbox"));
                                     out << kFromLine;
                                     WriteBigMail(out, megabytes);
                                     out.close();
                                     // Opened on the single mbox file, not on its folder.
                                     return OpenMboxStore(tree.Path("mail/Inbox"));
                                 }}),
    [](const testing::TestParamInfo<TBigMailCase>& info) { return std::string(info.param.Name); });

// Files another program keeps open with a lock while the test acts.
std::vector<int> locks_;

// O_CREAT lets a lock file be made where none exists, such as parent.lock; each descriptor is kept
// for MboxRefusalTest to close.
int OpenLocked(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
    locks_.push_back(fd);
    return fd;
}

// An fcntl lock as Thunderbird takes it, owned by the open file (so that this process's
// own check sees it).
void RecordLock(const std::string& path)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // l_len left at 0 locks the whole file.
    ASSERT_EQ(fcntl(OpenLocked(path), F_OFD_SETLK, &lock), 0) << path;
}

struct TRefusal {
    const char* Name;
    std::function<void(TempTree& tree)> Meddle;
};

class MboxRefusalTest : public MboxStoreTest, public testing::WithParamInterface<TRefusal> {};

TEST_P(MboxRefusalTest, LeavesTheFileAlone)
{
    std::vector<TMailRowResult> rows = SearchMail(*store_, store_->Folders(), TMailCriteria{}, TNullProgress::Instance());
    MarkMailsAutomatically(rows, TMailKeep::Oldest);
    // The meddling comes after the search, so the store meets a file changed or locked since it
    // was read.
    GetParam().Meddle(tree_);
    const auto before = Snapshot(tree_.Path("Local Folders"));
    TLines report;
    RunMailAction(*store_, rows, TMailMode::Delete, false, report, TNullProgress::Instance());
    // The locks are released and cleared before comparing, so later cases start unlocked.
    for (const int fd : locks_)
        close(fd);
    locks_.clear();
    // Nothing changed, and every line failed as FolderBusy.
    EXPECT_EQ(Snapshot(tree_.Path("Local Folders")), before);
    ASSERT_FALSE(report.Lines.empty());
    for (const TMailActionLine& line : report.Lines) {
        EXPECT_FALSE(line.Ok);
        EXPECT_EQ(line.Problem, TMailProblem::FolderBusy) << line.Reason.English();
    }
}

INSTANTIATE_TEST_SUITE_P(
    ChangedOrLocked, MboxRefusalTest,
    testing::Values(TRefusal{"Touched", [](TempTree& t) { SetTime(t.Path("Local Folders/Inbox"), 1000); }},
                    TRefusal{"Appended",
                             [](TempTree& t) {
                                 std::ofstream(t.Path("Local Folders/Inbox"), std::ios::app).put('x');
                             }},
                    TRefusal{"DotLock", [](TempTree& t) { t.File("Local Folders/Inbox.lock", ""); }},
                    TRefusal{"Flock",
                             [](TempTree& t) { ASSERT_EQ(flock(OpenLocked(t.Path("Local Folders/Inbox")), LOCK_EX), 0); }},
                    TRefusal{"SummaryLocked", [](TempTree& t) { RecordLock(t.Path("Local Folders/Inbox.msf")); }},
                    TRefusal{"ProfileInUse",
                             [](TempTree& t) {
                                 t.File("prefs.js", "");
                                 RecordLock(t.Path("parent.lock"));
                             }}),
    [](const testing::TestParamInfo<TRefusal>& info) { return std::string(info.param.Name); });

// Many mails in a few folders: every seventh subject and fifth body repeat, some in
// another charset, and two that are no mail at all (each still a record of its own).
std::vector<std::string> ManyMails()
{
    std::vector<std::string> mails;
    // For i = 12 the subject is the encoded word plus " 5" and the body "Body 2" plus 74 x's; i =
    // 40 and 111 are the two that are no mail.
    for (int i = 0; i < 150; ++i) {
        if (i == 40 || i == 111) {
            // Bytes that form no header.
            mails.push_back("\x01\x02 no header here\xff\n\x7f garbage");
            continue;
        }
        const std::string subject = i % 3 == 0 ? "=?KOI8-R?B?8NLJ18XU?= " + std::to_string(i % 7)
                                               : "Subject " + std::to_string(i % 7);
        mails.push_back(Mail(subject, "Body " + std::to_string(i % 5) + std::string(static_cast<std::size_t>(i % 5) * 37, 'x')));
    }
    return mails;
}

using TOpenMany = std::unique_ptr<TMailStore> (*)(TempTree&, std::size_t readers);

struct TManyMailsCase {
    const char* Label;
    TOpenMany Open;
};

class ManyMailsTest : public testing::TestWithParam<TManyMailsCase> {
protected:
    // Open is called several times on one tree within a test; the case functions write files only
    // when they are missing.
    std::unique_ptr<TMailStore> Open(std::size_t readers) { return GetParam().Open(tree_, readers); }

    // What a search shows, in its order.
    static std::vector<std::string> Shown(const std::vector<TMailRowResult>& rows)
    {
        std::vector<std::string> shown;
        for (const TMailRowResult& row : rows)
            shown.push_back(std::to_string(row.Group) + " " + row.FolderPath + " " + row.EntryID + " " + row.Subject
                            + " " + std::to_string(row.ReceivedTime));
        return shown;
    }

    static std::vector<TMailRowResult> Search(TMailStore& store, TProgress& progress = TNullProgress::Instance())
    {
        return SearchMail(store, store.Folders(), TMailCriteria{}, progress);
    }

    TempTree tree_;
};

TEST_P(ManyMailsTest, ReadersFindTheGroupsAndOrderOfOneThread)
{
    const std::vector<TMailRowResult> alone = Search(*Open(1));
    ASSERT_GE(alone.size(), 100U);
    // The two mails that are no mail are records of their own, alike in everything.
    const std::size_t empty = static_cast<std::size_t>(std::count_if(
        alone.begin(), alone.end(), [](const TMailRowResult& row) { return row.Subject.empty(); }));
    // Exactly the two that are no mail have no subject.
    EXPECT_EQ(empty, 2U);
    for (const std::size_t readers : {2, 4, 7})
        EXPECT_EQ(Shown(Search(*Open(readers))), Shown(alone)) << readers << " readers";
}

class TStopAfterTicks final : public TProgress {
public:
    explicit TStopAfterTicks(int ticks) : left_(ticks) {}
    void Tick(const std::string&) override
    {
        // Throws on the tick after the given count: with 1, the first tick passes and the second
        // throws.
        if (--left_ < 0)
            throw EMyStop();
    }

private:
    int left_;
};

TEST_P(ManyMailsTest, AStopWhileReadingLeavesTheStoreUsable)
{
    const std::unique_ptr<TMailStore> store = Open(4);
    // Stops come early, midway and later in the search.
    for (const int ticks : {1, 5, 60}) {
        TStopAfterTicks stop(ticks);
        EXPECT_THROW(Search(*store, stop), EMyStop) << ticks;
    }
    // After all the stops, the same store still gives the one-reader result.
    EXPECT_EQ(Shown(Search(*store)), Shown(Search(*Open(1))));
}

INSTANTIATE_TEST_SUITE_P(
    Stores, ManyMailsTest,
    testing::Values(TManyMailsCase{"Maildir",
                                   [](TempTree& tree, std::size_t readers) {
                                       const std::vector<std::string> mails = ManyMails();
                                       for (std::size_t i = 0; i < mails.size(); ++i) {
                                           // Every fourth mail goes to .Two, the rest to the
                                           // Inbox's cur/.
                                           const std::string folder = i % 4 == 0 ? "mail/.Two/cur/" : "mail/cur/";
                                           const std::string file = folder + std::to_string(1000 + i) + ".M" + std::to_string(i) + ".host:2,";
                                           // Written only when missing, so a second Open on the
                                           // tree reuses the same files and times.
                                           if (!fs::exists(tree.Path(file))) {
                                               tree.File(file, mails[i]);
                                               // Times of 1'700'000'000 + i make the oldest copy of
                                               // each group clear.
                                               SetTime(tree.Path(file), 1700000000 + static_cast<std::int64_t>(i));
                                           }
                                       }
                                       return OpenMaildirStore(tree.Path("mail"), readers);
                                   }},
                    TManyMailsCase{"Mbox",
                                   [](TempTree& tree, std::size_t readers) {
                                       // The same split for mbox, with Inbox.sbd/Two as the
                                       // subfolder; written only once per tree.
                                       if (!fs::exists(tree.Path("Local/Inbox"))) {
                                           std::string inbox;
                                           std::string other;
                                           const std::vector<std::string> mails = ManyMails();
                                           for (std::size_t i = 0; i < mails.size(); ++i)
                                               (i % 4 == 0 ? other : inbox) += kFromLine + mails[i] + "\n";
                                           tree.File("Local/Inbox", inbox);
                                           tree.File("Local/Inbox.sbd/Two", other);
                                       }
                                       return OpenMboxStore(tree.Path("Local"), readers);
                                   }}),
    [](const testing::TestParamInfo<TManyMailsCase>& info) { return std::string(info.param.Label); });

} // namespace
} // namespace ts
