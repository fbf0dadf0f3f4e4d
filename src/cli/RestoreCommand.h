#pragma once
// Restoring every file of a moved-files folder to its former path from the command
// line, with the report on stdout: the files the folder's record names, the others
// with --unlisted; every other entry gets a line saying why it stays.

#include <string>

namespace ts::cli {

struct TActionRequest;
class TTerminalProgress;

// The exit code: 0 when every file came back, 1 when one failed or the folder is
// refused (the reason on stderr). EMyStop passes on after the report.
int RunRestore(const std::string& movedFolder, const TActionRequest& request, bool json, TTerminalProgress& progress);

} // namespace ts::cli
