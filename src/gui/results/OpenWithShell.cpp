/*
 * Opens a local path with the desktop's associated program, showing failureText, every "%s"
 * replaced by the path, on failure.
 */
#include "results/OpenWithShell.h"

#include "widgets/MessageBoxes.h"

#include <QDesktopServices>
#include <QUrl>

namespace ts::gui {

void OpenWithShell(const QString& path, const QString& failureText)
{
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        ShowError(QString(failureText).replace(QStringLiteral("%s"), path));
}

} // namespace ts::gui
