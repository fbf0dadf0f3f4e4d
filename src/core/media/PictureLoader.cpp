#include "media/PictureLoader.h"

#include "engine/FileReading.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <Magick++.h>

// jpeglib.h needs FILE declared first.
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <unistd.h>

namespace ts {
namespace {

// Whole files are read into memory; a picture file beyond this is no photo.
constexpr std::int64_t kMaxFileBytes = std::int64_t{1} << 30;

struct TFormat {
    const char* Extension;
    bool Jpeg;               // libjpeg-turbo, when the bytes are JPEG
    const char* QtFormat;    // Qt's reader, tried first
    const char* MagickCoder; // GraphicsMagick's, always named: it would otherwise guess
                             // by content or take ".RGB" for raw samples
};

// The 39 usual picture extensions and WebP, GIF, HEIC, AVIF, minus those no installed
// library reads: EMF, PSD, PDD, SCR, RPF, CEL, PIC, PSP (and EPS without Ghostscript).
constexpr TFormat kFormats[] = {
    {".AVIF", false, nullptr, "AVIF"},
    {".BMP", false, "bmp", "BMP"},
    {".BW", false, nullptr, "SGI"},
    {".CUT", false, nullptr, "CUT"},
    {".DIB", false, "bmp", "BMP"},
    {".EPS", false, nullptr, "EPS"},
    {".FAX", false, nullptr, "FAX"},
    {".GIF", false, "gif", "GIF"},
    {".HEIC", false, nullptr, "HEIC"},
    {".ICB", false, "tga", "TGA"},
    {".ICO", false, "ico", "ICO"},
    {".JFIF", true, nullptr, nullptr},
    {".JPE", true, nullptr, nullptr},
    {".JPEG", true, nullptr, nullptr},
    {".JPG", true, nullptr, nullptr},
    {".PBM", false, "pbm", "PBM"},
    {".PCC", false, nullptr, "PCX"},
    {".PCD", false, nullptr, "PCD"},
    {".PCX", false, nullptr, "PCX"},
    {".PGM", false, "pgm", "PGM"},
    {".PNG", false, "png", "PNG"},
    {".PPM", false, "ppm", "PPM"},
    {".RGB", false, nullptr, "SGI"},
    {".RGBA", false, nullptr, "SGI"},
    {".RLA", false, nullptr, "RLA"},
    {".RLE", false, "bmp", "BMP"},
    {".SGI", false, nullptr, "SGI"},
    {".TGA", false, "tga", "TGA"},
    {".TIF", false, "tiff", "TIFF"},
    {".TIFF", false, "tiff", "TIFF"},
    {".VDA", false, "tga", "TGA"},
    {".VST", false, "tga", "TGA"},
    {".WEBP", false, "webp", "WEBP"},
    {".WIN", false, "bmp", "BMP"},
    {".WMF", false, nullptr, "WMF"},
};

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

bool TooLarge(std::int64_t width, std::int64_t height)
{
    return width <= 0 || height <= 0 || width * height > kMaxPicturePixels;
}

std::string UpperExtension(std::string_view name)
{
    const std::size_t slash = name.rfind('/');
    const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const std::size_t dot = base.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    std::string extension(base.substr(dot));
    for (char& c : extension)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension;
}

const TFormat* FindFormat(std::string_view extension)
{
    for (const TFormat& format : kFormats)
        if (extension == format.Extension)
            return &format;
    return nullptr;
}

// Only listed extensions are decoded: EPS without Ghostscript would start a shell in vain.
const TFormat* FindListedFormat(std::string_view name)
{
    const std::string extension = UpperExtension(name);
    const std::vector<std::string>& listed = ImageExtensionList();
    if (!std::binary_search(listed.begin(), listed.end(), extension))
        return nullptr;
    return FindFormat(extension);
}

// ---- Qt

// Qt's image plugins warn about every file they cannot read (the TGA plugin even
// while only probing); those messages are dropped on threads that are decoding.
thread_local bool decodingWithQt = false;
std::atomic<QtMessageHandler> previousMessageHandler = nullptr;

void QuietWhileDecoding(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (decodingWithQt && type != QtFatalMsg)
        return;
    if (const QtMessageHandler previous = previousMessageHandler.load())
        previous(type, context, message);
}

class TDecodingWithQt {
public:
    TDecodingWithQt() { decodingWithQt = true; }
    ~TDecodingWithQt() { decodingWithQt = false; }
    TDecodingWithQt(const TDecodingWithQt&) = delete;
    TDecodingWithQt& operator=(const TDecodingWithQt&) = delete;
};

void PrepareQt()
{
    static std::once_flag prepared;
    std::call_once(prepared, [] {
        previousMessageHandler = qInstallMessageHandler(QuietWhileDecoding);
        // Qt's default of 128 MB refuses ordinary large photos; ours is the pixel limit
        // at 8 bytes per pixel (16-bit RGBA).
        const int limit = static_cast<int>(kMaxPicturePixels * 8 / (1024 * 1024)) + 1;
        if (QImageReader::allocationLimit() != 0 && QImageReader::allocationLimit() < limit)
            QImageReader::setAllocationLimit(limit);
    });
}

// A null format lets the content decide.
std::optional<QImage> DecodeWithQt(std::span<const char> bytes, const char* format)
{
    PrepareQt();
    const TDecodingWithQt quiet;
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer, format != nullptr ? QByteArray(format) : QByteArray());
    reader.setDecideFormatFromContent(format == nullptr);
    // The JPEG path ignores orientation too, so copies in any format look alike.
    reader.setAutoTransform(false);
    if (!reader.canRead())
        return std::nullopt;
    const QSize declared = reader.size();
    if (declared.isValid() && TooLarge(declared.width(), declared.height()))
        return std::nullopt;
    QImage image;
    if (!reader.read(&image) || image.isNull() || TooLarge(image.width(), image.height()))
        return std::nullopt;
    return image;
}

// ---- GraphicsMagick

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

// GraphicsMagick lets the first bytes of a blob override the coder it is told, and
// would run a drawing script or Ghostscript on a ".pcx" file that holds one. Only
// these picture formats may win that way.
bool MagickMayRead(std::span<const char> bytes, std::string_view coder)
{
    if (coder == "WMF" && !LooksLikeWmf(bytes))
        return false;
    const std::size_t length = std::min<std::size_t>(bytes.size(), 2 * MaxTextExtent);
    const char* detected = MagickLib::GetImageMagick(reinterpret_cast<const unsigned char*>(bytes.data()), length);
    if (detected == nullptr || coder == detected)
        return true;
    if (coder == "EPS" && std::string_view(detected) == "EPT") // EPS with a TIFF preview
        return true;
    static constexpr std::string_view kPictures[] = {"BMP", "GIF", "JPEG", "PCD", "PCX", "PNG", "PNM", "SGI", "TIFF"};
    return std::find(std::begin(kPictures), std::end(kPictures), std::string_view(detected)) != std::end(kPictures);
}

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

bool ProgramOnPath(std::string_view program)
{
    const char* path = std::getenv("PATH");
    if (path == nullptr)
        return false;
    std::string_view folders(path);
    while (!folders.empty()) {
        const std::size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        const std::string candidate = std::string(folder.empty() ? "." : folder) + "/" + std::string(program);
        if (::access(candidate.c_str(), X_OK) == 0)
            return true;
        if (colon == std::string_view::npos)
            break;
        folders.remove_prefix(colon + 1);
    }
    return false;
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
    if (name == "EPS")
        return ProgramOnPath("gs"); // GraphicsMagick hands PostScript to Ghostscript
    if (name == "HEIC")
        return DecodeWithMagick({kHeicSample, sizeof kHeicSample - 1}, coder).has_value();
    if (name == "AVIF")
        return DecodeWithMagick({kAvifSample, sizeof kAvifSample - 1}, coder).has_value();
    return true;
}

// ---- libjpeg-turbo

struct TJpegErrors {
    jpeg_error_mgr Manager; // first, so that the library's pointer to it leads here
    std::jmp_buf Escape;
    bool Damaged;
};

[[noreturn]] void JpegFail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<TJpegErrors*>(info->err)->Escape, 1);
}

// Warnings that leave every pixel decoded: odd metadata, junk just before the end marker.
bool HarmlessJpegWarning(const jpeg_error_mgr& manager)
{
    switch (manager.msg_code) {
    case JWRN_ADOBE_XFORM:
    case JWRN_JFIF_MAJOR:
    case JWRN_BOGUS_ICC:
        return true;
    case JWRN_EXTRANEOUS_DATA:
        return manager.msg_parm.i[1] == JPEG_EOI;
    default:
        return false;
    }
}

// Replaces the printing default: a truncated or corrupt file only warns.
void JpegMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    auto* errors = reinterpret_cast<TJpegErrors*>(info->err);
    ++errors->Manager.num_warnings;
    if (!HarmlessJpegWarning(errors->Manager))
        errors->Damaged = true;
}

// CMYK rows (four bytes a pixel) become RGBX in place. Adobe writes the inks inverted.
void CmykToRgbx(std::uint8_t* row, unsigned width, bool inverted)
{
    for (unsigned x = 0; x < width; ++x, row += 4) {
        unsigned c = row[0], m = row[1], y = row[2], k = row[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        row[0] = static_cast<std::uint8_t>((c * k + 127) / 255);
        row[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
        row[2] = static_cast<std::uint8_t>((y * k + 127) / 255);
        row[3] = 255;
    }
}

// Only trivially destructible locals here: an error leaves through longjmp.
bool DecodeJpegInto(std::span<const char> bytes, bool fit, QImage& picture)
{
    jpeg_decompress_struct info;
    TJpegErrors errors;
    info.err = jpeg_std_error(&errors.Manager);
    errors.Manager.error_exit = JpegFail;
    errors.Manager.emit_message = JpegMessage;
    errors.Damaged = false;
    if (setjmp(errors.Escape) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (TooLarge(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // libjpeg-turbo converts CMYK and YCCK to nothing but CMYK.
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
        info.out_color_space = JCS_CMYK;
    else
        info.out_color_space = JCS_RGB;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    info.do_block_smoothing = FALSE;
    info.scale_num = 1;
    info.scale_denom = fit ? 1 : 8;
    jpeg_start_decompress(&info);
    picture = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                     info.out_color_space == JCS_CMYK ? QImage::Format_RGBX8888 : QImage::Format_RGB888);
    if (picture.isNull()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = picture.scanLine(static_cast<int>(info.output_scanline));
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            break;
        if (info.out_color_space == JCS_CMYK)
            CmykToRgbx(row, info.output_width, info.saw_Adobe_marker);
    }
    const bool complete = info.output_scanline == info.output_height;
    if (complete)
        jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return complete && !errors.Damaged;
}

bool IsJpegData(std::span<const char> bytes)
{
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

// ---- PNG

std::uint32_t BigEndian32(std::span<const char> bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Qt leaves libpng's default error handler in place, which prints to stderr: a PNG
// cut short or with a damaged chunk is refused before it gets there. Other bytes pass.
bool PngIntact(std::span<const char> bytes)
{
    static constexpr char kSignature[] = "\x89PNG\r\n\x1A\n";
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0)
        return true;
    std::size_t at = 8;
    while (bytes.size() - at >= 12) {
        const std::uint32_t length = BigEndian32(bytes, at);
        if (length > bytes.size() - at - 12)
            return false;
        const auto* typeAndData = reinterpret_cast<const Bytef*>(bytes.data() + at + 4);
        if (crc32(0, typeAndData, length + 4) != BigEndian32(bytes, at + 8 + length))
            return false;
        if (std::memcmp(typeAndData, "IEND", 4) == 0)
            return true;
        at += 12 + std::size_t{length};
    }
    return false;
}

// ---- the canvas

std::optional<QImage> Decode(const TFormat& format, std::span<const char> bytes, bool fit)
{
    if (!PngIntact(bytes))
        return std::nullopt;
    if (format.Jpeg && IsJpegData(bytes)) {
        QImage picture;
        if (!DecodeJpegInto(bytes, fit, picture))
            return std::nullopt;
        return picture;
    }
    if (format.QtFormat != nullptr)
        if (auto picture = DecodeWithQt(bytes, format.QtFormat))
            return picture;
    if (format.MagickCoder != nullptr)
        if (auto picture = DecodeWithMagick(bytes, format.MagickCoder))
            return picture;
    // A file with the wrong extension, such as a PNG saved as ".jpg".
    return DecodeWithQt(bytes, nullptr);
}

std::optional<TPictureCanvas> Draw(const QImage& picture, int width, int height, bool fit)
{
    TPictureCanvas canvas;
    canvas.Width = width;
    canvas.Height = height;
    canvas.Rgb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 255);
    canvas.PictureWidth = picture.width();
    canvas.PictureHeight = picture.height();

    int drawWidth = width;
    int drawHeight = height;
    if (fit) {
        if (picture.width() <= width && picture.height() <= height) {
            drawWidth = picture.width();
            drawHeight = picture.height();
        } else {
            const double rw = static_cast<double>(picture.width()) / width;
            const double rh = static_cast<double>(picture.height()) / height;
            const double r = rw > rh ? rw : rh;
            drawWidth = static_cast<int>(picture.width() / r);
            drawHeight = static_cast<int>(picture.height() / r);
        }
    }
    if (drawWidth <= 0 || drawHeight <= 0)
        return canvas;

    QImage scaled = picture.scaled(drawWidth, drawHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const bool alpha = scaled.hasAlphaChannel();
    scaled.convertTo(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB888);
    if (scaled.isNull() || scaled.width() != drawWidth || scaled.height() != drawHeight)
        return std::nullopt;
    for (int y = 0; y < drawHeight; ++y) {
        std::uint8_t* out = canvas.Rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3;
        if (!alpha) {
            std::memcpy(out, scaled.constScanLine(y), static_cast<std::size_t>(drawWidth) * 3);
            continue;
        }
        // Over white: the premultiplied colour plus the white that shows through.
        const auto* line = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
        for (int x = 0; x < drawWidth; ++x, out += 3) {
            const int clear = 255 - qAlpha(line[x]);
            out[0] = static_cast<std::uint8_t>(qRed(line[x]) + clear);
            out[1] = static_cast<std::uint8_t>(qGreen(line[x]) + clear);
            out[2] = static_cast<std::uint8_t>(qBlue(line[x]) + clear);
        }
    }
    return canvas;
}

// Checked before any reading: the canvas can be made and the extension is listed.
const TFormat* Accepted(std::string_view name, int width, int height)
{
    if (TooLarge(width, height))
        return nullptr;
    return FindListedFormat(name);
}

std::optional<TPictureCanvas> Render(const TFormat& format, std::span<const char> bytes, int width, int height,
                                     bool fit)
{
    const std::optional<QImage> picture = Decode(format, bytes, fit);
    if (!picture)
        return std::nullopt;
    return Draw(*picture, width, height, fit);
}

struct TFileBytes {
    std::unique_ptr<char[]> Data;
    std::size_t Size = 0;
};

std::optional<TFileBytes> ReadRegularFile(const std::string& path)
{
    TFileReader reader(path);
    if (!reader.IsOpen() || reader.Size() > kMaxFileBytes)
        return std::nullopt;
    TFileBytes file;
    file.Size = static_cast<std::size_t>(reader.Size());
    file.Data.reset(new char[file.Size > 0 ? file.Size : 1]);
    if (!reader.ReadAt(0, std::span<char>(file.Data.get(), file.Size)))
        return std::nullopt;
    return file;
}

} // namespace

const std::vector<std::string>& ImageExtensionList()
{
    static const std::vector<std::string> extensions = [] {
        PrepareQt();
        const QList<QByteArray> qtFormats = [] {
            const TDecodingWithQt quiet;
            return QImageReader::supportedImageFormats();
        }();
        std::vector<std::string> list;
        for (const TFormat& format : kFormats) {
            const bool qt = format.QtFormat != nullptr && qtFormats.contains(QByteArray(format.QtFormat));
            if (format.Jpeg || qt || (format.MagickCoder != nullptr && MagickReads(format.MagickCoder)))
                list.emplace_back(format.Extension);
        }
        std::sort(list.begin(), list.end());
        return list;
    }();
    return extensions;
}

std::optional<TPictureCanvas> MakePictureBitmap(const std::string& path, int width, int height, bool fit)
{
    const TFormat* format = Accepted(path, width, height);
    if (format == nullptr)
        return std::nullopt;
    const std::optional<TFileBytes> file = ReadRegularFile(path);
    if (!file)
        return std::nullopt;
    return Render(*format, {file->Data.get(), file->Size}, width, height, fit);
}

std::optional<TPictureCanvas> MakePictureBitmap(const TMemoryFile& file, int width, int height, bool fit)
{
    const TFormat* format = Accepted(file.Name, width, height);
    if (format == nullptr)
        return std::nullopt;
    return Render(*format, file.Data, width, height, fit);
}

} // namespace ts
