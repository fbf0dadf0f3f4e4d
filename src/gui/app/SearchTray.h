#pragma once
// What surrounds a file search: the tray icon, minimising to it, and the icon
// animation, as the two options ask.

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace ts::gui {

class TdtmMain;
class TIconAnimation;

class TSearchTray : public QObject {
    Q_OBJECT
public:
    TSearchTray(TdtmMain& dataModule, QWidget* mainWindow, QObject* parent = nullptr);

    // Reads "MinimizeToTrayOfFind" and "AnimationIcon" ("1" on, anything else off).
    void SearchStart();
    // Whether the search finished, stopped or failed.
    void SearchEnd();
    // The tray tooltip: the percentage, a line break and the step.
    void SetHint(const QString& percent, const QString& step);
    // nullptr when no animation runs.
    TIconAnimation* animation() const { return animation_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowMainWindow();

    TdtmMain& dataModule_;
    QPointer<QWidget> mainWindow_;
    QPointer<TIconAnimation> animation_;
    bool trayOn_ = false;
    bool animationOn_ = false;
};

} // namespace ts::gui
