#include "media/MagickDecoder.h"

#include "media/PictureLimits.h"

#include <Magick++.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>

namespace ts::image {
namespace {

// 8 x 8 pictures: whether libheif can decode them is known only by trying.
constexpr char kHeicSample[] =
    "\x00\x00\x00\x1c\x66\x74\x79\x70\x68\x65\x69\x63\x00\x00\x00\x00\x6d\x69\x66\x31\x68\x65\x69\x63\x6d\x69\x61\x66"
    "\x00\x00\x01\xad\x6d\x65\x74\x61\x00\x00\x00\x00\x00\x00\x00\x21\x68\x64\x6c\x72\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x70\x69\x63\x74\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x0e\x70\x69\x74\x6d\x00\x00\x00"
    "\x00\x00\x02\x00\x00\x00\x10\x69\x64\x61\x74\x00\x00\x00\x00\x00\x08\x00\x08\x00\x00\x00\x38\x69\x6c\x6f\x63\x01"
    "\x00\x00\x00\x44\x40\x00\x02\x00\x01\x00\x00\x00\x00\x00\x00\x01\xd1\x00\x01\x00\x00\x00\x00\x00\x00\x00\x2c\x00"
    "\x02\x00\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x08\x00\x00\x00\x38\x69\x69\x6e\x66\x00"
    "\x00\x00\x00\x00\x02\x00\x00\x00\x15\x69\x6e\x66\x65\x02\x00\x00\x01\x00\x01\x00\x00\x68\x76\x63\x31\x00\x00\x00"
    "\x00\x15\x69\x6e\x66\x65\x02\x00\x00\x00\x00\x02\x00\x00\x67\x72\x69\x64\x00\x00\x00\x00\xd8\x69\x70\x72\x70\x00"
    "\x00\x00\xb6\x69\x70\x63\x6f\x00\x00\x00\x76\x68\x76\x63\x43\x01\x03\x70\x00\x00\x00\x00\x00\x00\x00\x00\x00\x1e"
    "\xf0\x00\xfc\xfd\xf8\xf8\x00\x00\x0f\x03\x20\x00\x01\x00\x18\x40\x01\x0c\x01\xff\xff\x03\x70\x00\x00\x03\x00\x90"
    "\x00\x00\x03\x00\x00\x03\x00\x1e\xba\x02\x40\x21\x00\x01\x00\x2a\x42\x01\x01\x03\x70\x00\x00\x03\x00\x90\x00\x00"
    "\x03\x00\x00\x03\x00\x1e\xa0\x20\x81\x05\x96\xea\xae\x9a\xe6\xe0\x40\x40\xc0\x80\x00\x00\x03\x00\x80\x00\x00\x03"
    "\x00\x84\x22\x00\x01\x00\x06\x44\x01\xc1\x73\xc1\x89\x00\x00\x00\x14\x69\x73\x70\x65\x00\x00\x00\x00\x00\x00\x00"
    "\x40\x00\x00\x00\x40\x00\x00\x00\x14\x69\x73\x70\x65\x00\x00\x00\x00\x00\x00\x00\x08\x00\x00\x00\x08\x00\x00\x00"
    "\x10\x70\x69\x78\x69\x00\x00\x00\x00\x03\x08\x08\x08\x00\x00\x00\x1a\x69\x70\x6d\x61\x00\x00\x00\x00\x00\x00\x00"
    "\x02\x00\x01\x02\x81\x02\x00\x02\x02\x03\x84\x00\x00\x00\x1a\x69\x72\x65\x66\x00\x00\x00\x00\x00\x00\x00\x0e\x64"
    "\x69\x6d\x67\x00\x02\x00\x01\x00\x01\x00\x00\x00\x34\x6d\x64\x61\x74\x00\x00\x00\x28\x28\x01\xaf\x04\x12\x12\xe5"
    "\x20\xf8\xee\x3e\xde\xad\x4b\xaf\x58\x8b\xbd\xbb\xa0\xae\x0e\x9b\xce\x81\x3e\xc5\x52\xeb\x12\x9b\x86\x4f\x7d\x88"
    "\x8e\xb8\xf6\x84\x40";

constexpr char kAvifSample[] =
    "\x00\x00\x00\x1c\x66\x74\x79\x70\x61\x76\x69\x66\x00\x00\x00\x00\x61\x76\x69\x66\x6d\x69\x66\x31\x6d\x69\x61\x66"
    "\x00\x00\x00\xea\x6d\x65\x74\x61\x00\x00\x00\x00\x00\x00\x00\x21\x68\x64\x6c\x72\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x70\x69\x63\x74\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x0e\x70\x69\x74\x6d\x00\x00\x00"
    "\x00\x00\x01\x00\x00\x00\x22\x69\x6c\x6f\x63\x00\x00\x00\x00\x44\x40\x00\x01\x00\x01\x00\x00\x00\x00\x01\x0e\x00"
    "\x01\x00\x00\x00\x00\x00\x00\x00\x1a\x00\x00\x00\x23\x69\x69\x6e\x66\x00\x00\x00\x00\x00\x01\x00\x00\x00\x15\x69"
    "\x6e\x66\x65\x02\x00\x00\x00\x00\x01\x00\x00\x61\x76\x30\x31\x00\x00\x00\x00\x6a\x69\x70\x72\x70\x00\x00\x00\x4b"
    "\x69\x70\x63\x6f\x00\x00\x00\x13\x63\x6f\x6c\x72\x6e\x63\x6c\x78\x00\x02\x00\x02\x00\x06\x80\x00\x00\x00\x0c\x61"
    "\x76\x31\x43\x81\x00\x0c\x00\x00\x00\x00\x14\x69\x73\x70\x65\x00\x00\x00\x00\x00\x00\x00\x08\x00\x00\x00\x08\x00"
    "\x00\x00\x10\x70\x69\x78\x69\x00\x00\x00\x00\x03\x08\x08\x08\x00\x00\x00\x17\x69\x70\x6d\x61\x00\x00\x00\x00\x00"
    "\x00\x00\x01\x00\x01\x04\x81\x82\x03\x84\x00\x00\x00\x22\x6d\x64\x61\x74\x12\x00\x0a\x08\x18\x08\xbf\x60\x81\x01"
    "\x03\x42\x32\x0c\x1e\x40\x3f\xff\xff\xc4\x00\x00\xb0\x0c\x5f\xc0";

void SilentMagickMessage(const MagickLib::ExceptionType, const char*, const char*) {}

void PrepareMagick()
{
    static std::once_flag prepared;
    std::call_once(prepared, [] {
        Magick::InitializeMagick(nullptr);
        MagickLib::SetMagickResourceLimit(MagickLib::PixelsResource, kMaxPicturePixels);
        MagickLib::SetWarningHandler(SilentMagickMessage);
        MagickLib::SetErrorHandler(SilentMagickMessage);
    });
    // Callers decode on their own threads, so GraphicsMagick gets no OpenMP team. The
    // limit sets OpenMP's thread count, which each thread keeps for itself.
    thread_local bool oneThread = false;
    if (!oneThread) {
        MagickLib::SetMagickResourceLimit(MagickLib::ThreadsResource, 1);
        oneThread = true;
    }
}

// libwmf prints its complaints to stderr, so only metafile headers reach it: the
// placeable key, or a memory/disk metafile header of nine words.
bool LooksLikeWmf(std::span<const char> bytes)
{
    if (bytes.size() < 18)
        return false;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (byte(0) == 0xD7 && byte(1) == 0xCD && byte(2) == 0xC6 && byte(3) == 0x9A)
        return true;
    return (byte(0) == 1 || byte(0) == 2) && byte(1) == 0 && byte(2) == 9 && byte(3) == 0;
}

// PostScript (plain, after a ^D, or inside the binary EPS header) and PDF: GraphicsMagick
// hands them to Ghostscript, which prints to our stdout and stderr, so they never reach
// GraphicsMagick, whatever the file is called.
bool LooksLikePageDescription(std::span<const char> bytes)
{
    const std::string_view start(bytes.data(), std::min<std::size_t>(bytes.size(), 5));
    return start.starts_with("%!") || start.starts_with("\x04%!") || start.starts_with("%PDF")
        || start.starts_with("\xC5\xD0\xD3\xC6");
}

// GraphicsMagick lets the first bytes of a blob override the coder it is told, and
// would run a drawing script or Ghostscript on a ".pcx" file that holds one. Only
// these picture formats, none of which needs a helper program, may win that way.
bool MagickMayRead(std::span<const char> bytes, std::string_view coder)
{
    if (LooksLikePageDescription(bytes))
        return false;
    if (coder == "WMF" && !LooksLikeWmf(bytes))
        return false;
    const std::size_t length = std::min<std::size_t>(bytes.size(), 2 * MaxTextExtent);
    const char* detected = MagickLib::GetImageMagick(reinterpret_cast<const unsigned char*>(bytes.data()), length);
    if (detected == nullptr || coder == detected)
        return true;
    // Once the HEIC coder is registered, AVIF bytes show as "HEIC".
    static constexpr std::string_view kPictures[] = {"AVIF", "BMP", "GIF", "HEIC", "JPEG", "PCD",
                                                     "PCX",  "PNG", "PNM", "SGI",  "TIFF"};
    return std::find(std::begin(kPictures), std::end(kPictures), std::string_view(detected)) != std::end(kPictures);
}

} // namespace

std::optional<QImage> DecodeWithMagick(std::span<const char> bytes, const char* coder)
{
    PrepareMagick();
    if (!MagickMayRead(bytes, coder))
        return std::nullopt;
    try {
        const Magick::Blob blob(bytes.data(), bytes.size());
        Magick::Image probe;
        probe.magick(coder);
        probe.subRange(1);
        probe.ping(blob);
        if (TooLarge(probe.columns(), probe.rows()))
            return std::nullopt;

        Magick::Image picture;
        picture.magick(coder);
        picture.subRange(1);
        picture.read(blob);
        // The pixels are handed over as RGB, which CMYK (a TIFF for print) is not.
        if (picture.colorSpace() == Magick::CMYKColorspace)
            picture.colorSpace(Magick::RGBColorspace);
        const unsigned width = picture.columns();
        const unsigned height = picture.rows();
        if (TooLarge(width, height))
            return std::nullopt;
        QImage image(static_cast<int>(width), static_cast<int>(height),
                     picture.matte() ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
        if (image.isNull())
            return std::nullopt;
        // Four bytes per pixel: Qt's rows have no padding here.
        picture.write(0, 0, width, height, "RGBA", Magick::CharPixel, image.bits());
        return image;
    } catch (...) {
        // Warnings too: GraphicsMagick reports a damaged file as a warning.
        return std::nullopt;
    }
}

bool MagickReads(const char* coder)
{
    PrepareMagick();
    try {
        if (!Magick::CoderInfo(coder).isReadable())
            return false;
    } catch (...) {
        return false;
    }
    const std::string_view name(coder);
    if (name == "HEIC")
        return DecodeWithMagick({kHeicSample, sizeof kHeicSample - 1}, coder).has_value();
    if (name == "AVIF")
        return DecodeWithMagick({kAvifSample, sizeof kAvifSample - 1}, coder).has_value();
    return true;
}

} // namespace ts::image
