#pragma once
// The data module: the program-wide non-visual pieces, created before the main
// window and kept for the whole run.

#include <QIcon>
#include <QList>
#include <QObject>

#include <string>
#include <vector>

class QSystemTrayIcon;

namespace ts::gui {

class TdtmMain : public QObject {
    Q_OBJECT
public:
    explicit TdtmMain(QObject* parent = nullptr);

    // Hidden until a search shows it; shows the application icon.
    QSystemTrayIcon* tryIcon() const { return tryIcon_; }
    const QList<QIcon>& imlTray() const { return imlTray_; }
    const std::vector<std::string>& SystemFolders() const;

Q_SIGNALS:
    // Any button.
    void trayClicked();

private:
    QSystemTrayIcon* tryIcon_;
    QList<QIcon> imlTray_;
};

} // namespace ts::gui
