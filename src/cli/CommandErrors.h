#pragma once
// How a failed command ends: its message on stderr and its exit code. The executable
// and the mail command module end their commands alike.

#include <functional>
#include <stdexcept>

namespace ts::cli {

// Bad arguments: the message goes to stderr with the usage hint, exit code 2.
class EUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void PrintUsageError(const EUsageError& error);

// The exit code of run; when it throws, the reason goes to stderr and the code is 2
// for bad arguments, 130 when stopped and 1 for any other failure.
int RunReportingErrors(const std::function<int()>& run);

} // namespace ts::cli
