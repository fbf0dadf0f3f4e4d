#include "results/OpenWithShell.h"

#include "app/MessageBoxes.h"

#include <QDesktopServices>
#include <QUrl>

namespace ts::gui {

void OpenWithShell(const QString& path)
{
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        ShowError(QStringLiteral("Cannot open %1").arg(path));
}

} // namespace ts::gui
