#pragma once
// The size limit that the picture loader and its decoders share.

#include <cstdint>

namespace ts {

// Pictures that declare more pixels than this are refused before decoding.
inline constexpr std::int64_t kMaxPicturePixels = 100'000'000;

namespace image {

// Divides instead of multiplying: a damaged header may declare sides of billions.
inline bool TooLarge(std::int64_t width, std::int64_t height)
{
    return width <= 0 || height <= 0 || width > kMaxPicturePixels / height;
}

} // namespace image
} // namespace ts
