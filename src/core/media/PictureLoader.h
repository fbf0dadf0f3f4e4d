#pragma once
// Decodes pictures into a fixed-size RGB canvas: JPEG with libjpeg-turbo, TIFF with
// GraphicsMagick, the rest with Qt's image readers, and what Qt cannot read with
// GraphicsMagick.
// Safe to call from several threads at once; needs no Qt application object.

#include "engine/MediaReaders.h"
#include "media/PictureLimits.h"

#include <optional>
#include <string>
#include <vector>

namespace ts {

// Upper-cased extensions with their dot, sorted: those some installed decoder reads.
const std::vector<std::string>& ImageExtensionList();

// A width x height canvas with the picture drawn from its top-left corner: stretched
// over the whole canvas when fit is off (JPEG then decoded at one eighth), scaled
// down keeping its proportions when fit is on (never enlarged). The rest of the
// canvas and transparent areas are white. Nothing for an unlisted extension, a
// damaged or oversized picture.
std::optional<TPictureCanvas> MakePictureBitmap(const std::string& path, int width, int height, bool fit);
std::optional<TPictureCanvas> MakePictureBitmap(const TMemoryFile& file, int width, int height, bool fit);

} // namespace ts
