/*
 * Restores a moved-files folder from the command line. It refuses a missing folder or one that is
 * not a moved-files folder. It lists its entries into files to restore and skipped entries, and
 * runs the restore through the report, which prints the outcome and the restored size.
 */
#include "RestoreCommand.h"

#include "ActionReport.h"
#include "CommandLine.h"
#include "TerminalProgress.h"

#include "results/MovedFiles.h"
#include "shell/FolderChecks.h"
#include "shell/Utf8.h"

#include <atomic>
#include <cstdio>

namespace ts::cli {

int RunRestore(const std::string& movedFolder, const TActionRequest& request, bool json, TTerminalProgress& progress)
{
    const std::string name = ReadableText(movedFolder);
    if (!IsFolder(movedFolder)) {
        std::fprintf(stderr, "twinsifter-cli: not an existing folder: %s\n", name.c_str());
        return 1;
    }
    // Existence is checked first, so a missing path gets its own message.
    if (!IsRestoreFolder(movedFolder)) {
        std::fprintf(stderr,
                     "twinsifter-cli: not a folder of moved files: %s (each entry in it must be a folder "
                     "named like one at the root, such as home)\n",
                     name.c_str());
        return 1;
    }
    std::vector<TRestoreEntry> files, skipped;
    // The listing gets a stop flag that is never set, so it always runs to the end.
    const std::atomic<bool> never{false};
    ListMovedFiles(
        movedFolder,
        [&files](const TRestoreEntry& entry) {
            // Only file entries are restored; other entries from the listing callback are dropped.
            if (entry.IsFile)
                files.push_back(entry);
        },
        never, [&skipped](const TRestoreEntry& entry) { skipped.push_back(entry); });
    TRestoreRun run(std::move(files), request.Restore, std::move(skipped));
    // The dry-run setting must reach the run before it starts.
    run.SetDryRun(request.DryRun);
    TCliReport report(std::nullopt, request.DryRun, json, progress);
    progress.SetStep(258);
    // The report calls the first callback to do the work and the second for the restored size.
    return report.Run([&] { run.Run(report, progress); }, [&] { return run.RestoredSize(); });
}

} // namespace ts::cli
