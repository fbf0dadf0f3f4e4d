/*
 * Runs the IMAP store, search and mail actions against a real Dovecot server started for each
 * test. Each test seeds mails through a TImapConnection of its own. It reads a mailbox back as a
 * UID-keyed snapshot of flags, internal date and bytes, and compares snapshots taken before and
 * after the code under test. Seed, ReadBack and the store each open a separate session, so the
 * server's counts of finished LOGOUT and UID FETCH commands show how the store talks to it. Two
 * subclasses start server variants without UIDPLUS or with an expunge that keeps the mails, to
 * check those fallbacks.
 */
#include "mail/ImapStore.h"

#include "fixtures/DovecotServer.h"
#include "mail/ImapConnection.h"
#include "mail/MailAction.h"
#include "mail/MailSearch.h"
#include "mail/ServerCertificate.h"
#include "engine/Progress.h"

#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <thread>

namespace ts {
namespace {

constexpr char kUser[] = "ann";
constexpr char kPassword[] = "pa55 word";

// Flags and Date are handed to APPEND. Date defaults to one fixed timestamp, so seeded mails have
// a known internal date unless a test gives its own.
struct TSeed {
    TSeed(std::string mailbox, std::string subject, std::string body, std::vector<std::string> flags = {},
          std::int64_t date = 1700000000)
        : Mailbox(std::move(mailbox)), Subject(std::move(subject)), Body(std::move(body)), Flags(std::move(flags)),
          Date(date)
    {
    }
    std::string Mailbox;
    std::string Subject;
    std::string Body;
    std::vector<std::string> Flags;
    std::int64_t Date;
};

// A message as the server keeps it.
struct TKept {
    std::set<std::string> Flags;
    std::int64_t Date = 0;
    std::string Bytes;
    // The defaulted equality compares flags, internal date and bytes together, so two equal
    // snapshots mean the mails are unchanged byte for byte.
    bool operator==(const TKept&) const = default;
};
using TMailbox = std::map<std::uint32_t, TKept>; // by UID

// The Message-ID is built from n, so mails with the same subject and body still differ in their
// bytes. The body gets a trailing CRLF, which the reading test expects back.
std::string MailBytes(const std::string& subject, const std::string& body, int n)
{
    return "From: Ann <ann@example.com>\r\nTo: bob@example.com\r\nSubject: " + subject +
           "\r\nDate: Tue, 14 Nov 2023 22:13:20 +0000\r\nMessage-ID: <" + std::to_string(n) +
           "@example.com>\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + body + "\r\n";
}

// Each test has a server of its own (ctest runs each in a process of its own anyway).
class ImapStoreTest : public ::testing::Test {
protected:
    explicit ImapStoreTest(test::TDovecotVariant variant = test::TDovecotVariant::Standard) : server_(variant)
    {
    }

    // SetUp runs after the constructor has started the server and before the test body, so the
    // user exists before any session logs in.
    void SetUp() override { server_.AddUser(kUser, kPassword); }

    void TearDown() override
    {
        // Printing the server log only on failure shows which commands reached the server.
        if (HasFailure())
            std::cerr << server_.Log();
    }

    TImapAccount Account(EImapSecurity security = EImapSecurity::Plain) const
    {
        TImapAccount account;
        account.Host = "127.0.0.1";
        account.User = kUser;
        account.Security = security;
        // Tls connects to the server's imaps port. Plain and StartTls both use the plain IMAP
        // port.
        account.Port = static_cast<std::uint16_t>(security == EImapSecurity::Tls ? server_.ImapsPort()
                                                                                  : server_.ImapPort());
        return account;
    }

    // Seeds the messages through a session of its own; returns their UIDs in order.
    std::vector<std::uint32_t> Seed(const std::vector<TSeed>& seeds)
    {
        TImapConnection connection(Account(), kPassword);
        // Names that already exist on the server are collected first. insert's second is true only
        // for a name not yet in the set, so each missing mailbox is created once, before its first
        // append.
        std::set<std::string> made;
        for (const TImapMailboxName& name : connection.List())
            made.insert(name.Name);
        std::vector<std::uint32_t> uids;
        for (const TSeed& seed : seeds) {
            if (made.insert(seed.Mailbox).second)
                connection.Create(seed.Mailbox);
            // seeded_ keeps growing across calls to Seed, so its size gives every mail of the test
            // a different n.
            seeded_.push_back(MailBytes(seed.Subject, seed.Body, static_cast<int>(seeded_.size())));
            // The UIDs come back in seed order across all mailboxes, so tests index them by the
            // position of the seed.
            uids.push_back(connection.Append(seed.Mailbox, seeded_.back(), seed.Flags, seed.Date));
        }
        return uids;
    }

    // The mailbox as the server gives it back now.
    TMailbox ReadBack(const std::string& mailbox)
    {
        TImapConnection connection(Account(), kPassword);
        connection.Open(mailbox, false);
        std::vector<std::uint32_t> uids;
        // All UIDs are listed first and then fetched in one call, so a read-back costs a single
        // fetch no matter how many mails there are.
        for (const TImapUidSize& message : connection.ListMessages())
            uids.push_back(message.Uid);
        TMailbox kept;
        for (TImapFetched& message : connection.Fetch(uids, true))
            kept[message.Uid] = {{message.Flags.begin(), message.Flags.end()}, message.InternalDate,
                                 std::move(message.Bytes)};
        return kept;
    }

    test::DovecotServer server_;
    std::vector<std::string> seeded_; // the bytes of each seeded message
};

TEST_F(ImapStoreTest, ConnectsAsAskedAndRefusesWhatItCannotTrust)
{
    enum class TOutcome { Connected, LoginFailed, CertificateRejected };
    struct TCase {
        const char* Label;
        EImapSecurity Security;
        int Certificate; // 0 none (system authorities), 1 the server's, 2 another
        bool TrustServerInSystemStore;
        const char* Password;
        TOutcome Expected;
    };
    // Certificate 1 pins the server's own certificate, 2 pins a different one, and 0 leaves trust
    // to the system authorities. A self-signed server must therefore fail unless it is pinned or
    // placed in the system store, and a wrong password must show up as a login failure and not as
    // a certificate one.
    const std::vector<TCase> cases = {
        {"TlsWithTheAcceptedCertificate", EImapSecurity::Tls, 1, false, kPassword, TOutcome::Connected},
        {"StartTlsWithTheAcceptedCertificate", EImapSecurity::StartTls, 1, false, kPassword, TOutcome::Connected},
        {"PlainOnRequest", EImapSecurity::Plain, 0, false, kPassword, TOutcome::Connected},
        {"TlsTrustedByTheSystemAuthorities", EImapSecurity::Tls, 0, true, kPassword, TOutcome::Connected},
        {"SelfSignedIsNeverSilentlyAccepted", EImapSecurity::Tls, 0, false, kPassword, TOutcome::CertificateRejected},
        {"StartTlsSelfSignedRefused", EImapSecurity::StartTls, 0, false, kPassword, TOutcome::CertificateRejected},
        {"AnotherCertificateThanTheAccepted", EImapSecurity::Tls, 2, false, kPassword, TOutcome::CertificateRejected},
        {"WrongPassword", EImapSecurity::Tls, 1, false, "wrong", TOutcome::LoginFailed},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        TImapAccount account = Account(c.Security);
        account.AcceptedCertificate = c.Certificate == 1   ? server_.CertificatePath()
                                      : c.Certificate == 2 ? server_.OtherCertificatePath()
                                                           : "";
        // OpenSSL reads its default authorities from this file when it is set.
        if (c.TrustServerInSystemStore)
            setenv("SSL_CERT_FILE", server_.CertificatePath().c_str(), 1);
        // outcome stays empty for any other EMailError, so the comparison below fails and prints
        // that error's message.
        std::optional<TOutcome> outcome;
        std::string message;
        try {
            TImapConnection connection(account, c.Password);
            outcome = TOutcome::Connected;
        } catch (const EImapLoginFailed& error) {
            outcome = TOutcome::LoginFailed;
            message = error.what();
        } catch (const EImapCertificateRejected& error) {
            outcome = TOutcome::CertificateRejected;
            message = error.what();
        } catch (const EMailError& error) {
            message = error.what();
        }
        // Unset after each case, so a trusted store set for one case cannot make a later case
        // pass.
        unsetenv("SSL_CERT_FILE");
        EXPECT_EQ(outcome, c.Expected) << message;
    }
}

// The DER bytes of the first certificate in a PEM file.
std::string Der(const std::string& pemFile)
{
    // If the file cannot be opened or holds no certificate, length is 0 and der stays null, so an
    // empty string comes back. OPENSSL_free and X509_free both do nothing on null. A negative
    // length from i2d_X509 is clamped to 0 in the same way.
    std::FILE* file = std::fopen(pemFile.c_str(), "rb");
    X509* certificate = file != nullptr ? PEM_read_X509(file, nullptr, nullptr, nullptr) : nullptr;
    if (file != nullptr)
        std::fclose(file);
    unsigned char* der = nullptr;
    const int length = certificate != nullptr ? i2d_X509(certificate, &der) : 0;
    std::string bytes(reinterpret_cast<char*>(der), static_cast<std::size_t>(std::max(length, 0)));
    OPENSSL_free(der);
    X509_free(certificate);
    return bytes;
}

TEST_F(ImapStoreTest, TheCertificateMustBeTrustedForTheServersName)
{
    struct TCase {
        const char* Label;
        const char* Host;
        bool TrustedBySystem;
        std::string Accepted;
        bool Trusted;
    };
    const std::vector<TCase> cases = {
        {"Name", "localhost", true, "", true},
        {"Address", "127.0.0.1", true, "", true},
        {"OtherName", "mail.example.com", true, "", false},
        {"OtherAddress", "127.0.0.2", true, "", false},
        {"Untrusted", "localhost", false, "", false},
        {"AcceptedByTheUser", "localhost", false, server_.CertificatePath(), true},
        {"AnotherAccepted", "localhost", true, server_.OtherCertificatePath(), false},
        {"AcceptedFileMissing", "localhost", false, server_.CertificatePath() + ".none", false},
    };
    const std::vector<std::string> chain = {Der(server_.CertificatePath())};
    // An empty chain here would make every case fail for the wrong reason.
    ASSERT_FALSE(chain.front().empty());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        if (c.TrustedBySystem)
            setenv("SSL_CERT_FILE", server_.CertificatePath().c_str(), 1);
        const std::string problem = ServerCertificateProblem(chain, c.Host, c.Accepted);
        unsetenv("SSL_CERT_FILE");
        EXPECT_EQ(problem.empty(), c.Trusted) << problem;
    }
    // An empty chain is never trusted, even when the accepted file holds the right certificate.
    EXPECT_FALSE(ServerCertificateProblem({}, "localhost", server_.CertificatePath()).empty());
}

TEST_F(ImapStoreTest, AServerThatIsDownIsUnreachable)
{
    // The port comes from a second server that is then stopped, so nothing listens on it. The
    // store's constructor must not fail; the error shows up only at the first call that needs the
    // server.
    test::DovecotServer gone;
    TImapAccount account = Account(EImapSecurity::Tls);
    account.Port = static_cast<std::uint16_t>(gone.ImapsPort());
    gone.Stop();
    TImapStore store(account, kPassword);
    EXPECT_THROW(store.Folders(), EImapUnreachable);
}

TEST_F(ImapStoreTest, ListsTheFolderTreeDepthFirstWithDecodedNames)
{
    // Archive.2023 uses the server's dot separator, so it must appear as 2023 under /Archive. The
    // encoded name must appear decoded in the path, while FolderId keeps the server's encoded name
    // for later commands.
    Seed({{"INBOX", "a", "1"}, {"Archive.2023", "b", "2"}, {"Entw&APw-rfe", "c", "3"}, {"Archive", "d", "4"}});
    TImapStore store(Account(), kPassword);
    const std::vector<TMailFolder> folders = store.Folders();
    std::map<std::string, TMailFolder> byPath;
    // Parent is an index into the same vector, and a negative value marks a top-level folder.
    for (std::size_t i = 0; i < folders.size(); ++i) {
        byPath[folders[i].Path] = folders[i];
        if (folders[i].Parent >= 0) {
            EXPECT_LT(folders[i].Parent, static_cast<int>(i)) << "a parent comes before its subfolders";
            const TMailFolder& parent = folders[static_cast<std::size_t>(folders[i].Parent)];
            EXPECT_EQ(folders[i].Path, parent.Path + "/" + folders[i].Name);
        }
    }
    ASSERT_EQ(byPath.size(), 4u);
    EXPECT_EQ(folders.front().FolderId, "INBOX");
    EXPECT_EQ(byPath.at("/INBOX").FolderId, "INBOX");
    EXPECT_EQ(byPath.at("/Archive/2023").FolderId, "Archive.2023");
    EXPECT_EQ(byPath.at("/Archive/2023").Name, "2023");
    EXPECT_EQ(byPath.at("/Entwürfe").FolderId, "Entw&APw-rfe");
    EXPECT_EQ(store.CountItems("Archive.2023"), 1);
    EXPECT_EQ(store.CountItems("INBOX"), 1);
}

TEST_F(ImapStoreTest, ReadsEveryItemInBatchesWithoutMarkingAnythingRead)
{
    std::vector<TSeed> seeds;
    // More than one batch.
    for (int i = 0; i < 250; ++i)
        seeds.push_back({"INBOX", "Subject " + std::to_string(i % 7), "Body " + std::to_string(i), {}, 1700000000 + i});
    seeds.push_back({"INBOX", "Read already", "x", {"\\Seen", "$Label1"}});
    Seed(seeds);
    const TMailbox before = ReadBack("INBOX");

    {
        TImapStore store(Account(), kPassword);
        std::vector<TMailMessage> read;
        store.ForEachItem("INBOX", [&](const TMailMessage& message) { read.push_back(message); });

        ASSERT_EQ(read.size(), seeds.size());
        EXPECT_EQ(read[3].Subject, "Subject 3");
        EXPECT_EQ(read[3].Body, "Body 3\r\n");
        EXPECT_EQ(read[3].Sender, "ann@example.com");
        EXPECT_EQ(read[3].Recipient, "bob@example.com");
        EXPECT_EQ(read[3].ReceivedTime, 1700000003) << "the server's internal date";
        EXPECT_EQ(store.ReadItem("INBOX", read[3].Id).Subject, "Subject 3");
    } // the store's session ends
    // Sessions so far: the seeding, the reading back and the store's.
    for (int wait = 0; wait < 200 && server_.FinishedCommands("LOGOUT") < 3; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(server_.FinishedCommands("LOGOUT"), 3);
    // One fetch for the reading back, a few batches and one for ReadItem; never one per mail.
    EXPECT_LE(server_.FinishedCommands("UID FETCH"), 5);
    EXPECT_EQ(ReadBack("INBOX"), before) << "no flag changed, \\Seen least of all";
}

TEST_F(ImapStoreTest, SearchGroupsDuplicatesAcrossFoldersAndChangesNothing)
{
    Seed({{"INBOX", "Hello", "same"},
          {"INBOX", "Other", "text"},
          {"INBOX", "Hello", "same", {"\\Flagged"}},
          {"Archive", "Hello", "same"},
          {"Archive", "Unique", "alone"},
          {"Archive", "Other", "text", {"\\Answered"}}});
    const TMailbox inbox = ReadBack("INBOX");
    const TMailbox archive = ReadBack("Archive");
    TImapStore store(Account(), kPassword);

    // The store lists every folder itself, so the search runs over INBOX and Archive together.
    const std::vector<TMailRowResult> rows =
        SearchMail(store, store.Folders(), {true, true}, TNullProgress::Instance());

    std::map<std::string, std::multiset<std::string>> groups; // subject -> folders
    std::set<std::int32_t> numbers;
    for (const TMailRowResult& row : rows) {
        groups[row.Subject].insert(row.FolderPath);
        numbers.insert(row.Group);
    }
    // Only mails that have a duplicate become rows: the three Hello mails and the two Other mails,
    // numbered as groups 1 and 2. Flags on a mail do not keep it out of its group, and Unique gets
    // no row.
    EXPECT_EQ(numbers, (std::set<std::int32_t>{1, 2}));
    EXPECT_EQ(groups["Hello"], (std::multiset<std::string>{"/Archive", "/INBOX", "/INBOX"}));
    EXPECT_EQ(groups["Other"], (std::multiset<std::string>{"/Archive", "/INBOX"}));
    EXPECT_EQ(groups.count("Unique"), 0u);
    EXPECT_EQ(ReadBack("INBOX"), inbox);
    EXPECT_EQ(ReadBack("Archive"), archive);
}

// Keeps every reported line, so tests can count them and check Ok, Problem and Reason.
class TIgnoreReport final : public TMailActionReport {
public:
    void Line(const TMailActionLine& line) override { Lines.push_back(line); }
    std::vector<TMailActionLine> Lines;
};

TEST_F(ImapStoreTest, PrefixAndDeleteChangeExactlyTheMarkedMails)
{
    const std::vector<std::uint32_t> uids = Seed({{"INBOX", "Hello", "same", {}, 1600000000},
                                                  {"INBOX", "Other", "text", {"\\Seen"}},
                                                  {"INBOX", "Hello", "same", {"\\Flagged", "$Label1"}, 1600000100},
                                                  {"Archive", "Hello", "same", {"\\Seen"}},
                                                  {"Archive", "Unique", "alone"},
                                                  {"Archive", "Other", "text", {"\\Answered"}, 1600000200}});
    TMailbox inbox = ReadBack("INBOX");
    TMailbox archive = ReadBack("Archive");
    TImapStore store(Account(), kPassword);
    std::vector<TMailRowResult> rows = SearchMail(store, store.Folders(), {true, true}, TNullProgress::Instance());
    ASSERT_EQ(rows.size(), 5u);
    // Marks exactly the rows whose folder matches and whose EntryID ends in ':' followed by the
    // UID. Every other row is unmarked, so each call replaces the previous marking.
    const auto mark = [&](const std::vector<std::pair<std::string, std::uint32_t>>& mails) {
        for (TMailRowResult& row : rows) {
            row.Marked = false;
            for (const auto& [folder, uid] : mails)
                row.Marked = row.Marked || (row.FolderId == folder && row.EntryID.ends_with(":" + std::to_string(uid)));
        }
    };
    TIgnoreReport report;
    // The second "Hello" of the inbox and the archived "Other" get the prefix.
    mark({{"INBOX", uids[2]}, {"Archive", uids[5]}});
    // The same rows go on to Delete, which sees the state the prefix action left in them,
    // including the new identifiers.
    RunMailAction(store, rows, TMailMode::Prefix, false, report, TNullProgress::Instance());
    // The archived "Hello" goes.
    mark({{"Archive", uids[3]}});
    RunMailAction(store, rows, TMailMode::Delete, false, report, TNullProgress::Instance());
    // Two prefixed mails and one deleted one give three lines.
    ASSERT_EQ(report.Lines.size(), 3u);
    for (const TMailActionLine& line : report.Lines)
        EXPECT_TRUE(line.Ok) << line.Reason.English();

    // Predicts the rewritten bytes by inserting kDuplicatePrefix right after the nine characters
    // of "Subject: ".
    const auto prefixed = [](TKept kept) {
        const std::size_t at = kept.Bytes.find("Subject: ");
        kept.Bytes.insert(at + 9, kDuplicatePrefix);
        return kept;
    };
    TMailbox inboxAfter = ReadBack("INBOX");
    TMailbox archiveAfter = ReadBack("Archive");
    // The prefixed mails come back under new UIDs with their flags and dates.
    ASSERT_EQ(inboxAfter.size(), 3u);
    ASSERT_EQ(archiveAfter.size(), 2u);
    // A rewritten mail is appended, so it has the highest UID in its mailbox, which rbegin of the
    // UID-keyed map gives.
    const TKept newInbox = inboxAfter.rbegin()->second;
    const TKept newArchive = archiveAfter.rbegin()->second;
    EXPECT_EQ(newInbox, prefixed(inbox.at(uids[2])));
    EXPECT_EQ(newArchive, prefixed(archive.at(uids[5])));
    EXPECT_EQ(newInbox.Flags, (std::set<std::string>{"\\Flagged", "$Label1"}));
    EXPECT_EQ(newInbox.Date, 1600000100);
    // Every other mail is there, byte for byte, flags and all.
    inbox.erase(uids[2]);
    inboxAfter.erase(inboxAfter.rbegin()->first);
    archive.erase(uids[3]);
    archive.erase(uids[5]);
    archiveAfter.erase(archiveAfter.rbegin()->first);
    EXPECT_EQ(inboxAfter, inbox);
    EXPECT_EQ(archiveAfter, archive);
    // The rows know the new identifiers.
    for (const TMailRowResult& row : rows) {
        // Rows that were processed and not deleted must now carry the identifier of the rewritten
        // copy, so ReadItem finds the prefixed subject.
        if (row.Processed && !row.Deleted) {
            EXPECT_EQ(store.ReadItem(row.FolderId, row.EntryID).Subject, std::string(kDuplicatePrefix) + row.Subject);
        }
    }
}

TEST_F(ImapStoreTest, ADuplicateStaysWhenAnotherClientRemovedItsKeptMailBeforeTheExpunge)
{
    // Each inbox mail that will be marked has a kept partner: the older Hello in the inbox, and
    // the archived Other for the inbox Other.
    const std::vector<std::uint32_t> uids = Seed({{"INBOX", "Hello", "same", {}, 1600000000},
                                                  {"INBOX", "Hello", "same", {}, 1600000100},
                                                  {"Archive", "Other", "text", {}, 1600000000},
                                                  {"INBOX", "Other", "text", {}, 1600000200}});
    TImapStore store(Account(), kPassword);
    std::vector<TMailRowResult> rows = SearchMail(store, store.Folders(), {true, true}, TNullProgress::Instance());
    ASSERT_EQ(rows.size(), 4u);
    // The newer of each pair goes, both in the inbox.
    for (TMailRowResult& row : rows)
        row.Marked = row.FolderId == "INBOX" && (row.EntryID.ends_with(":" + std::to_string(uids[1]))
                                                 || row.EntryID.ends_with(":" + std::to_string(uids[3])));
    // Another client removes the kept "Other" from the archive at the last moment.
    store.SetBeforeRemoval([&] {
        TImapConnection other(Account(), kPassword);
        other.Open("Archive", true);
        other.AddDeletedFlag({uids[2]});
        other.ExpungeAll();
    });
    TIgnoreReport report;
    RunMailAction(store, rows, TMailMode::Delete, false, report, TNullProgress::Instance());
    std::map<std::string, TMailProblem> outcome;
    for (const TMailActionLine& line : report.Lines)
        outcome[rows[line.Row].Subject] = line.Problem;
    EXPECT_EQ(outcome, (std::map<std::string, TMailProblem>{{"Hello", TMailProblem::None}, {"Other", TMailProblem::KeptGone}}));
    // The inbox's "Other" is still there, without a \Deleted flag.
    const TMailbox inbox = ReadBack("INBOX");
    EXPECT_EQ(inbox.size(), 2u);
    ASSERT_TRUE(inbox.contains(uids[3]));
    EXPECT_FALSE(inbox.at(uids[3]).Flags.contains("\\Deleted"));
    EXPECT_FALSE(inbox.contains(uids[1]));
}

TEST_F(ImapStoreTest, AnItemThatVanishedOrWasRenumberedIsGone)
{
    const std::vector<std::uint32_t> uids = Seed({{"INBOX", "One", "1"}, {"INBOX", "Two", "2"}});
    TImapStore store(Account(), kPassword);
    std::vector<std::string> ids;
    store.ForEachItem("INBOX", [&](const TMailMessage& message) { ids.push_back(message.Id); });
    ASSERT_EQ(ids.size(), 2u);
    {
        // Another mail program deletes the first mail.
        TImapConnection other(Account(), kPassword);
        other.Open("INBOX", true);
        other.AddDeletedFlag({uids[0]});
        other.ExpungeUids({uids[0]});
    }
    // Takes the part of a surviving id before ':', which the test treats as the mailbox's UID
    // validity. The cases use an expunged UID, a changed validity, a UID never assigned, and an id
    // without ':'.
    const std::string uidValidity = ids[1].substr(0, ids[1].find(':'));
    struct TCase {
        const char* Label;
        std::string Id;
    };
    const std::vector<TCase> cases = {
        {"Expunged", ids[0]},
        {"OtherUidValidity", std::to_string(std::stoul(uidValidity) + 1) + ":" + std::to_string(uids[1])},
        {"NeverThere", uidValidity + ":999"},
        {"NoIdentifier", "junk"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        EXPECT_THROW(store.ReadItem("INBOX", c.Id), EMailItemGone);
        // All three operations must throw for every stale id, and the surviving mail must still
        // read afterwards.
        EXPECT_THROW(store.DeleteItem("INBOX", c.Id, {}), EMailItemGone);
        EXPECT_THROW(store.SetSubject("INBOX", c.Id, "x"), EMailItemGone);
    }
    EXPECT_EQ(store.ReadItem("INBOX", ids[1]).Subject, "Two");
}

TEST_F(ImapStoreTest, AnActionAfterTheServerWentAwayReportsEveryMailAsFailed)
{
    Seed({{"INBOX", "Hello", "same"}, {"INBOX", "Hello", "same"}, {"INBOX", "Hello", "same"}});
    TImapStore store(Account(), kPassword);
    std::vector<TMailRowResult> rows = SearchMail(store, store.Folders(), {true, true}, TNullProgress::Instance());
    ASSERT_EQ(rows.size(), 3u);
    // The first row stays unmarked as the kept mail. The other two are marked after the session
    // exists but before the server stops, so each fails with StoreError and none counts as
    // processed.
    rows[1].Marked = rows[2].Marked = true;
    server_.Stop();

    TIgnoreReport report;
    RunMailAction(store, rows, TMailMode::Delete, false, report, TNullProgress::Instance());
    ASSERT_EQ(report.Lines.size(), 2u);
    for (const TMailActionLine& line : report.Lines) {
        EXPECT_FALSE(line.Ok);
        EXPECT_EQ(line.Problem, TMailProblem::StoreError) << line.Reason.English();
    }
    EXPECT_FALSE(rows[1].Processed);
}

class ImapWithoutUidPlusTest : public ImapStoreTest {
protected:
    ImapWithoutUidPlusTest() : ImapStoreTest(test::TDovecotVariant::WithoutUidPlus) {}
};

// Without UID EXPUNGE a plain EXPUNGE is used: a mail that another program flagged
// \Deleted (and the user still sees there) must survive it, flag and all.
TEST_F(ImapWithoutUidPlusTest, ExpungesOnlyItsOwnMails)
{
    Seed({{"INBOX", "Flagged elsewhere", "1"},
          {"INBOX", "Goes", "2"},
          {"INBOX", "Renamed", "3"},
          {"INBOX", "Stays", "4"}});
    // The server names no UIDs on APPEND here; they follow the order of appending.
    std::vector<std::uint32_t> uids;
    // The map iterates in UID order, which here is the order of appending.
    for (const auto& [uid, kept] : ReadBack("INBOX"))
        uids.push_back(uid);
    ASSERT_EQ(uids.size(), 4u);
    {
        TImapConnection other(Account(), kPassword);
        ASSERT_FALSE(other.HasUidPlus());
        other.Open("INBOX", true);
        // Only flagged, not expunged, by another session. A plain EXPUNGE from the store would
        // remove it unless the store takes care.
        other.AddDeletedFlag({uids[0]});
    }
    TMailbox before = ReadBack("INBOX");
    TImapStore store(Account(), kPassword);
    std::map<std::string, std::string> ids; // subject -> id
    store.ForEachItem("INBOX", [&](const TMailMessage& message) { ids[message.Subject] = message.Id; });

    store.DeleteItem("INBOX", ids.at("Goes"), {});
    const std::string renamed = store.SetSubject("INBOX", ids.at("Renamed"), "[DUPLICATE]Renamed");
    // After the commit, Goes and the original Renamed must be gone. The first mail must stay with
    // its \Deleted flag, and Stays must be unchanged.
    store.CommitChanges("INBOX");

    EXPECT_EQ(store.ReadItem("INBOX", renamed).Subject, "[DUPLICATE]Renamed");
    TMailbox after = ReadBack("INBOX");
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after.at(uids[0]), before.at(uids[0]));
    EXPECT_TRUE(after.at(uids[0]).Flags.contains("\\Deleted"));
    EXPECT_EQ(after.at(uids[3]), before.at(uids[3]));
    EXPECT_FALSE(after.contains(uids[1]));
    EXPECT_FALSE(after.contains(uids[2]));
}

class ImapRefusingExpungeTest : public ImapStoreTest {
protected:
    ImapRefusingExpungeTest() : ImapStoreTest(test::TDovecotVariant::RefusingExpunge) {}
};

// The server answers the expunge with OK but keeps the mails: the action fails, and
// the mailbox shows the mails as they were (the rewritten copy of a prefix flagged
// \Deleted, so that mail programs hide it).
TEST_F(ImapRefusingExpungeTest, AnExpungeThatDidNothingFailsAndIsUndone)
{
    // Both modes seed into the same mailbox, so rows keep only the mails with this mode's subject,
    // and the first pass's mails play no part in the second.
    for (const TMailMode mode : {TMailMode::Delete, TMailMode::Prefix}) {
        SCOPED_TRACE(mode == TMailMode::Delete ? "Delete" : "Prefix");
        const std::string subject = mode == TMailMode::Delete ? "Delete me" : "Prefix me";
        Seed({{"INBOX", subject, "same", {"\\Flagged"}}, {"INBOX", subject, "same"}});
        const TMailbox before = ReadBack("INBOX");
        TImapStore store(Account(), kPassword);
        std::vector<TMailRowResult> rows;
        for (TMailRowResult& row : SearchMail(store, store.Folders(), {true, false}, TNullProgress::Instance()))
            if (row.Subject == subject)
                rows.push_back(std::move(row));
        ASSERT_EQ(rows.size(), 2u);
        // The flagged first mail stays as the kept one; only the second is acted on, so exactly
        // one line is expected.
        rows[1].Marked = true;

        TIgnoreReport report;
        RunMailAction(store, rows, mode, false, report, TNullProgress::Instance());
        ASSERT_EQ(report.Lines.size(), 1u);
        EXPECT_FALSE(report.Lines[0].Ok);
        EXPECT_NE(report.Lines[0].Reason.English().find("did not delete"), std::string::npos) << report.Lines[0].Reason.English();
        EXPECT_FALSE(rows[1].Processed);

        TMailbox after = ReadBack("INBOX");
        for (const auto& [uid, kept] : before)
            EXPECT_EQ(after[uid], kept) << "UID " << uid;
        // Any UID missing from the before snapshot is a rewritten copy. Only a prefix leaves one,
        // and it must be flagged \Deleted.
        for (const auto& [uid, kept] : after)
            if (!before.contains(uid)) {
                EXPECT_EQ(mode, TMailMode::Prefix) << "only a prefix leaves a copy";
                EXPECT_TRUE(kept.Flags.contains("\\Deleted"));
            }
    }
}

} // namespace
} // namespace ts
