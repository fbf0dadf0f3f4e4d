// The IMAP client against a server that misbehaves: every case ends with its error,
// within the account's (short) timeouts and without keeping what the server pours out.

#include "mail/ImapConnection.h"

#include "fixtures/HostileImapServer.h"
#include "shell/Diverse.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

namespace ts {
namespace {

using namespace std::chrono_literals;
using test::THostileMode;

// Records which exception the test caught; None means the step finished without throwing. The
// catches are tried in order, so CommandError is recorded only when none of the earlier types
// matched.
enum class TFailure { None, Stopped, InvalidAnswer, Unreachable, CommandError };

// A line of /proc/self/status in kilobytes ("VmHWM:").
long StatusKilobytes(const std::string& field)
{
    // Scans the lines for the first one that starts with the field name and parses what follows
    // it. std::stol skips the leading blanks and stops at the " kB" unit. Returns 0 when the file
    // or the field is missing.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field))
            return std::stol(line.substr(field.size()));
    return 0;
}

// From here on the peak memory counts anew (VmHWM).
void ResetPeakMemory()
{
    // The temporary stream writes the value and is closed at the end of this statement.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A stop case expects Stopped and an empty MessagePart, and find matches an empty string at
// position 0 of any message, even an empty one.
struct THostileCase {
    const char* Label;
    THostileMode Mode;
    EImapSecurity Security;
    // What the client does once connected: "" (only connect), "LIST", "STATUS", "FETCH".
    std::string Step;
    bool StopAtHostileStep;
    TFailure Expected;
    const char* MessagePart;
};

// Lets gtest name a failing case by its label instead of dumping the struct's bytes.
void PrintTo(const THostileCase& c, std::ostream* out)
{
    *out << c.Label;
}

class ImapHostileServerTest : public ::testing::TestWithParam<THostileCase> {
protected:
    static TImapAccount Account(const test::HostileImapServer& server, const THostileCase& c)
    {
        TImapAccount account;
        account.Host = "127.0.0.1";
        account.Port = static_cast<std::uint16_t>(server.Port());
        account.User = "ann";
        account.Security = c.Security;
        // Only a stop can end a stop case's wait; the others end by these.
        account.Timeout = c.StopAtHostileStep ? std::chrono::milliseconds(10min) : std::chrono::milliseconds(300ms);
        account.CommandTimeout = c.StopAtHostileStep ? std::chrono::milliseconds(10min) : 1s;
        // Caps the untagged answers to one command; the Flood case expects the error that names
        // this limit of 1000.
        account.MaxUntagged = 1000;
        if (c.StopAtHostileStep)
            account.StopRequested = [&server] { return server.AtHostileStep().load(); };
        return account;
    }

    static void RunStep(TImapConnection& connection, const std::string& step)
    {
        // An empty or unknown step does nothing, so the case ends once the connection is made.
        if (step == "LIST")
            connection.List();
        else if (step == "STATUS")
            connection.CountMessages("INBOX");
        else if (step == "FETCH") {
            connection.Open("INBOX", false);
            connection.Fetch({1}, true);
        }
    }
};

TEST_P(ImapHostileServerTest, EndsWithItsErrorAndKeepsLittle)
{
    const THostileCase& c = GetParam();
    test::HostileImapServer server(c.Mode);
    // The resident size before connecting is the base. The peak after ResetPeakMemory minus this
    // base is the growth the hostile server caused, which must stay below 64 MB.
    const long before = StatusKilobytes("VmRSS:");
    ResetPeakMemory();
    TFailure failure = TFailure::None;
    std::string message;
    try {
        // The connection lives only inside the try, so it is destroyed before failure and memory
        // are checked, whether or not it threw.
        TImapConnection connection(Account(server, c), "secret");
        RunStep(connection, c.Step);
    } catch (const EMyStop&) {
        failure = TFailure::Stopped;
    } catch (const EImapInvalidAnswer& error) {
        failure = TFailure::InvalidAnswer;
        message = error.what();
    } catch (const EImapUnreachable& error) {
        failure = TFailure::Unreachable;
        message = error.what();
    } catch (const EMailError& error) {
        failure = TFailure::CommandError;
        message = error.what();
    }
    EXPECT_EQ(failure, c.Expected) << message;
    // Every non-stop case must name its cause, such as the 4000000000-byte literal or the 300 ms
    // wait, so the bare error type is not enough.
    EXPECT_NE(message.find(c.MessagePart), std::string::npos) << message;
    // Far less than the hundreds of megabytes the server offers.
    EXPECT_LT(StatusKilobytes("VmHWM:") - before, 64 * 1024);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ImapHostileServerTest,
    ::testing::Values(
        THostileCase{"StatusWithoutData", THostileMode::StatusWithoutData, EImapSecurity::Plain, "STATUS", false,
                     TFailure::CommandError, "sent an invalid answer to STATUS"},
        THostileCase{"HugeLiteralInList", THostileMode::HugeLiteralInList, EImapSecurity::Plain, "LIST", false,
                     TFailure::InvalidAnswer, "a literal of 4000000000 bytes, above the limit of 1 MB"},
        THostileCase{"HugeLiteralInFetch", THostileMode::HugeLiteralInFetch, EImapSecurity::Plain, "FETCH", false,
                     TFailure::InvalidAnswer, "a mail of 4000000000 bytes, above the limit of 100 MB"},
        THostileCase{"HugeLiteralInStatus", THostileMode::HugeLiteralInStatus, EImapSecurity::Plain, "STATUS",
                     false, TFailure::InvalidAnswer, "a literal of 4000000000 bytes"},
        THostileCase{"Flood", THostileMode::Flood, EImapSecurity::Plain, "LIST", false, TFailure::InvalidAnswer,
                     "more than 1000 untagged answers to one command"},
        THostileCase{"Trickle", THostileMode::Trickle, EImapSecurity::Plain, "LIST", false, TFailure::Unreachable,
                     "connected, then no complete answer in time (LIST)"},
        THostileCase{"SilentGreeting", THostileMode::SilentGreeting, EImapSecurity::Plain, "", false,
                     TFailure::Unreachable, "connected, then no answer for 300 ms (the greeting)"},
        THostileCase{"SilentList", THostileMode::SilentList, EImapSecurity::Plain, "LIST", false,
                     TFailure::Unreachable, "connected, then no answer for 300 ms (LIST)"},
        THostileCase{"StopDuringTheGreeting", THostileMode::SilentGreeting, EImapSecurity::Plain, "", true,
                     TFailure::Stopped, ""},
        THostileCase{"StopDuringTheTlsHandshake", THostileMode::SilentGreeting, EImapSecurity::Tls, "", true,
                     TFailure::Stopped, ""},
        THostileCase{"StopDuringAnAnswer", THostileMode::SilentList, EImapSecurity::Plain, "LIST", true,
                     TFailure::Stopped, ""},
        THostileCase{"StopDuringATrickle", THostileMode::Trickle, EImapSecurity::Plain, "LIST", true,
                     TFailure::Stopped, ""}),
    [](const ::testing::TestParamInfo<THostileCase>& info) { return std::string(info.param.Label); });

// A stop asked for before a command does not end it: the caller finishes what the
// stop left (a commit), within a short time.
TEST(ImapStopTest, ACommandBegunAfterTheStopStillRuns)
{
    // Stop turns true only after the connection is made, so the greeting and login finish.
    // CountMessages and List must then still run to the end and return the one message and one
    // mailbox that the test expects from this server.
    test::HostileImapServer server(THostileMode::Friendly);
    TImapAccount account;
    account.Host = "127.0.0.1";
    account.Port = static_cast<std::uint16_t>(server.Port());
    account.User = "ann";
    account.Security = EImapSecurity::Plain;
    bool stop = false;
    account.StopRequested = [&stop] { return stop; };
    TImapConnection connection(account, "secret");
    stop = true;
    EXPECT_EQ(connection.CountMessages("INBOX"), 1u);
    EXPECT_EQ(connection.List().size(), 1u);
}

} // namespace
} // namespace ts
