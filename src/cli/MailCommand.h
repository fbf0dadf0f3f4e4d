#pragma once
// The mail command: search a mail store for duplicate mails, mark all but one mail of
// each group, act on the marked mails, and print the groups or the action's report.

namespace ts::cli {

struct TMailCommandLine;
class TTerminalProgress;

// The exit code: 0 done, 1 when a mail could not be handled or the store failed (the
// reason on stderr). EMyStop passes on after an action's report.
int RunMailCommand(const TMailCommandLine& line, bool json, TTerminalProgress& progress);

} // namespace ts::cli
