/*
 * Drives the wizard that puts moved files back, over four pages: the moved-files folder, the files
 * listed from it, the progress of the run and its report. Next on the folder page accepts the
 * folder and starts the listing, and Next on the files page stays disabled while the listing runs.
 * Next there stops the listing, asks about unlisted files and runs the restore on the progress
 * page through the window, then writes the summary. Back steps between pages, or asks the run to
 * stop on the progress page.
 */
#include "app/RestoreTask.h"

#include "app/Main.h"
#include "app/WizardPages.h"
#include "results/MovedFiles.h"
#include "results/ReportLog.h"
#include "results/RestorePage.h"
#include "results/TargetFolderPage.h"
#include "widgets/MessageBoxes.h"
#include "widgets/NamedWidget.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

namespace ts::gui {

namespace {

// Builds the four pages onto the stack in wizard order and gathers the widgets the task uses
// later; the task then keeps the struct const.
TRestorePages CreatePages(QStackedWidget& stack, TLangList& langList, QString& lastBrowsedFolder)
{
    TRestorePages pages;
    TWizardPage folder = AddWizardPage(stack, "tbsOpenRestoreFolder", "lblOpenRestoreFolderTop", nullptr, 4);
    pages.Folder = folder.Page;
    pages.FolderPage = new TTargetFolderPage(TTargetFolderPage::TKind::MovedFiles, langList, lastBrowsedFolder);
    PlaceClient(folder, pages.FolderPage);

    TWizardPage files = AddWizardPage(stack, "tbsRestoreFiles", "lblRestoreFilesTop", nullptr, 4, true);
    pages.Files = files.Page;
    pages.FilesPage = new TRestorePage(langList);
    PlaceClient(files, pages.FilesPage);

    TWizardPage restoring = AddWizardPage(stack, "tbsRestoring", "lblRestoringTop", "boxRestoringClient", 4);
    pages.Restoring = restoring.Page;
    pages.RestoringBar = Bar("pbrRestoring");
    pages.RestoringPercent = PercentLabel("lblRestoringPercent");
    pages.RestoringGrace = CentredLabel("lblRestoringGrace");
    ProgressLayout(restoring.Client, {pages.RestoringBar, pages.RestoringPercent, pages.RestoringGrace});

    TWizardPage log = AddWizardPage(stack, "tbsRestoreLog", "lblRestoreLogTop", "boxRestoreLogClient", 4);
    pages.Log = log.Page;
    pages.Report = ReportLayout(log.Client, langList, "memRestoreLog", "btnRestoreLogSave");
    return pages;
}

} // namespace

TRestoreTask::TRestoreTask(TfrmMain& window, QStackedWidget& stack, TLangList& langList, QString& lastBrowsedFolder)
    : window_(window), pages_(CreatePages(stack, langList, lastBrowsedFolder)), langList_(langList)
{
    QObject::connect(pages_.Log->findChild<QPushButton*>(QStringLiteral("btnRestoreLogSave")), &QPushButton::clicked,
                     &window_, [this] { window_.SaveReportAs(*pages_.Report, lastLogName_); });
    // Next waits for the listing.
    QObject::connect(pages_.FilesPage, &TRestorePage::listingRunning, &window_, [this](bool running) {
        // The signal may arrive while another page is shown; only the files page's Next follows
        // the listing.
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
    // On the progress page Next is the pause button; on the log page it does nothing.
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
        // On the progress page Back asks the run to stop instead of leaving the page.
        window_.RequestStop();
    } else if (page == pages_.Log) {
        window_.ShowPage(window_.FirstPage());
    }
}

void TRestoreTask::Shown(QWidget* page)
{
    // Navigation is turned on again and only Next is disabled, since nothing follows the log.
    if (page == pages_.Log) {
        window_.SetNavigationEnabled(true);
        window_.SetNextEnabled(false);
    }
}

void TRestoreTask::Hidden(QWidget* page)
{
    if (page == pages_.Log)
        window_.SetNavigationEnabled(true);
}

int TRestoreTask::HelpTopic(QWidget* page) const
{
    if (page == pages_.Folder)
        return 11;
    if (page == pages_.Files)
        return 12;
    // Pages with no topic of their own give 0.
    return page == pages_.Log ? 20 : 0;
}

TWizardSteps::TRunProgress TRestoreTask::RunProgress(QWidget* page) const
{
    // Only the progress page has a bar and percent label to report.
    if (page != pages_.Restoring)
        return {};
    return {pages_.RestoringBar, pages_.RestoringPercent};
}

void TRestoreTask::ApplyLanguage()
{
    ApplyControlTexts(
        {pages_.Folder, pages_.Files, pages_.Restoring, pages_.Log},
        {{"lblOpenRestoreFolderTop", "252"}, {"boxOpenRestoreFolderClient", "20115"}, {"lblRestoreFolder", "20116"},
         {"btnFolderRestoreSelect", "20112"}, {"lblRestoreFilesTop", "253"}, {"boxRestoreFilesClient", "254"},
         {"cbxRestoreCreateDir", "255"}, {"cbxRestoreCopyExist", "256"},
         {"btnRestoreRun", "2054", TControlText::TKind::Hint}, {"btnRestoreSelect", "2056", TControlText::TKind::Hint},
         {"btnRestoreSelectAll", "2059", TControlText::TKind::Hint},
         {"btnRestoreSelectNone", "2060", TControlText::TKind::Hint},
         {"btnRestoreSelectInvert", "2061", TControlText::TKind::Hint}, {"lblRestoringTop", "257"},
         {"boxRestoringClient", "258"}, {"btnRestoreLogSave", "259"}, {"boxRestoreLogClient", "20118"},
         {"lblRestoreLogTop", "2510"}},
        langList_);
}

void TRestoreTask::NextOnFolder()
{
    const std::optional<std::string> folder = pages_.FolderPage->AcceptedFolder();
    // An empty result means the folder page did not accept its entry, and the wizard stays on it.
    if (!folder)
        return;
    folder_ = *folder;
    window_.ShowPage(pages_.Files);
    pages_.FilesPage->StartListing(folder_);
}

bool TRestoreTask::RestoreUnlisted(const std::vector<TRestoreEntry>& files) const
{
    QStringList unlisted;
    // Collects the former path of each entry whose Listed state is anything but Listed; with three
    // of them the question is built from CountedText("2527", 3) and their names.
    for (const TRestoreEntry& file : files)
        if (file.Listed != TListedState::Listed)
            unlisted << QString::fromUtf8(file.FormerPath);
    // With no unlisted files nothing is asked, and Unlisted becomes false.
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
    // The question comes before the progress page is shown, and its answer goes into the options
    // the run gets.
    options.Unlisted = RestoreUnlisted(files);
    window_.ShowPage(pages_.Restoring);
    TRestoreRun run(files, options, filesPage.Skipped());
    TReportLog& report = *pages_.Report;
    // The lambda captures run and report by reference; RunOnActionPage returns any failure as an
    // exception_ptr.
    const std::exception_ptr failure =
        window_.RunOnActionPage(*pages_.RestoringBar, *pages_.RestoringPercent, *pages_.RestoringGrace, report,
                                [&](TProgress& progress) { run.Run(report, progress); });
    // The summary is written before FinishAction looks at the failure, so the report has it even
    // when a failure was caught.
    report.WriteSummary("2515", run.RestoredSize(), "2516");
    filesPage.Clear();
    // The log page is shown only when FinishAction returns false.
    if (!window_.FinishAction(failure))
        window_.ShowPage(pages_.Log);
}

} // namespace ts::gui
