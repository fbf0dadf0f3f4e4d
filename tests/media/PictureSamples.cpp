/*
 * Builds the test pictures and their encoded bytes for each extension the picture loader reads.
 * Drawing paints one fixed picture, and the encoders turn a QImage into file bytes in one of three
 * ways: Qt's image writers, Magick++ when the header finds it, or hand-built CUT and WMF writers
 * that use the little-endian Put16 and Put32. Samples pairs each extension with an encoder wrapped
 * as a TEncoder, so a test draws at the sample's size and then encodes. Without Magick, WithMagick
 * encoders return no value.
 */
#include "PictureSamples.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

namespace ts::test {

QImage Drawing(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    // At 160 x 120 the block covers x 0..79, y 0..39.
    painter.fillRect(0, 0, width / 2, height / 3, Qt::black);
    // Width and height are taken as remainders so integer division cannot leave a gap at the
    // edges: at 160 x 120 the bar covers x 120..159, y 60..119.
    painter.fillRect(width * 3 / 4, height / 2, width - width * 3 / 4, height - height / 2, Qt::black);
    return picture;
}

std::string EncodeWithQt(const QImage& picture, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // EXPECT_TRUE records a failure but does not stop the test, so a failed write still returns
    // whatever bytes were produced, possibly none.
    EXPECT_TRUE(writer.write(picture)) << format << ": " << writer.errorString().toStdString();
    return bytes.toStdString();
}

#if TS_TEST_MAGICK
std::string EncodeWithMagick(const QImage& picture, const char* coder, bool cmyk)
{
    static std::once_flag initialized;
    // call_once initialises Magick exactly once, even when encoders run from several threads.
    std::call_once(initialized, [] { Magick::InitializeMagick(nullptr); });
    // RGBA8888 matches the "RGBA" CharPixel map byte for byte, and its 4-byte pixels leave no row
    // padding, so constBits can be read as one packed block.
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    Magick::Image image(rgba.width(), rgba.height(), "RGBA", Magick::CharPixel, rgba.constBits());
    // Alpha is kept only when the source has it, so opaque pictures are written without a matte
    // channel.
    image.matte(picture.hasAlphaChannel());
    if (cmyk)
        image.colorSpace(Magick::CMYKColorspace);
    image.magick(coder);
    Magick::Blob blob;
    image.write(&blob);
    return std::string(static_cast<const char*>(blob.data()), blob.length());
}
#endif

void Put16(std::string& bytes, unsigned value)
{
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& bytes, std::uint32_t value)
{
    // Low half first, so 0x9AC6CDD7 becomes the bytes D7 CD C6 9A.
    Put16(bytes, value & 0xFFFF);
    Put16(bytes, value >> 16);
}

namespace {

// Dr. Halo CUT without a palette: each byte a grey level, rows run-length coded.
std::string EncodeCut(const QImage& picture)
{
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    std::string bytes;
    Put16(bytes, static_cast<unsigned>(grey.width()));
    Put16(bytes, static_cast<unsigned>(grey.height()));
    // The header is width, height and a zero word.
    Put16(bytes, 0);
    for (int y = 0; y < grey.height(); ++y) {
        std::string line;
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width();) {
            int run = 1;
            // Runs stop at 127 pixels or at a change of grey, so 0x80 | run always fits in one
            // byte.
            while (x + run < grey.width() && run < 127 && row[x + run] == row[x])
                ++run;
            line += static_cast<char>(0x80 | run);
            line += static_cast<char>(row[x]);
            x += run;
        }
        // The zero byte ends the line and is counted in the length. For example, a row of 80 black
        // then 80 white is D0 00 D0 FF 00, with a length of 5.
        line += '\0';
        Put16(bytes, static_cast<unsigned>(line.size()));
        bytes += line;
    }
    return bytes;
}

// A placeable metafile with Drawing()'s two black rectangles, one unit a pixel.
std::string EncodeWmf(int width, int height)
{
    std::string records;
    unsigned largest = 0;
    // Each record's size is counted in 16-bit words: 3 for the size and function, plus one word
    // per parameter. Largest keeps the biggest record for the header.
    const auto record = [&](unsigned function, std::vector<unsigned> parameters) {
        const auto words = static_cast<unsigned>(3 + parameters.size());
        largest = std::max(largest, words);
        Put32(records, words);
        Put16(records, function);
        for (const unsigned parameter : parameters)
            Put16(records, parameter);
    };
    record(0x020B, {0, 0});                                     // window origin
    record(0x020C, {unsigned(height), unsigned(width)});        // window extent
    record(0x02FC, {0, 0, 0, 0});                               // solid black brush
    record(0x012D, {0});                                        // select it
    record(0x02FA, {5, 0, 0, 0, 0});                            // null pen
    record(0x012D, {1});                                        // select it
    // Same block as in Drawing.
    record(0x041B, {unsigned(height / 3), unsigned(width / 2), 0, 0}); // bottom, right, top, left
    record(0x041B, {unsigned(height), unsigned(width), unsigned(height / 2), unsigned(width * 3 / 4)});
    record(0x0000, {});

    std::string placeable;
    // The placeable header holds a key, a zero handle, the bounding box, 72 units per inch and a
    // reserved zero. The checksum is the XOR of these ten words.
    Put32(placeable, 0x9AC6CDD7);
    Put16(placeable, 0);
    for (const unsigned value : {0u, 0u, unsigned(width), unsigned(height), 72u})
        Put16(placeable, value);
    Put32(placeable, 0);
    unsigned checksum = 0;
    for (std::size_t i = 0; i < placeable.size(); i += 2)
        checksum ^= static_cast<unsigned char>(placeable[i]) | static_cast<unsigned char>(placeable[i + 1]) << 8;
    Put16(placeable, checksum);

    std::string header;
    Put16(header, 1);
    Put16(header, 9);
    Put16(header, 0x0300);
    // The file size is in words: 18 header bytes plus the records. With 50 record words this gives
    // 59.
    Put32(header, static_cast<std::uint32_t>((18 + records.size()) / 2));
    // There are two objects: the brush and the pen.
    Put16(header, 2);
    Put32(header, largest);
    Put16(header, 0);
    return placeable + header + records;
}

} // namespace

void PrintTo(const TSample& sample, std::ostream* out)
{
    *out << sample.Extension;
}

TEncoder WithQt(const char* format)
{
    // Only the pointer is captured, so the format string must outlive the encoder.
    return [format](const QImage& picture) { return EncodeWithQt(picture, format); };
}

TEncoder WithMagick([[maybe_unused]] const char* coder)
{
#if TS_TEST_MAGICK
    return [coder](const QImage& picture) { return EncodeWithMagick(picture, coder); };
#else
    // An empty result lets a test skip formats that this binary cannot write.
    return [](const QImage&) { return std::nullopt; };
#endif
}

std::vector<TSample> Samples()
{
    const auto cut = [](const QImage& picture) -> std::optional<std::string> { return EncodeCut(picture); };
    // WMF ignores the pixels and redraws the rectangles from the size alone.
    const auto wmf = [](const QImage& picture) -> std::optional<std::string> {
        return EncodeWmf(picture.width(), picture.height());
    };
    return {
        {".BMP", WithQt("bmp")},      {".DIB", WithQt("bmp")},       {".RLE", WithMagick("BMP")},
        {".WIN", WithQt("bmp")},      {".ICO", WithQt("ico")},       {".JFIF", WithQt("jpeg")},
        {".JPE", WithQt("jpeg")},     {".JPEG", WithQt("jpeg")},     {".JPG", WithQt("jpeg")},
        {".PNG", WithQt("png")},      {".PPM", WithQt("ppm")},       {".PGM", WithQt("pgm")},
        {".PBM", WithQt("pbm")},      {".TIF", WithQt("tiff")},      {".TIFF", WithQt("tiff")},
        {".WEBP", WithQt("webp")},    {".GIF", WithMagick("GIF")},   {".TGA", WithMagick("TGA")},
        {".VST", WithMagick("TGA")},  {".VDA", WithMagick("TGA")},   {".ICB", WithMagick("TGA")},
        {".PCX", WithMagick("PCX")},  {".PCC", WithMagick("PCX")},   {".SGI", WithMagick("SGI")},
        {".RGB", WithMagick("SGI")},  {".RGBA", WithMagick("SGI")},  {".BW", WithMagick("SGI")},
        {".CUT", cut},                {".WMF", wmf},
        // Photo CD holds 768 x 512 (the reader takes its smallest copy, 192 x 128).
        {".PCD", WithMagick("PCD"), 768, 512},
        {".FAX", WithMagick("FAX"), 160, 120, true},
    };
}

} // namespace ts::test
