#pragma once
// The mail command: search a mail store for duplicate mails, mark all but one mail of
// each group, act on the marked mails, and print the groups or the action's report.
// It runs in a module of its own (libtwinsifter-mail-command.so), so that the other
// commands never load the mail libraries.

namespace ts::cli {

struct TMailCommandLine;

// The exit code: 0 done, 1 when a mail could not be handled, the store failed or the
// module cannot be loaded, 2 for an unknown folder, 130 when stopped (the reason on
// stderr in every case but 0).
int RunMailCommand(const TMailCommandLine& line, bool json);

} // namespace ts::cli
