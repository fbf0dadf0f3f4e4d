#pragma once
// Cycles the animation frames through the window icon (and the tray icon) every
// 100 ms while a file search runs. Timer-driven on the main thread: the search pumps
// events in its progress tick, so the frames keep coming without a thread.

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QSystemTrayIcon;
class QWidget;

namespace ts::gui {

class TIconAnimation : public QObject {
    Q_OBJECT
public:
    // tray may be nullptr: the window icon alone is animated.
    TIconAnimation(const QList<QIcon>& frames, QWidget* window, QSystemTrayIcon* tray,
                   QObject* parent = nullptr);

    void Start();
    // Freezes at the current frame (a paused search); Resume goes on from there.
    void Suspend();
    void Resume();
    bool Suspended() const;
    void Stop();
    // The index of the next frame to show.
    int Frame() const { return frame_; }

private:
    void ShowNextFrame();

    QList<QIcon> frames_;
    QPointer<QWidget> window_;
    QPointer<QSystemTrayIcon> tray_;
    QTimer timer_;
    int frame_ = 0;
    bool suspended_ = false;
};

} // namespace ts::gui
