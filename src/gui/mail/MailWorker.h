#pragma once
// What the three mail workers share: a thread at the lowest priority that frees
// itself when it ends, a pause flag the window writes, CheckStop between steps, and
// the signals through which a worker reports; it knows nothing of the window.

#include "engine/Progress.h"

#include <QThread>

#include <atomic>
#include <exception>
#include <functional>

namespace ts::gui {

// The messages of reported: the search and the action end with 1295, the folder
// loader with 1296 when the store cannot be reached.
inline constexpr int kMailWorkMessage = 1295;
inline constexpr int kMailFolderMessage = 1296;

class TMailWorker : public QThread {
    Q_OBJECT
public:
    // The worker's callbacks run on the thread of its parent.
    explicit TMailWorker(QObject* parent = nullptr);
    // Starts at the lowest priority; the thread deletes itself when it ends.
    void Launch();
    void SetPaused(bool paused) { paused_ = paused; }
    bool Paused() const { return paused_; }
    // Throws EMyStop once the window asked to stop; waits in 100 ms steps while paused.
    void CheckStop() const;

Q_SIGNALS:
    // The work failed for a reason the user should read (not a stop); the window words it.
    void failed(std::exception_ptr failure);
    // The work ended: a message above and its parameter, which each worker describes.
    void reported(int message, int parameter);

protected:
    // Emits failed for anything but a stop; true when the work was stopped or failed.
    bool Failed(std::exception_ptr failure);
    // Runs call on the parent's thread, queued after what the worker reported before.
    void OnParentThread(std::function<void()> call) const;

private:
    QObject* const parent_;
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
