#pragma once
// Decodes with GraphicsMagick what Qt cannot read. Safe to call from several threads
// at once.

#include <QImage>

#include <optional>
#include <span>

namespace ts::image {

// The first picture in the bytes, read with the named coder. Nothing for a damaged
// picture, one beyond the pixel limit, or bytes another kind of coder would claim.
std::optional<QImage> DecodeWithMagick(std::span<const char> bytes, const char* coder);

// Whether the installed GraphicsMagick (and what it hands pictures to) reads the coder.
bool MagickReads(const char* coder);

} // namespace ts::image
