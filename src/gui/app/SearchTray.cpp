/*
 * Wraps a file search in the tray behaviour the two options ask for. SearchStart reads the options
 * once and shows the tray icon; with minimising on, it watches the main window so that minimising
 * hides it, and it starts a fresh icon animation. SearchEnd undoes all of this in every case and
 * brings the window back if either option was on. A tray click brings the window back at any time.
 */
#include "app/SearchTray.h"

#include "app/DMMain.h"
#include "app/IconAnimation.h"
#include "app/Options.h"
#include "widgets/Icons.h"

#include <QEvent>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

namespace ts::gui {

TSearchTray::TSearchTray(TdtmMain& dataModule, QWidget* mainWindow, QObject* parent)
    : QObject(parent)
    , dataModule_(dataModule)
    , mainWindow_(mainWindow)
{
    connect(&dataModule_, &TdtmMain::trayClicked, this, &TSearchTray::ShowMainWindow);
}

void TSearchTray::SearchStart()
{
    trayOn_ = ReadOptionOn(QStringLiteral("MinimizeToTrayOfFind"));
    animationOn_ = ReadOptionOn(QStringLiteral("AnimationIcon"));
    QSystemTrayIcon* tray = dataModule_.tryIcon();
    if (trayOn_) {
        tray->show();
        // The filter lives only from SearchStart to SearchEnd, so minimising hides the window only
        // while a search runs.
        if (mainWindow_)
            mainWindow_->installEventFilter(this);
    }
    if (animationOn_) {
        // A second SearchStart without SearchEnd replaces the running animation, which gets the
        // tray icon only when the tray is shown.
        delete animation_;
        animation_ = new TIconAnimation(dataModule_.imlTray(), mainWindow_, trayOn_ ? tray : nullptr, this);
        animation_->Start();
    }
}

void TSearchTray::SearchEnd()
{
    QSystemTrayIcon* tray = dataModule_.tryIcon();
    tray->hide();
    if (mainWindow_)
        mainWindow_->removeEventFilter(this);
    if (animation_) {
        animation_->Stop();
        // animation_ is a QPointer, so it reads null after the delete and animation() answers
        // nullptr.
        delete animation_;
        // The animation's last frame is replaced by the application icon on the tray and the
        // window alike.
        const QIcon icon = ApplicationIcon();
        tray->setIcon(icon);
        if (mainWindow_)
            mainWindow_->setWindowIcon(icon);
    }
    if (trayOn_ || animationOn_)
        ShowMainWindow();
    trayOn_ = animationOn_ = false;
}

void TSearchTray::SetHint(const QString& percent, const QString& step)
{
    dataModule_.tryIcon()->setToolTip(percent + u'\n' + step);
}

bool TSearchTray::eventFilter(QObject* watched, QEvent* event)
{
    // Without a notification area a hidden window could not be brought back,
    // so minimising then works as usual.
    if (watched == mainWindow_ && event->type() == QEvent::WindowStateChange && mainWindow_->isMinimized()
        && dataModule_.tryIcon()->isVisible() && QSystemTrayIcon::isSystemTrayAvailable()) {
        // Hiding inside the state change confuses some window managers; do it right after.
        QTimer::singleShot(0, mainWindow_, [window = mainWindow_] {
            // The captured pointer copy turns null if the window is destroyed before the timer
            // fires, and a window restored in the meantime is not hidden.
            if (window && window->isMinimized())
                window->hide();
        });
    }
    return QObject::eventFilter(watched, event);
}

void TSearchTray::ShowMainWindow()
{
    if (!mainWindow_)
        return;
    // Only the minimised flag is cleared, so a maximised window comes back maximised.
    mainWindow_->setWindowState(mainWindow_->windowState() & ~Qt::WindowMinimized);
    mainWindow_->show();
    mainWindow_->raise();
    mainWindow_->activateWindow();
}

} // namespace ts::gui
