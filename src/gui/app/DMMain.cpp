#include "app/DMMain.h"

#include "shell/FolderChecks.h"
#include "widgets/Icons.h"

#include <QSystemTrayIcon>

namespace ts::gui {

TdtmMain::TdtmMain(QObject* parent)
    : QObject(parent)
    , tryIcon_(new QSystemTrayIcon(ApplicationIcon(), this))
    , imlTray_(AnimationFrames())
{
    tryIcon_->setObjectName(QStringLiteral("tryIcon"));
    // Every button brings the window back, the context-menu button included.
    connect(tryIcon_, &QSystemTrayIcon::activated, this, [this] { Q_EMIT trayClicked(); });
}

const std::vector<std::string>& TdtmMain::SystemFolders() const
{
    return ts::SystemFolders();
}

} // namespace ts::gui
