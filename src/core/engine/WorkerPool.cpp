/*
 * Workers claim job indices from a shared atomic counter in runs until every index is claimed or
 * cancel_ is set. A second counter tallies finished jobs, and the worker that brings it to count
 * wakes the caller. The calling thread waits in 40 ms slices and calls onWait between them. If
 * onWait throws, cancel_ stops further claims, the jthreads are joined, and the exception
 * propagates.
 */
#include "engine/WorkerPool.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ts {

std::size_t TWorkerPool::DefaultThreadCount()
{
    return std::max<std::size_t>(2, std::thread::hardware_concurrency());
}

void TWorkerPool::Run(std::size_t count, const std::function<void(std::size_t, std::size_t)>& job,
                      const std::function<void(std::size_t)>& onWait)
{
    failed_.assign(count, 0);
    cancel_ = false;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::mutex mutex;
    std::condition_variable finished;

    // Never more threads than jobs, but at least one: with count 0 it claims nothing and the wait
    // loop never runs.
    const std::size_t threadCount = std::min(threads_, std::max<std::size_t>(count, 1));
    // Jobs are claimed in runs, so that workers on many small files do not meet on the
    // counters per file; runs stay short enough to share the last jobs out evenly.
    const std::size_t run = std::clamp<std::size_t>(count / (threadCount * 32), 1, 64);
    const auto work = [&](std::size_t worker) {
        for (std::size_t first; !cancel_ && (first = next.fetch_add(run)) < count;) {
            const std::size_t last = std::min(first + run, count);
            for (std::size_t index = first; index < last && !cancel_; ++index) {
                try {
                    job(index, worker);
                } catch (...) {
                    failed_[index] = 1;
                }
            }
            // fetch_add returns the old value, so only the run that completes the total notifies.
            // Taking the lock first keeps the wake-up from falling between the caller's check and
            // its wait.
            if (done.fetch_add(last - first) + (last - first) == count) {
                std::lock_guard lock(mutex);
                finished.notify_all();
            }
        }
    };

    std::vector<std::jthread> workers;
    for (std::size_t worker = 0; worker < threadCount; ++worker)
        workers.emplace_back(work, worker);

    try {
        std::unique_lock lock(mutex);
        while (done < count) {
            finished.wait_for(lock, std::chrono::milliseconds(40), [&] { return done >= count; });
            lock.unlock();
            onWait(done);
            lock.lock();
        }
    } catch (...) {
        cancel_ = true;
        // A job already running finishes before its thread is joined, because cancel_ is only
        // checked between jobs.
        workers.clear(); // joins
        throw;
    }
}

} // namespace ts
