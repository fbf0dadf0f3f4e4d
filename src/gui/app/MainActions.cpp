// The file action and the restore. Both run on the main thread inside Next, keep
// the window alive through ActionProgressTick and end on their report page.

#include "app/GuiProgress.h"
#include "app/Main.h"
#include "results/ActionPage.h"
#include "results/ReportLog.h"
#include "results/RestorePage.h"
#include "results/ResultExport.h"
#include "results/RtfWriter.h"
#include "results/StayingCopy.h"
#include "shell/AtomicFile.h"
#include "shell/Diverse.h"
#include "widgets/ErrorTexts.h"
#include "widgets/MessageBoxes.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include <cstring>
#include <sstream>

namespace ts::gui {

namespace {

constexpr int kGracePollMs = 80;
// The whole-group question names a few groups and a few files or mails of each.
constexpr std::size_t kGroupsNamed = 3;
constexpr std::size_t kMembersNamed = 3;

} // namespace

bool TfrmMain::ConfirmWholeGroups()
{
    confirmedWholeGroups_.clear();
    if (actionPage_->Action() == TFileAction::Copy)
        return true;
    const std::vector<TWholeGroup> lost = GroupsLeftWithoutCopy(fileList_);
    if (lost.empty())
        return true;
    const bool confirmed = ConfirmLosingGroups(CountedText("20128", lost.size()), lost.size(),
                               [&](std::size_t i) {
                                   QStringList paths;
                                   for (const std::int32_t file : lost[i].Files)
                                       paths << QString::fromUtf8(fileList_.DisplayPath(file));
                                   return KindCaption(lost[i].Method) + QStringLiteral(":\n") + NamedMembers(paths)
                                       + ArchiveCopiesNote(lost[i]);
                               });
    if (confirmed)
        confirmedWholeGroups_ = lost;
    return confirmed;
}

QString TfrmMain::ArchiveCopiesNote(const TWholeGroup& group) const
{
    QStringList archives;
    for (const std::int32_t member : group.ArchiveCopies) {
        const QString archive = QString::fromUtf8(fileList_.FullPath(fileList_[member].ArchiveLink));
        if (!archives.contains(archive))
            archives << archive;
    }
    if (archives.isEmpty())
        return QString();
    return QStringLiteral("\n    ") + FormatText(Text("20153"), {archives.join(QStringLiteral(", "))});
}

bool TfrmMain::ConfirmLosingGroups(const QString& heading, std::size_t groups,
                                   const std::function<QString(std::size_t)>& example)
{
    QStringList examples;
    for (std::size_t i = 0; i < std::min(groups, kGroupsNamed); ++i)
        examples << example(i);
    if (groups > kGroupsNamed)
        examples << QStringLiteral("...");
    return Confirm(heading + QStringLiteral("\n\n") + examples.join(QLatin1Char('\n')) + QStringLiteral("\n\n")
                   + Text("20129"));
}

QString TfrmMain::NamedMembers(const QStringList& names)
{
    QStringList lines;
    for (qsizetype i = 0; i < std::min<qsizetype>(names.size(), kMembersNamed); ++i)
        lines << QStringLiteral("    ") + names[i];
    if (names.size() > static_cast<qsizetype>(kMembersNamed))
        lines << QStringLiteral("    ...");
    return lines.join(QLatin1Char('\n'));
}

void TfrmMain::ActionGrace(QLabel& countdown)
{
    const auto clear = qScopeGuard([&countdown] { countdown.clear(); });
    QElapsedTimer elapsed;
    elapsed.start();
    for (qint64 left = actionGraceMs_; left > 0; left = actionGraceMs_ - elapsed.elapsed()) {
        countdown.setText(CountedText("20651", (left + 999) / 1000));
        ActionProgressTick();
        QEventLoop loop;
        QTimer::singleShot(static_cast<int>(std::min<qint64>(left, kGracePollMs)), &loop, &QEventLoop::quit);
        loop.exec();
    }
    ActionProgressTick();
}

bool TfrmMain::FinishAction(std::exception_ptr failure)
{
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const EMyHalt&) {
        QTimer::singleShot(0, this, &QWidget::close);
        return true;
    } catch (const EMyStop&) {
    } catch (const ETargetFolderError& error) {
        const char* id = error.Kind == ETargetFolderError::TKind::CreateFolder ? "20768" : "20769";
        ShowError(FormatText(Text("20130"), {FormatText(Text(id), {QString::fromStdString(error.Folder),
                                                                  QString::fromStdString(error.SystemMessage)})}));
    } catch (const std::exception& error) {
        // The report still shows what was done before the run stopped.
        ShowError(FormatText(Text("20130"), {ErrorText(langList_, error)}));
    }
    return false;
}

std::exception_ptr TfrmMain::RunOnActionPage(QProgressBar& bar, QLabel& percent, QLabel& countdown, TReportLog& log,
                                             const std::function<void(TProgress& progress)>& run)
{
    btnOptions->setEnabled(false);
    SetWorkButtons();
    halt_ = false;
    const auto restore = qScopeGuard([this] {
        SetNormalButtons();
        btnOptions->setEnabled(true);
    });
    log.Clear();
    bar.setRange(0, 1);
    bar.setValue(0);
    percent.setText(QStringLiteral("0%"));
    try {
        try {
            ActionGrace(countdown);
        } catch (const EMyStop&) {
            log.Note(Text("20652"));
            throw;
        }
        TGuiActionProgress progress(*this, bar, [&log] { log.DrawPending(); });
        run(progress);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

void TfrmMain::StartFileAction()
{
    if (!ConfirmWholeGroups())
        return;
    // A copy frees no space: its pages say what it does.
    const bool copy = actionPage_->Action() == TFileAction::Copy;
    findChild<QLabel*>(QStringLiteral("lblDeletingTop"))->setText(Text(copy ? "20150" : "20107"));
    findChild<QGroupBox*>(QStringLiteral("boxDeletingClient"))->setTitle(Text(copy ? "20151" : "20108"));
    ShowPage(tbsDeleting);
    RunFileAction();
}

void TfrmMain::RunFileAction()
{
    TFileActionRun run(fileList_, actionPage_->Action(), targetFolder_);
    // Reached only after ConfirmWholeGroups: the groups it named were confirmed.
    run.AllowWholeGroups(confirmedWholeGroups_);
    run.SetLinkKind(actionPage_->LinkKind());
    const std::exception_ptr failure = RunOnActionPage(
        *pbrDeleting, *lblDeletingPercent, *lblDeletingGrace, *actionLog_, [&](TProgress& progress) { run.Run(*actionLog_, progress); });
    // For a copy the run's size is the size copied.
    actionLog_->WriteSummary(actionPage_->Action() == TFileAction::Copy ? "20152" : "20119", run.FreedSize(), "20120");
    if (!FinishAction(failure))
        ShowPage(tbsLog);
}

bool TfrmMain::RestoreUnlisted(const std::vector<TRestoreEntry>& files)
{
    QStringList unlisted;
    for (const TRestoreEntry& file : files)
        if (file.Listed != TListedState::Listed)
            unlisted << QString::fromUtf8(file.FormerPath);
    if (unlisted.empty())
        return false;
    return Confirm(CountedText("2527", unlisted.size()) + QStringLiteral("\n\n")
                   + NamedMembers(unlisted) + QStringLiteral("\n\n") + Text("2528"));
}

void TfrmMain::RunRestore()
{
    restorePage_->StopListing();
    const std::vector<TRestoreEntry> files = restorePage_->CheckedFiles();
    TRestoreOptions options = restorePage_->Options();
    options.Unlisted = RestoreUnlisted(files);
    ShowPage(tbsRestoring);
    TRestoreRun run(files, options, restorePage_->Skipped());
    const std::exception_ptr failure = RunOnActionPage(
        *pbrRestoring, *lblRestoringPercent, *lblRestoringGrace, *restoreLog_, [&](TProgress& progress) { run.Run(*restoreLog_, progress); });
    restoreLog_->WriteSummary("2515", run.RestoredSize(), "2516");
    restorePage_->Clear();
    if (!FinishAction(failure))
        ShowPage(tbsRestoreLog);
}

bool TfrmMain::SaveReport(const TReportLog& log, const QString& name)
{
    std::ostringstream text;
    WriteRtf(log.RichLines(), text);
    const int error = WriteWholeFile(name.toStdString(), text.str());
    if (error == 0)
        return true;
    ShowError(QLatin1Char('"') + name + QStringLiteral("\": ") + QString::fromLocal8Bit(std::strerror(error)));
    return false;
}

bool TfrmMain::SaveRestoreLog(const QString& name) { return SaveReport(*restoreLog_, name); }

bool TfrmMain::SaveMailLog(const QString& name) { return SaveReport(*mailLog_, name); }

void TfrmMain::SaveReportAs(const TReportLog& log, QString& lastName)
{
    const QString name = QFileDialog::getSaveFileName(this, QString(), lastName, FileFilter(langList_, "20755", "*.rtf"));
    if (name.isEmpty())
        return;
    lastName = QString::fromStdString(AppendMissingExtension(name.toStdString(), ".rtf"));
    SaveReport(log, lastName);
}

void TfrmMain::btnRestoreLogSaveClick() { SaveReportAs(*restoreLog_, lastRestoreLogName_); }

void TfrmMain::btnMailLogSaveClick() { SaveReportAs(*mailLog_, lastMailLogName_); }

} // namespace ts::gui
