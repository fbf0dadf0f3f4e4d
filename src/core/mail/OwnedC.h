#pragma once
// Ownership of an object of a C library that has its own free function, so that it
// is freed however the code leaves.

#include <memory>

namespace ts {

template <typename T, void (*Free)(T*)>
struct TFreeWith {
    void operator()(T* p) const
    {
        if (p != nullptr)
            Free(p);
    }
};

template <typename T, void (*Free)(T*)>
using TOwnedC = std::unique_ptr<T, TFreeWith<T, Free>>;

} // namespace ts
