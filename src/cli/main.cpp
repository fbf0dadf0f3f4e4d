// twinsifter-cli: the duplicate search from a terminal.

#include "ActionCommand.h"
#include "CacheCommand.h"
#include "CommandLine.h"
#include "MailCommand.h"
#include "Marking.h"
#include "ResultExportFile.h"
#include "ResultPrinter.h"
#include "RestoreCommand.h"
#include "TerminalProgress.h"

#include "engine/ChosenFiles.h"
#include "engine/GroupRows.h"
#include "engine/SearchSequence.h"
#include "engine/UsePropertyFile.h"
#include "shell/Diverse.h"
#include "shell/FolderChecks.h"

#include <QCoreApplication>

#include <clocale>
#include <cstdio>
#include <set>

namespace {

using namespace ts;
using namespace ts::cli;

// The files given with --of, a folder standing for every file below it.
// Each path once (exact comparison).
std::vector<TChosenFile> ChosenFilesOf(const std::vector<std::string>& paths)
{
    std::vector<TChosenFile> chosen;
    std::set<std::string> held;
    const auto add = [&](TChosenFile file) {
        if (held.insert(file.Path).second)
            chosen.push_back(std::move(file));
    };
    for (const std::string& path : paths) {
        if (!IsFolder(path)) {
            add(ChosenFileOf(path));
            continue;
        }
        for (TChosenFile& file : ListFolderFiles(path, [] { return false; }))
            add(std::move(file));
    }
    return chosen;
}

int Run(const TCommandLine& line)
{
    // The mail command's module keeps its own progress.
    if (line.Command == TCommand::Mail)
        return RunMailCommand(line.Mail, line.Json);
    if (line.Command == TCommand::Cache)
        return RunCacheCommand(line.Cache);
    TTerminalProgress progress;
    if (line.Command == TCommand::Restore)
        return RunRestore(line.MovedFolder, line.Act, line.Json, progress);

    TSearchFilter filter = line.Filter;
    TSearchOptions options = line.Options;
    TUseFileList list(filter, options);
    TGroupRows rows;
    if (line.Command == TCommand::Find || line.Command == TCommand::Copies) {
        list.SetRequest(line.Methods, line.Folders, !line.LibraryFile.empty(), line.Archive, line.Excluded);
        list.LibraryFile = line.LibraryFile;
        list.Fingerprints.Use = !line.NoCache;
        list.Fingerprints.File = line.CacheFile;
        std::vector<std::string> chosenPaths;
        if (line.Command == TCommand::Copies) {
            const std::vector<TChosenFile> chosen = ChosenFilesOf(line.CopiesOf);
            BuildAlternativeList(filter.Alternatives, chosen, line.Methods);
            for (const TChosenFile& file : chosen)
                chosenPaths.push_back(file.Path);
        }
        RunFileSearch(list, line.Command == TCommand::Copies ? &chosenPaths : nullptr, rows, progress);
    } else {
        OpenResultFile(list, line.ResultPath, rows, progress);
    }
    if (line.Mark.Keep)
        MarkByKeepRule(list, rows, line.Mark);
    progress.Done();
    // After an action the saved result and the export hold what is left.
    const int code = line.Act.Action ? RunFileAction(list, line.Act, line.Json, progress) : 0;
    if (!line.SavePath.empty()) {
        list.SaveToFile(line.SavePath, progress);
        progress.Done();
    }
    if (!line.ExportPath.empty())
        ExportResult(list, rows, line.ExportPath);
    if (!line.Act.Action) {
        if (line.Json)
            PrintJson(list, rows, stdout);
        else
            PrintText(list, rows, stdout);
    }
    if (std::fflush(stdout) != 0)
        return 1;
    // Last, so that the groups do not scroll it away.
    if (!list.Skipped.Empty()) {
        progress.Warning(TCodedText::Own(SkippedWarning(list.Skipped)));
        if (line.Strict && code == 0)
            return 3;
    }
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    TCommandLine line;
    try {
        line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const EUsageError& error) {
        PrintUsageError(error);
        return 2;
    }
    if (line.Command == TCommand::Help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    if (line.Command == TCommand::Version) {
        std::puts("twinsifter-cli " TWINSIFTER_VERSION);
        return 0;
    }
    // The keyring that holds the archive password answers through Qt's event loop.
    QCoreApplication application(argc, argv);
    // Qt takes the user's locale; numbers we print and write keep the C form.
    std::setlocale(LC_NUMERIC, "C");
    return RunReportingErrors([&] { return Run(line); });
}
