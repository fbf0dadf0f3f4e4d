#pragma once
// Runs numbered jobs on worker threads while the calling thread keeps ticking the
// progress display. A stop raised by the tick cancels and joins the workers before
// it goes on; an exception inside a job never leaves its thread, it marks the job failed.

#include <atomic>
#include <cstddef>
#include <functional>
#include <vector>

namespace ts {

class TWorkerPool {
public:
    // At least two workers: reading one file while hashing another pays even on one disk.
    static std::size_t DefaultThreadCount();

    explicit TWorkerPool(std::size_t threads = DefaultThreadCount()) : threads_(threads) {}

    std::size_t Threads() const { return threads_; }
    const std::atomic<bool>& Cancelled() const { return cancel_; }

    // job(index, worker) for every index below count; worker is 0..Threads()-1, so jobs
    // can keep per-worker buffers. onWait(done) runs on the calling thread about every
    // 40 ms and may throw.
    void Run(std::size_t count, const std::function<void(std::size_t, std::size_t)>& job,
             const std::function<void(std::size_t)>& onWait);

    // Whether the job of that index threw during the last Run.
    bool Failed(std::size_t index) const { return failed_[index] != 0; }

private:
    std::size_t threads_;
    std::atomic<bool> cancel_{false};
    std::vector<char> failed_;
};

} // namespace ts
