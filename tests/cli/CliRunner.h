#pragma once
// Runs twinsifter-cli as a child process and collects what it gives back.

#include "fixtures/TempTree.h"

#include <string>
#include <utility>
#include <vector>

namespace ts::test {

struct TCliResult {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// environment: variables set for the child only, on top of the test's own; program: the
// executable, the built twinsifter-cli unless given.
TCliResult RunCli(const std::vector<std::string>& arguments,
                  const std::vector<std::pair<std::string, std::string>>& environment = {},
                  const std::string& program = TWINSIFTER_CLI_PATH);

} // namespace ts::test
