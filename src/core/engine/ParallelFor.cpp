/*
 * Run publishes a loop under the mutex and bumps the generation; helpers wake on that, and they
 * and the caller claim 64-index slices from the atomic counter until it passes count, then the
 * caller waits for busy_ to reach zero.
 */
#include "engine/ParallelFor.h"

#include <algorithm>

namespace ts {

TParallelFor::TParallelFor(std::size_t threads) : threads_(std::max<std::size_t>(threads, 1)) {}

TParallelFor::~TParallelFor()
{
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so a helper between its predicate check and its wait cannot miss the
        // wake.
        stopping_ = true;
    }
    wake_.notify_all();
    helpers_.clear(); // joins
}

void TParallelFor::Run(std::size_t count, const TBody& body)
{
    if (threads_ == 1 || count < 2 * kSlice) {
        body(0, count);
        return;
    }
    if (helpers_.empty())
        for (std::size_t t = 1; t < threads_; ++t)
            helpers_.emplace_back([this] { Help(); });
    {
        std::lock_guard lock(mutex_);
        body_ = &body;
        count_ = count;
        next_ = 0;
        // Counts helpers only: the calling thread does its share through Work before it waits.
        busy_ = helpers_.size();
        ++generation_;
    }
    wake_.notify_all();
    Work();
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return busy_ == 0; });
    body_ = nullptr;
}

void TParallelFor::Work()
{
    for (std::size_t first; (first = next_.fetch_add(kSlice)) < count_;)
        (*body_)(first, std::min(first + kSlice, count_));
}

void TParallelFor::Help()
{
    std::unique_lock lock(mutex_);
    std::size_t seen = 0;
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_)
            return;
        seen = generation_;
        lock.unlock();
        Work();
        lock.lock();
        if (--busy_ == 0)
            idle_.notify_one();
    }
}

} // namespace ts
