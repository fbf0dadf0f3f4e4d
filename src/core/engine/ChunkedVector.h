#pragma once
// A vector that grows by fixed chunks: appending never moves the elements already
// there, so a list of hundreds of thousands of records grows without the copy
// and the doubled capacity of a reallocation.

#include <cstddef>
#include <memory>
#include <vector>

namespace ts {

template <typename T, std::size_t ChunkSize = 4096>
class TChunkedVector {
public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    T& operator[](std::size_t index) { return chunks_[index / ChunkSize][index % ChunkSize]; }
    const T& operator[](std::size_t index) const { return chunks_[index / ChunkSize][index % ChunkSize]; }

    void push_back(T value)
    {
        if (size_ % ChunkSize == 0) {
            chunks_.emplace_back();
            chunks_.back().reserve(ChunkSize);
        }
        chunks_.back().push_back(std::move(value));
        ++size_;
    }

    void clear()
    {
        chunks_.clear();
        chunks_.shrink_to_fit();
        size_ = 0;
    }

    template <typename Function>
    void for_each(Function function)
    {
        for (std::vector<T>& chunk : chunks_)
            for (T& element : chunk)
                function(element);
    }
    template <typename Function>
    void for_each(Function function) const
    {
        for (const std::vector<T>& chunk : chunks_)
            for (const T& element : chunk)
                function(element);
    }

private:
    std::vector<std::vector<T>> chunks_;
    std::size_t size_ = 0;
};

} // namespace ts
