#pragma once
// Work done on worker threads whose results the calling thread takes in order, as
// if it had done each itself: the calling thread makes the jobs, the workers do
// them at most a small window ahead of the one taken, and take() sees every result
// in index order. A job's exception comes out where its result would have been
// taken; an exception of take() (a stop) stops the workers and waits for them
// before it passes on. Only the window's jobs and results are held at once.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ts {

template <typename TJob, typename TResult>
void RunInOrder(std::size_t count, std::size_t threads, const std::function<TJob(std::size_t)>& make,
                const std::function<TResult(TJob&)>& work, const std::function<void(TResult&)>& take)
{
    if (threads <= 1 || count <= 1) {
        for (std::size_t k = 0; k < count; ++k) {
            TJob job = make(k);
            TResult result = work(job);
            take(result);
        }
        return;
    }

    struct TSlot {
        std::optional<TJob> Job;
        std::optional<TResult> Result;
        std::exception_ptr Error;
        bool Done = false;
    };
    // A few jobs per worker, so that one slow job does not leave the others idle.
    const std::size_t window = threads * 4;
    std::vector<TSlot> slots(window);
    std::mutex mutex;
    std::condition_variable queued;   // a job was made, or the workers are to end
    std::condition_variable finished; // a job was done
    std::size_t made = 0;
    std::size_t started = 0;
    bool ending = false;

    const auto worker = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            queued.wait(lock, [&] { return ending || started < made; });
            if (ending)
                return;
            TSlot& slot = slots[started++ % window];
            lock.unlock();
            try {
                slot.Result.emplace(work(*slot.Job));
            } catch (...) {
                slot.Error = std::current_exception();
            }
            lock.lock();
            slot.Done = true;
            finished.notify_one();
        }
    };

    std::vector<std::jthread> workers;
    // Ends and joins the workers however the loop below is left.
    struct TEnd {
        std::mutex& Mutex;
        bool& Ending;
        std::condition_variable& Queued;
        std::vector<std::jthread>& Workers;
        ~TEnd()
        {
            {
                std::lock_guard lock(Mutex);
                Ending = true;
            }
            Queued.notify_all();
            Workers.clear();
        }
    } end{mutex, ending, queued, workers};
    for (std::size_t t = 0; t < threads; ++t)
        workers.emplace_back(worker);

    for (std::size_t k = 0; k < count; ++k) {
        // Slots of taken results are free again; the workers never touch an unmade one.
        for (; made < count && made < k + window; ) {
            TSlot& slot = slots[made % window];
            slot.Job.emplace(make(made));
            std::lock_guard lock(mutex);
            ++made;
            queued.notify_one();
        }
        TSlot& slot = slots[k % window];
        {
            std::unique_lock lock(mutex);
            finished.wait(lock, [&] { return slot.Done; });
        }
        if (slot.Error)
            std::rethrow_exception(slot.Error);
        take(*slot.Result);
        slot = TSlot{};
    }
}

} // namespace ts
