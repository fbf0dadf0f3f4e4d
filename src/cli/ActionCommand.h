#pragma once
// Acting on the marked files from the command line: the checks that must pass before
// anything is touched (no group loses every file; a usable target folder, for a move
// outside the searched folders and rid of an interrupted move's partial copies), the run,
// and its report on stdout.

namespace ts {
class TUseFileList;
}

namespace ts::cli {

struct TActionRequest;
class TTerminalProgress;

// The exit code: 0 when every file was handled, 1 when a file failed or a check
// refused the run (the reason on stderr). EMyStop passes on after the report.
int RunFileAction(TUseFileList& list, const TActionRequest& request, bool json, TTerminalProgress& progress);

} // namespace ts::cli
