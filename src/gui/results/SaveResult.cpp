#include "results/SaveResult.h"

#include "app/MessageBoxes.h"
#include "results/ResultsPage.h"

#include "engine/UsePropertyFile.h"
#include "shell/AtomicFile.h"
#include "shell/Language.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QScopeGuard>

#include <cstring>
#include <sstream>
#include <stdexcept>

namespace ts::gui {

namespace {

// In the order of TExportKind.
const QStringList& SaveFilters()
{
    static const QStringList filters{QStringLiteral("Result file (*.qbr)"), QStringLiteral("CSV file (*.csv)"),
                                     QStringLiteral("Text file (*.txt)"), QStringLiteral("Html file (*.html *.htm)")};
    return filters;
}

// As the result file reports its failures: the quoted path, then the system's message.
QString FailureText(const QString& fileName, const QString& message)
{
    return QLatin1Char('"') + fileName + QStringLiteral("\": ") + message;
}

} // namespace

std::optional<TSaveTarget> AskSaveTarget(QWidget* parent, const QString& title)
{
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(SaveFilters());
    // The replace question is ours, with the program's texts.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const auto filter = SaveFilters().indexOf(dialog.selectedNameFilter());
    return TSaveTarget{dialog.selectedFiles().first(),
                       filter > 0 ? static_cast<TExportKind>(filter + 1) : TExportKind::ResultFile};
}

void TSaveResult::btnSaveResultClick(QWidget* parent) const
{
    if (const std::optional<TSaveTarget> target = AskSaveTarget(parent, texts_.GetText(QStringLiteral("2062"))))
        Save(*target);
}

bool TSaveResult::Save(const TSaveTarget& target) const
{
    const QString fileName = QString::fromStdString(
        AppendMissingExtension(target.FileName.toStdString(), ExportExtension(target.Kind)));
    if (QFileInfo::exists(fileName) && !Confirm(texts_.GetText(QStringLiteral("2098"))))
        return false;
    QString failure;
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restoreCursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        try {
            if (target.Kind == TExportKind::ResultFile)
                fileList_.SaveToFile(fileName.toStdString());
            else
                writeExport(fileName, target.Kind);
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
    }
    if (!failure.isEmpty()) {
        ShowError(failure);
        return false;
    }
    return true;
}

void TSaveResult::writeExport(const QString& fileName, TExportKind kind) const
{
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
        throw std::runtime_error(FailureText(fileName, QString::fromLocal8Bit(std::strerror(error))).toStdString());
}

} // namespace ts::gui
