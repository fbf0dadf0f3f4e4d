// Ctrl-C while twinsifter-cli mail --imap waits for a server that does not answer.

#include "CliRunner.h"

#include "fixtures/HostileImapServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace ts::test {
namespace {

TEST(CliImapStopTest, CtrlCEndsAWaitForTheServer)
{
    // Each mode gets a fresh server and temporary tree, and the mode's number goes into any
    // failure message so a failure names the mode that hung.
    for (const THostileMode mode : {THostileMode::SilentGreeting, THostileMode::SilentList, THostileMode::Trickle}) {
        SCOPED_TRACE(static_cast<int>(mode));
        HostileImapServer server(mode);
        TempTree files;
        const std::string password = files.File("password", "secret\n");
        const std::string address = "imap://ann@127.0.0.1:" + std::to_string(server.Port());
        const pid_t child = fork();
        if (child == 0) {
            const int null = open("/dev/null", O_RDWR);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execl(TWINSIFTER_CLI_PATH, TWINSIFTER_CLI_PATH, "mail", "--imap", address.c_str(), "--plain",
                  "--password-file", password.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // Once the server holds the command line waiting, Ctrl-C.
        while (!server.AtHostileStep())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // 130 is 128 plus SIGINT's number 2. The program must catch the signal and end normally
        // with that code; a death by the signal itself fails WIFEXITED.
        kill(child, SIGINT);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 130);
    }
}

} // namespace
} // namespace ts::test
