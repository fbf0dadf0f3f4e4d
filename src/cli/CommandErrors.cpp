/*
 * Turns a command's exception into a message on stderr and an exit code.
 */
#include "CommandErrors.h"

#include "shell/Diverse.h"

#include <cstdio>

namespace ts::cli {

void PrintUsageError(const EUsageError& error)
{
    std::fprintf(stderr, "twinsifter-cli: %s\nTry 'twinsifter-cli --help'.\n", error.what());
}

int RunReportingErrors(const std::function<int()>& run)
{
    // EUsageError is caught before std::exception, from which it derives; in the other order it
    // would get code 1.
    try {
        return run();
    } catch (const EUsageError& error) {
        PrintUsageError(error);
        return 2;
    } catch (const EMyStop&) {
        std::fprintf(stderr, "twinsifter-cli: stopped\n");
        return 130;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "twinsifter-cli: %s\n", error.what());
        return 1;
    }
}

} // namespace ts::cli
