#include "app/RestoreTask.h"

#include "app/Main.h"
#include "results/MovedFiles.h"
#include "results/ReportLog.h"
#include "results/RestorePage.h"
#include "results/TargetFolderPage.h"
#include "widgets/MessageBoxes.h"

namespace ts::gui {

TRestoreTask::TRestoreTask(TfrmMain& window, const TRestorePages& pages) : window_(window), pages_(pages)
{
    // Next waits for the listing.
    QObject::connect(pages_.FilesPage, &TRestorePage::listingRunning, &window_, [this](bool running) {
        if (window_.CurrentPage() == pages_.Files)
            window_.SetNextEnabled(!running);
    });
}

void TRestoreTask::Start() { window_.ShowPage(pages_.Folder); }

bool TRestoreTask::Owns(QWidget* page) const
{
    return page == pages_.Folder || page == pages_.Files || page == pages_.Restoring || page == pages_.Log;
}

void TRestoreTask::Next(QWidget* page)
{
    if (page == pages_.Folder)
        NextOnFolder();
    else if (page == pages_.Files)
        RunRestore();
    else if (page == pages_.Restoring)
        window_.TogglePause();
}

void TRestoreTask::Back(QWidget* page)
{
    if (page == pages_.Files) {
        pages_.FilesPage->StopListing();
        window_.ShowPage(pages_.Folder);
    } else if (page == pages_.Restoring) {
        window_.RequestStop();
    } else if (page == pages_.Log) {
        window_.ShowPage(window_.tbsFirst);
    }
}

void TRestoreTask::NextOnFolder()
{
    const std::optional<std::string> folder = pages_.FolderPage->AcceptedFolder();
    if (!folder)
        return;
    folder_ = *folder;
    window_.ShowPage(pages_.Files);
    pages_.FilesPage->StartListing(folder_);
}

bool TRestoreTask::RestoreUnlisted(const std::vector<TRestoreEntry>& files) const
{
    QStringList unlisted;
    for (const TRestoreEntry& file : files)
        if (file.Listed != TListedState::Listed)
            unlisted << QString::fromUtf8(file.FormerPath);
    if (unlisted.empty())
        return false;
    return Confirm(window_.CountedText("2527", unlisted.size()) + QStringLiteral("\n\n")
                   + TfrmMain::NamedMembers(unlisted) + QStringLiteral("\n\n") + window_.Text("2528"));
}

void TRestoreTask::RunRestore()
{
    TRestorePage& filesPage = *pages_.FilesPage;
    filesPage.StopListing();
    const std::vector<TRestoreEntry> files = filesPage.CheckedFiles();
    TRestoreOptions options = filesPage.Options();
    options.Unlisted = RestoreUnlisted(files);
    window_.ShowPage(pages_.Restoring);
    TRestoreRun run(files, options, filesPage.Skipped());
    TReportLog& report = *pages_.Report;
    const std::exception_ptr failure =
        window_.RunOnActionPage(*pages_.RestoringBar, *pages_.RestoringPercent, *pages_.RestoringGrace, report,
                                [&](TProgress& progress) { run.Run(report, progress); });
    report.WriteSummary("2515", run.RestoredSize(), "2516");
    filesPage.Clear();
    if (!window_.FinishAction(failure))
        window_.ShowPage(pages_.Log);
}

} // namespace ts::gui
