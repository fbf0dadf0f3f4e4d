#pragma once
// The fingerprint store from the command line: "cache --stats|--clear|--prune".

#include <string>
#include <vector>

namespace ts::cli {

enum class TCacheAction { Stats, Clear, Prune };

struct TCacheCommandLine {
    TCacheAction Action = TCacheAction::Stats;
    std::string File; // --cache-file; empty: the default place
};

// The arguments after "cache". Throws EUsageError.
TCacheCommandLine ParseCacheCommand(const std::vector<std::string>& arguments);

// Prints the store's figures on stdout after the action; the exit code.
int RunCacheCommand(const TCacheCommandLine& command);

} // namespace ts::cli
