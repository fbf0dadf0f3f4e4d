// twinsifter-cli: the duplicate search from a terminal.

#include "CommandLine.h"
#include "ResultPrinter.h"
#include "TerminalProgress.h"

#include "engine/GroupRows.h"
#include "engine/SearchSequence.h"
#include "engine/UsePropertyFile.h"
#include "shell/Diverse.h"

#include <cstdio>
#include <exception>

namespace {

using namespace ts;
using namespace ts::cli;

int Run(const TCommandLine& line)
{
    TSearchFilter filter = line.Filter;
    TSearchOptions options = line.Options;
    TUseFileList list(filter, options);
    TGroupRows rows;
    TTerminalProgress progress;

    if (line.Command == TCommand::Find) {
        list.SetRequest(line.Methods, line.Folders, !line.LibraryFile.empty(), line.Archive, line.Excluded);
        list.LibraryFile = line.LibraryFile;
        RunFileSearch(list, nullptr, rows, progress);
        if (!line.SavePath.empty())
            list.SaveToFile(line.SavePath);
    } else {
        OpenResultFile(list, line.ResultPath, rows, progress);
    }
    progress.Done();
    if (line.Json)
        PrintJson(list, rows, stdout);
    else
        PrintText(list, rows, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    TCommandLine line;
    try {
        line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const EUsageError& error) {
        std::fprintf(stderr, "twinsifter-cli: %s\nTry 'twinsifter-cli --help'.\n", error.what());
        return 2;
    }
    if (line.Command == TCommand::Help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    try {
        return Run(line);
    } catch (const EMyStop&) {
        std::fprintf(stderr, "twinsifter-cli: stopped\n");
        return 130;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "twinsifter-cli: %s\n", error.what());
        return 1;
    }
}
