#pragma once
// What the three mail workers share: a thread at the lowest priority that frees
// itself when it ends, a pause flag the window writes, and CheckStop between steps.

#include "engine/Progress.h"

#include <QThread>

#include <atomic>
#include <exception>

namespace ts::gui {

class TMailWorker : public QThread {
    Q_OBJECT
public:
    explicit TMailWorker(QObject* parent = nullptr);
    // Starts at the lowest priority; the thread deletes itself when it ends.
    void Launch();
    void SetPaused(bool paused) { paused_ = paused; }
    bool Paused() const { return paused_; }
    // Throws EMyStop once the window asked to stop; waits in 100 ms steps while paused.
    void CheckStop() const;

Q_SIGNALS:
    // The work failed for a reason the user should read (not a stop).
    void failed(const QString& reason);

protected:
    // Emits failed for anything but a stop; true when the work was stopped or failed.
    bool Failed(std::exception_ptr failure);

private:
    std::atomic<bool> paused_{false};
};

// The store's progress calls, on the worker's thread: each one may pause or stop.
class TMailWorkerProgress final : public TProgress {
public:
    explicit TMailWorkerProgress(const TMailWorker& worker) : worker_(worker) {}
    void Tick(const std::string&) override { worker_.CheckStop(); }

private:
    const TMailWorker& worker_;
};

} // namespace ts::gui
