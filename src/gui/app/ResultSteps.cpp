/*
 * Handles the pages that follow a search or a loaded result: the progress of finding, the results,
 * the choice of action, its target folder, the progress of the action and its log. Next and Back
 * dispatch on the page. On the results the step storage moves between methods, and on the progress
 * pages Next pauses and Back stops. An action goes from the action page, through the target page
 * when it needs one, to the whole-group question, then runs on the progress page. targetFolder_
 * and confirmedWholeGroups_ carry what those steps decided into RunFileAction.
 */
#include "app/ResultSteps.h"

#include "app/Main.h"
#include "app/StepStorage.h"
#include "engine/UsePropertyFile.h"
#include "results/ActionPage.h"
#include "results/ReportLog.h"
#include "results/StayingCopy.h"
#include "results/TargetFolderPage.h"
#include "shell/Language.h"

#include <QGroupBox>
#include <QLabel>

namespace ts::gui {

TResultSteps::TResultSteps(TfrmMain& window, const TResultPages& pages) : window_(window), pages_(pages) {}

bool TResultSteps::Owns(QWidget* page) const
{
    return page == pages_.Finding || page == pages_.Results || page == pages_.Action || page == pages_.Deleting
        || page == pages_.Target || page == pages_.Log;
}

void TResultSteps::Next(QWidget* page)
{
    if (page == pages_.Results)
        window_.StepStorage().Next();
    else if (page == pages_.Action)
        NextOnAction();
    else if (page == pages_.Target)
        NextOnTarget();
    else if (page == pages_.Finding || page == pages_.Deleting)
        window_.TogglePause();
}

void TResultSteps::Back(QWidget* page)
{
    if (page == pages_.Finding || page == pages_.Deleting)
        window_.RequestStop();
    else if (page == pages_.Results || page == pages_.Action)
        window_.StepStorage().Back();
    else if (page == pages_.Target)
        window_.ShowPage(pages_.Action);
    else if (page == pages_.Log)
        BackOnLog();
}

void TResultSteps::Shown(QWidget* page)
{
    if (page != pages_.Action)
        return;
    // Links replace files of same-content groups only.
    const TUseFileList& files = window_.FileList();
    bool sameContent = false;
    // Stops at the first marked, not removed file that has a same-content group
    // (GroupOf(smContent) >= 0); with none, links are not offered.
    for (std::int32_t i = 0; i < files.Count() && !sameContent; ++i)
        sameContent = files[i].Marked && !files[i].Removed && files[i].Viewed.GroupOf(smContent) >= 0;
    pages_.ActionPage->SetLinkAvailable(sameContent);
}

void TResultSteps::BackOnLog()
{
    // With groups still left the user goes back to the results; otherwise to the window's first
    // page.
    if (window_.FileList().AnyGroupedLeft()) {
        window_.StepStorage().Back();
        window_.ShowPage(pages_.Results);
    } else {
        window_.ShowPage(window_.tbsFirst);
    }
}

void TResultSteps::NextOnAction()
{
    if (pages_.ActionPage->NeedsTargetFolder()) {
        UpdateTargetHeading();
        window_.ShowPage(pages_.Target);
    } else {
        StartFileAction();
    }
}

void TResultSteps::UpdateTargetHeading()
{
    window_.findChild<QLabel*>(QStringLiteral("lblOpenMoveFolderTop"))
        ->setText(window_.Text(pages_.ActionPage->Action() == TFileAction::Copy ? "20243" : "20114"));
}

void TResultSteps::NextOnTarget()
{
    TUseFileList& files = window_.FileList();
    // The file list is passed only for a move; copy and the other actions get nullptr. An empty
    // result keeps the target page shown.
    const std::optional<std::string> folder = pages_.TargetPage->AcceptedFolder(
        files.GetTotals().MarkedSize, pages_.ActionPage->Action() == TFileAction::Move ? &files : nullptr);
    if (!folder)
        return;
    targetFolder_ = *folder;
    StartFileAction();
}

bool TResultSteps::ConfirmWholeGroups()
{
    // Cleared first so a declined question or a copy leaves no earlier confirmation for the run.
    confirmedWholeGroups_.clear();
    // A copy removes nothing, so no group can be lost.
    if (pages_.ActionPage->Action() == TFileAction::Copy)
        return true;
    const TUseFileList& files = window_.FileList();
    const std::vector<TWholeGroup> lost = GroupsLeftWithoutCopy(files);
    if (lost.empty())
        return true;
    const bool confirmed = window_.ConfirmLosingGroups(
        window_.CountedText("20128", lost.size()), lost.size(), [&](std::size_t i) {
            QStringList paths;
            for (const std::int32_t file : lost[i].Files)
                paths << QString::fromUtf8(files.DisplayPath(file));
            return window_.KindCaption(lost[i].Method) + QStringLiteral(":\n") + TfrmMain::NamedMembers(paths)
                + ArchiveCopiesNote(lost[i]);
        });
    // Kept only when confirmed; RunFileAction passes these to AllowWholeGroups.
    if (confirmed)
        confirmedWholeGroups_ = lost;
    return confirmed;
}

QString TResultSteps::ArchiveCopiesNote(const TWholeGroup& group) const
{
    const TUseFileList& files = window_.FileList();
    QStringList archives;
    for (const std::int32_t member : group.ArchiveCopies) {
        // Each archive is named once, in the order first met: two members inside the same archive
        // give one name.
        const QString archive = QString::fromUtf8(files.FullPath(files[member].ArchiveLink));
        if (!archives.contains(archive))
            archives << archive;
    }
    if (archives.isEmpty())
        return QString();
    return QStringLiteral("\n    ") + FormatText(window_.Text("20153"), {archives.join(QStringLiteral(", "))});
}

void TResultSteps::StartFileAction()
{
    if (!ConfirmWholeGroups())
        return;
    // A copy frees no space: its pages say what it does.
    const bool copy = pages_.ActionPage->Action() == TFileAction::Copy;
    // Both headings depend on whether the action is a copy, and are set before the page is shown.
    window_.findChild<QLabel*>(QStringLiteral("lblDeletingTop"))->setText(window_.Text(copy ? "20150" : "20107"));
    window_.findChild<QGroupBox*>(QStringLiteral("boxDeletingClient"))->setTitle(window_.Text(copy ? "20151" : "20108"));
    window_.ShowPage(pages_.Deleting);
    RunFileAction();
}

void TResultSteps::RunFileAction()
{
    TFileActionRun run(window_.FileList(), pages_.ActionPage->Action(), targetFolder_);
    // Reached only after ConfirmWholeGroups: the groups it named were confirmed.
    run.AllowWholeGroups(confirmedWholeGroups_);
    run.SetLinkKind(pages_.ActionPage->LinkKind());
    TReportLog& report = *pages_.Report;
    const std::exception_ptr failure =
        window_.RunOnActionPage(*pages_.DeletingBar, *pages_.DeletingPercent, *pages_.DeletingGrace, report,
                                [&](TProgress& progress) { run.Run(report, progress); });
    // For a copy the run's size is the size copied.
    report.WriteSummary(pages_.ActionPage->Action() == TFileAction::Copy ? "20152" : "20119", run.FreedSize(), "20120");
    // The log page is shown only when FinishAction returns false.
    if (!window_.FinishAction(failure))
        window_.ShowPage(pages_.Log);
}

} // namespace ts::gui
