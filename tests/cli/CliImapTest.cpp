// twinsifter-cli mail --imap against a real Dovecot server.

#include "CliRunner.h"

#include "fixtures/DovecotServer.h"
#include "mail/ImapConnection.h"

#include <gtest/gtest.h>

#include <map>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ts::test {
namespace {

// Contains a space; the same value is the server user's password, the password file's line and the
// answer typed on the terminal.
constexpr char kPassword[] = "pa55 word";

// Runs the command line on a terminal of its own; types the line when it asks for it.
// Returns everything the terminal showed, and the exit code.
std::pair<std::string, int> RunOnTerminal(const std::vector<std::string>& arguments, const std::string& typed)
{
    int terminal = -1;
    // forkpty makes the pseudo-terminal the child's stdin, stdout and stderr, so the program sees
    // a terminal and prompts. terminal is the parent's end, used for both reading and writing.
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
        std::vector<char*> argv{const_cast<char*>(TWINSIFTER_CLI_PATH)};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        // A failed execv leaves 127 as the exit code the caller sees.
        execv(TWINSIFTER_CLI_PATH, argv.data());
        _exit(127);
    }
    std::string shown;
    bool answered = false;
    char buffer[4096];
    pollfd p{terminal, POLLIN, 0};
    // Gives up after 60 s of silence; a read fails once the program has ended.
    while (poll(&p, 1, 60000) == 1) {
        const ssize_t got = read(terminal, buffer, sizeof buffer);
        if (got <= 0)
            break;
        shown.append(buffer, static_cast<std::size_t>(got));
        // find searches everything shown so far, so a partial write leaves answered false and the
        // line is sent again on the next read. Once written in full, it is never sent again.
        if (!answered && shown.find("Password for ") != std::string::npos) {
            const std::string line = typed + "\n";
            answered = write(terminal, line.data(), line.size()) == static_cast<ssize_t>(line.size());
        }
    }
    close(terminal);
    int status = 0;
    waitpid(child, &status, 0);
    // -1 when the child did not exit normally, for example when a signal killed it.
    return {shown, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Headers and body end in CRLF as IMAP messages do. n only changes the Message-ID, so equal
// subject and body still make mails twins.
std::string Mail(const std::string& subject, const std::string& body, int n)
{
    return "From: ann@example.org\r\nTo: bob@example.org\r\nSubject: " + subject + "\r\nMessage-ID: <" +
           std::to_string(n) + "@example.org>\r\n\r\n" + body + "\r\n";
}

// A group of three "Hi" mails (two in the inbox, the oldest in the archive) and a
// mail alone; the password in a file only the owner reads.
class CliImapTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Seeds the server over a direct unencrypted connection, not through the command line.
        // Each Append gets flags and an internal date in epoch seconds, and its returned UID is
        // stored per folder. The archived Hi at 1717000100 is the oldest; 1717000200 shows as
        // 2024-05-29T16:30:00Z.
        server_.AddUser("ann", kPassword);
        passwordFile_ = files_.File("password", std::string(kPassword) + "\n");
        files_.SetMode("password", 0600);
        TImapConnection connection(Account(), kPassword);
        connection.Create("Archive");
        uids_["INBOX"].push_back(connection.Append("INBOX", Mail("Hi", "same", 1), {"\\Seen"}, 1717000200));
        uids_["INBOX"].push_back(connection.Append("INBOX", Mail("Hi", "same", 2), {}, 1717000300));
        uids_["Archive"].push_back(connection.Append("Archive", Mail("Hi", "same", 3), {}, 1717000100));
        uids_["Archive"].push_back(connection.Append("Archive", Mail("Alone", "one", 4), {}, 1717000400));
    }

    // Plain security on the unencrypted port; it is used only for seeding and inspecting. The
    // command line itself goes through imaps on the TLS port.
    TImapAccount Account() const
    {
        TImapAccount account;
        account.Host = "127.0.0.1";
        account.Port = static_cast<std::uint16_t>(server_.ImapPort());
        account.User = "ann";
        account.Security = EImapSecurity::Plain;
        return account;
    }

    // The imaps address, the test certificate and the password file come first, then the test's
    // own options.
    std::vector<std::string> Arguments(std::vector<std::string> more) const
    {
        std::vector<std::string> arguments = {"mail", "--imap",
                                              "imaps://ann@127.0.0.1:" + std::to_string(server_.ImapsPort()),
                                              "--tls-certificate", server_.CertificatePath(), "--password-file",
                                              passwordFile_};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    }

    // UID -> the whole message, as the server has it now.
    std::map<std::uint32_t, std::string> Mailbox(const std::string& name) const
    {
        // Called before and after a command runs; comparing the two maps shows whether anything
        // was added, removed or changed.
        TImapConnection connection(Account(), kPassword);
        connection.Open(name, false);
        std::vector<std::uint32_t> uids;
        for (const TImapUidSize& message : connection.ListMessages())
            uids.push_back(message.Uid);
        std::map<std::uint32_t, std::string> messages;
        for (TImapFetched& message : connection.Fetch(uids, true))
            messages[message.Uid] = std::move(message.Bytes);
        return messages;
    }

    DovecotServer server_;
    TempTree files_;
    std::string passwordFile_;
    std::map<std::string, std::vector<std::uint32_t>> uids_;
};

TEST_F(CliImapTest, PrintsTheGroupsAsJson)
{
    // The part of each id before the colon is not fixed by the test, so only the pieces around the
    // UID are checked. The date 16:30:00Z is the internal date 1717000200 of the first inbox mail.
    const TCliResult result = RunCli(Arguments({"--json"}));
    ASSERT_EQ(result.ExitCode, 0) << result.Err << server_.Log();
    for (const std::string& part :
         {std::string("{\"groups\":[{\"group\":1,\"mails\":[{\"folder\":\"/INBOX\",\"id\":\""),
          ":" + std::to_string(uids_["INBOX"][0]) + "\",\"subject\":\"Hi\",\"from\":\"ann@example.org\","
                                                     "\"to\":\"bob@example.org\",\"date\":\"2024-05-29T16:30:00Z\"}",
          std::string("{\"folder\":\"/Archive\",\"id\":\"")})
        EXPECT_NE(result.Out.find(part), std::string::npos) << part << "\n" << result.Out;
    // The Alone mail has no twin, so it must not appear in any group.
    EXPECT_EQ(result.Out.find("Alone"), std::string::npos) << result.Out;
}

TEST_F(CliImapTest, DeletesTheMarkedMailsAndNothingElse)
{
    // Snapshots are taken before the delete. inbox.size() being 2 proves the inbox was full, so an
    // empty inbox afterwards means both mails went.
    const auto inbox = Mailbox("INBOX");
    const auto archive = Mailbox("Archive");
    const TCliResult result = RunCli(Arguments({"--keep", "oldest", "--delete"}));
    ASSERT_EQ(result.ExitCode, 0) << result.Err << server_.Log();
    // The archived mail is the oldest and stays; both inbox mails go.
    EXPECT_TRUE(Mailbox("INBOX").empty());
    EXPECT_EQ(Mailbox("Archive"), archive);
    EXPECT_EQ(inbox.size(), 2u);
}

TEST_F(CliImapTest, FailsWithoutChangingAnythingWhenItCannotGetIn)
{
    struct TCase {
        const char* Label;
        std::vector<std::string> Arguments;
        const char* ErrorPart;
    };
    const std::string wrongPassword = files_.File("wrong", "nope\n");
    const std::string address = "imaps://ann@127.0.0.1:" + std::to_string(server_.ImapsPort());
    // SelfSignedNotAccepted leaves out --tls-certificate, so the server's certificate is not
    // trusted. NoPasswordFile names a path that was never created.
    const std::vector<TCase> cases = {
        {"WrongPassword",
         {"mail", "--imap", address, "--tls-certificate", server_.CertificatePath(), "--password-file", wrongPassword},
         "refused the login"},
        {"SelfSignedNotAccepted", {"mail", "--imap", address, "--password-file", passwordFile_}, "not trusted"},
        {"NoPasswordFile",
         {"mail", "--imap", address, "--tls-certificate", server_.CertificatePath(), "--password-file",
          files_.Path("none")},
         "cannot be read"},
    };
    const auto inbox = Mailbox("INBOX");
    // Every case adds a delete action, so the inbox check after the loop shows that no failing
    // login removed anything.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        std::vector<std::string> arguments = c.Arguments;
        arguments.insert(arguments.end(), {"--keep", "oldest", "--delete"});
        const TCliResult result = RunCli(arguments);
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_NE(result.Err.find(c.ErrorPart), std::string::npos) << result.Err;
    }
    EXPECT_EQ(Mailbox("INBOX"), inbox);
}

TEST_F(CliImapTest, AsksForThePasswordOnTheTerminalWithoutEcho)
{
    // There is no --password-file, so the program asks on the terminal.
    const std::vector<std::string> arguments = {"mail", "--imap",
                                                "imaps://ann@127.0.0.1:" + std::to_string(server_.ImapsPort()),
                                                "--tls-certificate", server_.CertificatePath()};
    const auto [shown, exitCode] = RunOnTerminal(arguments, kPassword);
    EXPECT_EQ(exitCode, 0) << shown;
    EXPECT_NE(shown.find("Password for imaps://ann@127.0.0.1:"), std::string::npos) << shown;
    // With echo off, the typed line never comes back through the terminal.
    EXPECT_EQ(shown.find(kPassword), std::string::npos) << "the password was echoed:\n" << shown;
    // 3 mails: the three Hi twins across both folders.
    EXPECT_NE(shown.find("Total: 3 mails in groups"), std::string::npos) << shown;
}

} // namespace
} // namespace ts::test
