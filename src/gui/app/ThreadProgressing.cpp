/*
 * Moves a progress bar forward on a timer that runs from construction, wrapping to the minimum.
 * The timer stops for good once the bar is destroyed.
 */
#include "app/ThreadProgressing.h"

#include <QProgressBar>

namespace ts::gui {

namespace {
constexpr int kStepMs = 173;
constexpr int kStepsPerRun = 35;
}

TThreadProgressing::TThreadProgressing(QProgressBar* bar, QObject* parent)
    : QObject(parent)
    , bar_(bar)
{
    timer_.setInterval(kStepMs);
    connect(&timer_, &QTimer::timeout, this, &TThreadProgressing::Step);
    timer_.start();
}

void TThreadProgressing::Stop()
{
    timer_.stop();
}

void TThreadProgressing::Resume()
{
    timer_.start();
}

void TThreadProgressing::Step()
{
    if (!bar_) {
        timer_.stop();
        return;
    }
    // With a range of 0 to 1000 the step is 28: the bar goes 0, 28, ..., 980, then 1008 passes the
    // maximum and it restarts at 0, which is 36 ticks or about 6.2 s a run. A range under 35 gives
    // a step of 0.
    const int step = (bar_->maximum() - bar_->minimum()) / kStepsPerRun;
    const int next = bar_->value() + step;
    bar_->setValue(next < bar_->maximum() ? next : bar_->minimum());
}

} // namespace ts::gui
