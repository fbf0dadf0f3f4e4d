#include "media/PictureLoader.h"

#include "engine/FileReading.h"
#include "engine/SearchMethods.h"
#include "media/JpegDecoder.h"
#include "media/MagickDecoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <span>
#include <string_view>

namespace ts {
namespace {

using image::DecodeJpeg;
using image::DecodeWithMagick;
using image::IsJpegData;
using image::MagickReads;
using image::TooLarge;

struct TFormat {
    const char* Extension;
    bool Jpeg;               // libjpeg-turbo, when the bytes are JPEG
    const char* QtFormat;    // Qt's reader, tried first
    const char* MagickCoder; // GraphicsMagick's, always named: it would otherwise guess
                             // by content or take ".RGB" for raw samples
};

// The 39 usual picture extensions and WebP, GIF, HEIC, AVIF, minus those no installed
// library reads: EMF, PSD, PDD, SCR, RPF, CEL, PIC, PSP. EPS is left out too: it is a
// program, which GraphicsMagick would hand to Ghostscript, and Ghostscript prints
// its complaints where our own output goes.
constexpr TFormat kFormats[] = {
    {".AVIF", false, nullptr, "AVIF"},
    {".BMP", false, "bmp", "BMP"},
    {".BW", false, nullptr, "SGI"},
    {".CUT", false, nullptr, "CUT"},
    {".DIB", false, "bmp", "BMP"},
    {".FAX", false, nullptr, "FAX"},
    {".GIF", false, nullptr, "GIF"}, // Qt's reader shows a GIF cut short as whole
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
    {".TIF", false, nullptr, "TIFF"},
    {".TIFF", false, nullptr, "TIFF"},
    {".VDA", false, "tga", "TGA"},
    {".VST", false, "tga", "TGA"},
    {".WEBP", false, "webp", "WEBP"},
    {".WIN", false, "bmp", "BMP"},
    {".WMF", false, nullptr, "WMF"},
};

const TFormat* FindFormat(std::string_view extension)
{
    for (const TFormat& format : kFormats)
        if (extension == format.Extension)
            return &format;
    return nullptr;
}

// Whether two extensions lead to the same decoders (".JPG" and ".JPEG", ".BMP" and ".DIB").
bool SameDecoders(const TFormat& a, const TFormat& b)
{
    const auto same = [](const char* x, const char* y) { return x == y || (x && y && std::strcmp(x, y) == 0); };
    return a.Jpeg == b.Jpeg && same(a.QtFormat, b.QtFormat) && same(a.MagickCoder, b.MagickCoder);
}

// Only listed extensions (upper-cased, ".PNG") are decoded: an unlisted one has no
// decoder here, or none that is safe.
const TFormat* FindListedFormat(const std::string& extension)
{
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

// The bytes, not copied, as a device that Qt's readers read.
class TByteDevice {
public:
    explicit TByteDevice(std::span<const char> bytes)
        : data_(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()))), buffer_(&data_)
    {
        buffer_.open(QIODevice::ReadOnly);
    }
    QIODevice* Device() { return &buffer_; }

private:
    QByteArray data_;
    QBuffer buffer_;
};

// libtiff has one error handler for the whole process. GraphicsMagick sets its own
// when its TIFF coder registers, and that handler needs GraphicsMagick's per-thread
// state: reached from Qt's TIFF plugin it fails an assertion and aborts. So libtiff
// runs only under GraphicsMagick, and Qt never gets TIFF bytes, whatever the name.
bool IsTiffData(std::span<const char> bytes)
{
    if (bytes.size() < 4)
        return false;
    const std::string_view start(bytes.data(), 4);
    // Classic and BigTIFF, in both byte orders.
    return start == std::string_view("II*\0", 4) || start == std::string_view("MM\0*", 4) ||
           start == std::string_view("II+\0", 4) || start == std::string_view("MM\0+", 4);
}

std::optional<QImage> DecodeWithQt(std::span<const char> bytes, const char* format)
{
    if (IsTiffData(bytes))
        return std::nullopt;
    PrepareQt();
    const TDecodingWithQt quiet;
    TByteDevice device(bytes);
    // Only the named reader: none that Qt would pick by the content on its own.
    QImageReader reader(device.Device(), format);
    reader.setAutoDetectImageFormat(false);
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

// The listed format whose signature starts the bytes, as Qt's readers recognise it.
const TFormat* ContentFormat(std::span<const char> bytes)
{
    PrepareQt();
    const TDecodingWithQt quiet;
    TByteDevice device(bytes);
    const QByteArray name = QImageReader::imageFormat(device.Device()).toUpper();
    return name.isEmpty() ? nullptr : FindListedFormat("." + name.toStdString());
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

// ---- BMP

std::uint32_t LittleEndian(std::span<const char> bytes, std::size_t at, std::size_t length)
{
    std::uint32_t value = 0;
    for (std::size_t i = length; i-- > 0;)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Qt's BMP reader takes a file cut short for whole and leaves the rows it could not
// read as they were in memory: all the pixel data the header promises must be there.
// Other bytes pass.
bool BmpComplete(std::span<const char> bytes)
{
    if (bytes.size() < 26 || bytes[0] != 'B' || bytes[1] != 'M')
        return true;
    const std::uint32_t offset = LittleEndian(bytes, 10, 4);
    const std::uint32_t headerSize = LittleEndian(bytes, 14, 4);
    std::int64_t width = 0, height = 0, bits = 0, compression = 0, dataSize = 0;
    if (headerSize == 12) { // OS/2
        width = LittleEndian(bytes, 18, 2);
        height = LittleEndian(bytes, 20, 2);
        bits = LittleEndian(bytes, 24, 2);
    } else {
        if (bytes.size() < 38)
            return false;
        width = static_cast<std::int32_t>(LittleEndian(bytes, 18, 4));
        height = static_cast<std::int32_t>(LittleEndian(bytes, 22, 4));
        bits = LittleEndian(bytes, 28, 2);
        if (headerSize >= 24) {
            compression = LittleEndian(bytes, 30, 4);
            dataSize = LittleEndian(bytes, 34, 4);
        }
    }
    width = width < 0 ? -width : width;
    height = height < 0 ? -height : height;
    if (TooLarge(width, height) || bits > 64)
        return true; // refused for its size or its depth
    std::int64_t needed = 0;
    if (compression == 1 || compression == 2) // run-length coded: the stored size
        needed = dataSize;
    else if (compression == 0 || compression == 3 || compression == 6) // plain rows, padded to 4 bytes
        needed = (width * bits + 31) / 32 * 4 * height;
    return std::int64_t{offset} + needed <= static_cast<std::int64_t>(bytes.size());
}

// ---- the canvas

// The decoders of one format, in turn.
std::optional<QImage> DecodeAs(const TFormat& format, std::span<const char> bytes, bool fit)
{
    if (format.Jpeg && IsJpegData(bytes)) {
        QImage picture;
        if (!DecodeJpeg(bytes, fit, picture))
            return std::nullopt;
        return picture;
    }
    if (format.QtFormat != nullptr)
        if (auto picture = DecodeWithQt(bytes, format.QtFormat))
            return picture;
    if (format.MagickCoder != nullptr)
        if (auto picture = DecodeWithMagick(bytes, format.MagickCoder))
            return picture;
    return std::nullopt;
}

std::optional<QImage> Decode(const TFormat& format, std::span<const char> bytes, bool fit)
{
    if (!PngIntact(bytes) || !BmpComplete(bytes))
        return std::nullopt;
    if (auto picture = DecodeAs(format, bytes, fit))
        return picture;
    // A file with the wrong extension, such as a PNG saved as ".jpg", goes to the
    // decoders of the format its bytes show, never to a more lenient one of its own.
    const TFormat* shown = ContentFormat(bytes);
    if (shown == nullptr || SameDecoders(*shown, format))
        return std::nullopt;
    return DecodeAs(*shown, bytes, fit);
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
    canvas.DrawnWidth = drawWidth;
    canvas.DrawnHeight = drawHeight;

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
    return FindListedFormat(UpperExtension(name));
}

std::optional<TPictureCanvas> Render(const TFormat& format, std::span<const char> bytes, int width, int height,
                                     bool fit)
{
    const std::optional<QImage> picture = Decode(format, bytes, fit);
    if (!picture)
        return std::nullopt;
    return Draw(*picture, width, height, fit);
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
    const std::optional<TWholeFile> file = ReadWholeFile(path, kLargestPictureFile);
    if (!file)
        return std::nullopt;
    return Render(*format, file->Bytes(), width, height, fit);
}

std::optional<TPictureCanvas> MakePictureBitmap(const TMemoryFile& file, int width, int height, bool fit)
{
    const TFormat* format = Accepted(file.Name, width, height);
    if (format == nullptr)
        return std::nullopt;
    return Render(*format, file.Data, width, height, fit);
}

} // namespace ts
