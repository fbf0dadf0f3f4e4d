/*
 * Wraps the system folder dialog and keeps the last choice, with a trailing slash, for the next
 * call.
 */
#include "widgets/SelectFolder.h"

#include "shell/Diverse.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace ts::gui {

QString SelectFolder(QWidget* parent, QString& lastBrowsedFolder)
{
    // A remembered path that is not a folder now makes the dialog start in the home folder.
    const QString start = QFileInfo(lastBrowsedFolder).isDir() ? lastBrowsedFolder : QDir::homePath();
    const QString picked = QFileDialog::getExistingDirectory(parent, QString(), start, QFileDialog::ShowDirsOnly);
    // On cancel, lastBrowsedFolder keeps its old value.
    if (picked.isEmpty())
        return {};
    lastBrowsedFolder = QString::fromStdString(IncludeTrailingSlash(picked.toStdString()));
    return lastBrowsedFolder;
}

} // namespace ts::gui
