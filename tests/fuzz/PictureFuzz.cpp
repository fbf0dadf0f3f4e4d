// The picture loader. The first byte picks the extension, and so the decoder, and
// whether the picture is fitted; the rest is the file.

#include "media/PictureLoader.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

namespace {

// One extension per decoder path; the loader ignores those no installed library reads.
constexpr std::string_view kExtensions[] = {
    "x.JPG", "x.PNG", "x.GIF", "x.BMP", "x.ICO", "x.TGA", "x.PBM", "x.PGM", "x.PPM", "x.WEBP", "x.TIF",
    "x.PCX", "x.SGI", "x.RLA", "x.CUT", "x.FAX", "x.PCD", "x.WMF", "x.AVIF", "x.HEIC", "x.EPS", "x.RLE",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view name = kExtensions[(data[0] & 0x7F) % std::size(kExtensions)];
    const bool fit = (data[0] & 0x80) != 0;
    const ts::TMemoryFile file{name, std::span<const char>(reinterpret_cast<const char*>(data) + 1, size - 1)};
    ts::MakePictureBitmap(file, 32, 24, fit);
    return 0;
}
