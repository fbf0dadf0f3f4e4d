#pragma once
// The entry point of the mail command module, looked up by name when the mail command
// runs, so that the mail libraries (GMime, libetpan and theirs) are loaded only then.

#include "CommandLine.h"

// Runs the mail command to its end: the exit code, with the reason of a failure on
// stderr as the executable writes it. No exception leaves the module.
extern "C" __attribute__((visibility("default"))) int TwinSifterMailCommand(const ts::cli::TMailCommandLine* line,
                                                                          bool json) noexcept;
