#pragma once
// Splits a loop over many indexes among the cores: the calling thread and helper
// threads that stay for the object's life, so that a loop run many times over pays
// for starting the threads once. Small loops run on the calling thread alone.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ts {

class TParallelFor {
public:
    using TBody = std::function<void(std::size_t first, std::size_t last)>;

    // threads counts the calling thread.
    explicit TParallelFor(std::size_t threads);
    ~TParallelFor();
    TParallelFor(const TParallelFor&) = delete;
    TParallelFor& operator=(const TParallelFor&) = delete;

    // body(first, last) for slices that cover [0, count) once, on any of the threads;
    // returns when all are done. body must not throw.
    void Run(std::size_t count, const TBody& body);

private:
    static constexpr std::size_t kSlice = 64;

    void Help();
    void Work();

    const std::size_t threads_;
    std::vector<std::jthread> helpers_; // started on the first loop worth sharing
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    const TBody* body_ = nullptr;
    std::size_t count_ = 0;
    std::atomic<std::size_t> next_{0};
    std::size_t busy_ = 0;       // helpers still on the current loop
    std::size_t generation_ = 0; // loops started
    bool stopping_ = false;
};

} // namespace ts
