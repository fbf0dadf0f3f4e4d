// The work the tasks run on the main thread inside Next: the search or loading on the
// progress page, the file action and the restore, which keep the window alive through
// ActionProgressTick and end on their report page; the reports' saving.

#include "app/GuiProgress.h"
#include "app/MailTask.h"
#include "app/Main.h"
#include "app/RestoreTask.h"
#include "app/StepStorage.h"
#include "results/ReportLog.h"
#include "results/ResultExport.h"
#include "results/RtfWriter.h"
#include "shell/AtomicFile.h"
#include "shell/Diverse.h"
#include "widgets/ErrorTexts.h"
#include "widgets/MessageBoxes.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include <cstring>
#include <sstream>

namespace ts::gui {

namespace {

// The grace wakes at least every 80 ms, so the countdown stays current and a Stop or Pause is seen
// quickly; a 3000 ms grace takes about 38 waits.
constexpr int kGracePollMs = 80;
// The whole-group question names a few groups and a few files or mails of each.
constexpr std::size_t kGroupsNamed = 3;
constexpr std::size_t kMembersNamed = 3;

} // namespace

// The message is the heading, a blank line, one example block for each of the first three groups
// (with "..." after them when there are more), another blank line, then text 20129. For 5 groups,
// example(0) to example(2) are shown. Returns what Confirm returns.
bool TfrmMain::ConfirmLosingGroups(const QString& heading, std::size_t groups,
                                   const std::function<QString(std::size_t)>& example)
{
    QStringList examples;
    // The bound keeps example from being called for an index at or past groups; 0 groups calls it
    // never.
    for (std::size_t i = 0; i < std::min(groups, kGroupsNamed); ++i)
        examples << example(i);
    if (groups > kGroupsNamed)
        examples << QStringLiteral("...");
    return Confirm(heading + QStringLiteral("\n\n") + examples.join(QLatin1Char('\n')) + QStringLiteral("\n\n")
                   + Text("20129"));
}

// Four names give three lines indented by four spaces plus "    ..."; an empty list gives an empty
// string.
QString TfrmMain::NamedMembers(const QStringList& names)
{
    QStringList lines;
    for (qsizetype i = 0; i < std::min<qsizetype>(names.size(), kMembersNamed); ++i)
        lines << QStringLiteral("    ") + names[i];
    if (names.size() > static_cast<qsizetype>(kMembersNamed))
        lines << QStringLiteral("    ...");
    return lines.join(QLatin1Char('\n'));
}

// ActionProgressTick may throw after a Stop or a close; the scope guard clears the countdown label
// either way.
void TfrmMain::ActionGrace(QLabel& countdown)
{
    const auto clear = qScopeGuard([&countdown] { countdown.clear(); });
    QElapsedTimer elapsed;
    elapsed.start();
    // left is worked out again from the timer each round, so time spent in the ticks counts too. A
    // grace of 0 or less skips the loop.
    for (qint64 left = actionGraceMs_; left > 0; left = actionGraceMs_ - elapsed.elapsed()) {
        // Seconds round up: 2001 ms left shows 3, 1000 ms shows 1.
        countdown.setText(CountedText("20651", (left + 999) / 1000));
        ActionProgressTick();
        // A local event loop waits min(left, 80) ms and keeps the window responsive in the
        // meantime.
        QEventLoop loop;
        QTimer::singleShot(static_cast<int>(std::min<qint64>(left, kGracePollMs)), &loop, &QEventLoop::quit);
        loop.exec();
    }
    // One more tick after the wait, so a Stop pressed during the last wait is seen before the run
    // begins.
    ActionProgressTick();
}

// Returns true only for EMyHalt, where a close is posted. A null failure or a plain stop returns
// false without a message. The other errors are shown first.
bool TfrmMain::FinishAction(std::exception_ptr failure)
{
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const EMyHalt&) {
        // The close is deferred until the current handler returns; closeEvent then finds halt_ set
        // and accepts.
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

// The buttons switch to their work faces and the progress page is shown before the work starts.
// workStartPage_ records where the work came from.
void TfrmMain::FindGroups(QWidget* from, bool lockOptions, const std::function<void(TProgress& progress)>& work)
{
    if (lockOptions)
        btnOptions->setEnabled(false);
    SetWorkButtons();
    workStartPage_ = from;
    ShowPage(tbsFinding);
    try {
        // The guard is created inside try, so the buttons are restored before FinishWork runs,
        // both when the work returns and when it throws.
        const auto restore = qScopeGuard([this, lockOptions] {
            SetNormalButtons();
            if (lockOptions)
                btnOptions->setEnabled(true);
        });
        halt_ = false;
        TGuiProgress progress(*this, *pbrFind);
        work(progress);
        // A result that names no method or groups nothing has no page to show.
        if (fileList_.AnyGrouped()) {
            // At least one group was found: the step storage moves on to the results.
            stepStorage_->Next();
        } else {
            ShowInfo(Text("2039"));
            ShowPage(from);
        }
    } catch (...) {
        FinishWork(from, std::current_exception());
    }
}

void TfrmMain::FinishWork(QWidget* stopPage, std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const EMyHalt&) {
        // The file list is emptied on a halt or a stop, so no half-built result is left behind;
        // after any other error it is kept.
        fileList_.Clear();
        QTimer::singleShot(0, this, &QWidget::close);
    } catch (const EMyStop&) {
        fileList_.Clear();
        ShowPage(stopPage);
    } catch (const std::exception& error) {
        // Leaving the user on a progress page that no work drives would strand the wizard.
        ShowError(ErrorText(langList_, error));
        ShowPage(stopPage);
    }
}

// The run's exception is returned rather than thrown, so the caller can pass it to FinishAction.
// The guard restores the buttons and Options when the function returns.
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
    // Before the grace the bar shows an empty 0..1 range and the label shows 0%.
    bar.setRange(0, 1);
    bar.setValue(0);
    percent.setText(QStringLiteral("0%"));
    try {
        try {
            ActionGrace(countdown);
        } catch (const EMyStop&) {
            // A stop during the grace is noted in the log, then rethrown, so the pointer returned
            // is that EMyStop.
            log.Note(Text("20652"));
            throw;
        }
        // The progress is created only after the grace, so run never starts when the grace is
        // stopped.
        TGuiActionProgress progress(*this, bar, [&log] { log.DrawPending(); });
        run(progress);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

bool TfrmMain::SaveReport(const TReportLog& log, const QString& name)
{
    std::ostringstream text;
    WriteRtf(log.RichLines(), text);
    // A return of 0 means success. Any other value is an error number, turned into a message by
    // strerror and shown as "name": message.
    const int error = WriteWholeFile(name.toStdString(), text.str());
    if (error == 0)
        return true;
    ShowError(QLatin1Char('"') + name + QStringLiteral("\": ") + QString::fromLocal8Bit(std::strerror(error)));
    return false;
}

bool TfrmMain::SaveRestoreLog(const QString& name) { return SaveReport(restoreTask_->Report(), name); }

bool TfrmMain::SaveMailLog(const QString& name) { return SaveReport(mailTask_->Report(), name); }

void TfrmMain::SaveReportAs(const TReportLog& log, QString& lastName)
{
    // The dialog opens at lastName and shows only *.rtf files; a cancelled dialog returns an empty
    // name, which leaves lastName unchanged.
    const QString name = QFileDialog::getSaveFileName(this, QString(), lastName, FileFilter(langList_, "20755", "*.rtf"));
    if (name.isEmpty())
        return;
    // ".rtf" is added when it is missing, so "report" becomes "report.rtf". lastName is updated
    // even when the save that follows fails.
    lastName = QString::fromStdString(AppendMissingExtension(name.toStdString(), ".rtf"));
    SaveReport(log, lastName);
}

} // namespace ts::gui
