/*
 * Saves the shown result. AskSaveTarget shows a file dialog whose chosen filter picks the kind of
 * file. Save completes the name and asks before replacing a file. Then either the file list writes
 * a result file behind a progress dialog, or the page's rows are written as a CSV, text or HTML
 * export. Cancel in the progress dialog throws EMyStop out of the list's save, and Save returns a
 * quiet false; any other std::exception becomes a message through ErrorText.
 */
#include "results/SaveResult.h"

#include "results/ResultsPage.h"
#include "widgets/MessageBoxes.h"

#include "engine/Progress.h"
#include "engine/ResultFile.h"
#include "engine/UsePropertyFile.h"
#include "shell/AtomicFile.h"
#include "shell/Diverse.h"
#include "shell/Language.h"
#include "widgets/ErrorTexts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QProgressDialog>
#include <QScopeGuard>

#include <cstring>
#include <sstream>

namespace ts::gui {

namespace {

// In the order of TExportKind.
QStringList SaveFilters(const TLangList& texts)
{
    // The order matters: AskSaveTarget maps the index of the chosen filter to the kind.
    return {FileFilter(texts, "20751", "*.qbr"), FileFilter(texts, "20752", "*.csv"),
            FileFilter(texts, "20753", "*.txt"), FileFilter(texts, "20754", "*.html *.htm")};
}

// As the result file reports its failures: the quoted path, then the system's message.
// The checksums a result file still needs are read behind this dialog; its Cancel
// stops the save before anything is written.
class TSaveProgress final : public TProgress {
public:
    TSaveProgress(QProgressDialog& dialog, const TLangList& texts) : dialog_(dialog), texts_(texts) {}

    // The list's save calls this as it reads. It copies the bar's position and maximum into the
    // dialog, lets events run so the dialog can paint and take Cancel, then checks for Cancel.
    void Tick(const std::string&) override
    {
        dialog_.setMaximum(static_cast<int>(Bar.Maximum));
        dialog_.setValue(static_cast<int>(Bar.Position));
        // Until the dialog shows and blocks the window, clicks must not reach the
        // window, whose list is being saved.
        QCoreApplication::processEvents(dialog_.isVisible() ? QEventLoop::AllEvents
                                                            : QEventLoop::ExcludeUserInputEvents);
        // Throwing unwinds SaveToFile from inside its reading; Save catches EMyStop and returns
        // false without a message.
        if (dialog_.wasCanceled())
            throw EMyStop();
    }
    // Each step's number is used as a language text id for the dialog's label.
    void SetStep(int textId) override { dialog_.setLabelText(texts_.GetText(QString::number(textId))); }

private:
    QProgressDialog& dialog_;
    const TLangList& texts_;
};

} // namespace

std::optional<TSaveTarget> AskSaveTarget(QWidget* parent, const QString& title, const TLangList& texts)
{
    const QStringList filters = SaveFilters(texts);
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    // The replace question is ours, with the program's texts.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // indexOf gives -1 for a filter text not in the list; both -1 and 0 give a result file.
    const auto filter = filters.indexOf(dialog.selectedNameFilter());
    return TSaveTarget{dialog.selectedFiles().first(),
                       filter > 0 ? static_cast<TExportKind>(filter + 1) : TExportKind::ResultFile};
}

void TSaveResult::btnSaveResultClick(QWidget* parent) const
{
    if (const std::optional<TSaveTarget> target = AskSaveTarget(parent, texts_.GetText(QStringLiteral("2062")), texts_))
        Save(*target);
}

bool TSaveResult::Save(const TSaveTarget& target) const
{
    const QString fileName = QString::fromStdString(
        AppendMissingExtension(target.FileName.toStdString(), ExportExtension(target.Kind)));
    // An existing file is replaced only after a yes; a no returns false before anything is
    // written.
    if (QFileInfo::exists(fileName) && !Confirm(texts_.GetText(QStringLiteral("2098"))))
        return false;
    QString failure;
    try {
        if (target.Kind == TExportKind::ResultFile)
            writeResultFile(fileName);
        else
            writeExport(fileName, target.Kind);
    } catch (const EMyStop&) {
        return false;
    } catch (const std::exception& error) {
        failure = ErrorText(texts_, error);
    }
    if (!failure.isEmpty()) {
        ShowError(failure);
        return false;
    }
    return true;
}

void TSaveResult::writeResultFile(const QString& fileName) const
{
    QProgressDialog dialog(page_.window());
    dialog.setObjectName(QStringLiteral("dlgSaveProgress"));
    dialog.setWindowTitle(texts_.GetText(QStringLiteral("2062")));
    dialog.setCancelButtonText(texts_.GetText(QStringLiteral("2010")));
    dialog.setWindowModality(Qt::WindowModal);
    // Tick sets a new maximum for each step, so reaching it must neither reset nor hide the dialog
    // while later steps follow.
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    // Saves that read little need no dialog.
    dialog.setMinimumDuration(500);
    TSaveProgress progress(dialog, texts_);
    fileList_.SaveToFile(fileName.toStdString(), progress);
}

void TSaveResult::writeExport(const QString& fileName, TExportKind kind) const
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor on every way out, including a throw from the writers.
    const auto restoreCursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    // The captions and rows as trvResult shows them now, so an export follows the user's sort.
    const TResultTable table = page_.ShownTable();
    std::ostringstream out;
    if (kind == TExportKind::Csv)
        WriteResultCsv(table, out);
    else if (kind == TExportKind::Text)
        WriteResultText(table, out);
    else
        WriteResultHtmlPage(table, QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat).toStdString(),
                            out);
    // The file appears only when complete; an existing one stays until then.
    if (const int error = WriteWholeFile(fileName.toStdString(), out.str()); error != 0)
        throw EResultFileError(TErrorCode::ResultFileFailed, {fileName.toStdString(), std::strerror(error)});
}

} // namespace ts::gui
