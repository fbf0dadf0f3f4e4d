/*
 * Drives the icon frames from a QTimer: Start shows one frame at once and then one per tick.
 * Suspend only acts on a running timer, and Stop clears the suspended flag, so Resume cannot
 * restart a stopped animation. frame_ is never reset, so a later Start goes on from where the last
 * run left off.
 */
#include "app/IconAnimation.h"

#include <QSystemTrayIcon>
#include <QWidget>

namespace ts::gui {

namespace {
constexpr int kFrameMs = 100;
}

TIconAnimation::TIconAnimation(const QList<QIcon>& frames, QWidget* window, QSystemTrayIcon* tray,
                               QObject* parent)
    : QObject(parent)
    , frames_(frames)
    , window_(window)
    , tray_(tray)
{
    timer_.setInterval(kFrameMs);
    connect(&timer_, &QTimer::timeout, this, &TIconAnimation::ShowNextFrame);
}

void TIconAnimation::Start()
{
    suspended_ = false;
    ShowNextFrame();
    timer_.start();
}

void TIconAnimation::Suspend()
{
    if (!timer_.isActive())
        return;
    suspended_ = true;
    timer_.stop();
}

void TIconAnimation::Resume()
{
    if (!suspended_)
        return;
    suspended_ = false;
    timer_.start();
}

bool TIconAnimation::Suspended() const
{
    return suspended_;
}

void TIconAnimation::Stop()
{
    suspended_ = false;
    timer_.stop();
}

void TIconAnimation::ShowNextFrame()
{
    if (frames_.isEmpty())
        return;
    const QIcon& icon = frames_.at(frame_);
    if (window_)
        window_->setWindowIcon(icon);
    if (tray_)
        tray_->setIcon(icon);
    // Wraps the index: with 8 frames, frame 7 is followed by frame 0.
    frame_ = (frame_ + 1) % frames_.size();
}

} // namespace ts::gui
