#pragma once
// Decodes JPEG with libjpeg-turbo. Safe to call from several threads at once.

#include <QImage>

#include <span>

namespace ts::image {

// Whether the bytes start as JPEG data does.
bool IsJpegData(std::span<const char> bytes);

// The whole picture in RGB (CMYK and YCCK converted), or at one eighth when fit is
// off. False for a damaged picture or one beyond the pixel limit.
bool DecodeJpeg(std::span<const char> bytes, bool fit, QImage& picture);

} // namespace ts::image
