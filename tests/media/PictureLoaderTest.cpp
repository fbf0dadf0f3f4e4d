// Pictures drawn here, saved in each format and read back through the module.
// This binary has no Qt application object, like the command line.

#include "PictureSamples.h"

#include "fixtures/TempTree.h"
#include "media/MediaModule.h"
#include "media/PictureLoader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace ts {
namespace {

using namespace test;

TMediaReaders& Readers()
{
    return *TwinSifterMediaReaders();
}

QImage Filled(int width, int height, QColor colour)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(colour);
    return picture;
}

// The canvas the loader should make, stretched the same (nearest) way.
std::vector<std::uint8_t> ExpectedCanvas(const QImage& picture, int width, int height)
{
    const QImage scaled = picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                              .convertToFormat(QImage::Format_RGB888);
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < height; ++y)
        rgb.insert(rgb.end(), scaled.constScanLine(y), scaled.constScanLine(y) + width * 3);
    return rgb;
}

double MeanDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    if (a.size() != b.size() || a.empty())
        return 1e9;
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(a.size());
}

std::array<int, 3> PixelAt(const TPictureCanvas& canvas, int x, int y)
{
    const std::size_t at = (std::size_t(y) * canvas.Width + x) * 3;
    return {canvas.Rgb[at], canvas.Rgb[at + 1], canvas.Rgb[at + 2]};
}

bool Listed(const std::string& extension)
{
    const auto& list = ImageExtensionList();
    return std::binary_search(list.begin(), list.end(), extension);
}

std::uint32_t Crc32(std::string_view bytes)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

void PutBig32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

// ---- the extension list

TEST(PictureLoaderTest, ExtensionListIsSortedUpperCaseAndWhatTheLibrariesRead)
{
    const std::vector<std::string>& list = Readers().ImageExtensions();
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
    EXPECT_EQ(std::adjacent_find(list.begin(), list.end()), list.end());
    for (const std::string& extension : list) {
        ASSERT_GE(extension.size(), 2u);
        EXPECT_EQ(extension[0], '.');
        EXPECT_EQ(extension.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << extension;
    }
    // Qt, GraphicsMagick and libjpeg-turbo are build requirements; these always decode.
    for (const char* extension :
         {".BMP", ".BW", ".CUT", ".DIB", ".FAX", ".GIF", ".ICB", ".ICO", ".JFIF", ".JPE", ".JPEG", ".JPG", ".PBM",
          ".PCC", ".PCD", ".PCX", ".PGM", ".PNG", ".PPM", ".RGB", ".RGBA", ".RLA", ".RLE", ".SGI", ".TGA", ".TIF",
          ".TIFF", ".VDA", ".VST", ".WEBP", ".WIN", ".WMF"})
        EXPECT_TRUE(Listed(extension)) << extension;
    // No installed library reads these; EPS would need Ghostscript, which prints to our output.
    for (const char* extension : {".EMF", ".PSD", ".PDD", ".SCR", ".RPF", ".CEL", ".PIC", ".PSP", ".EPS"})
        EXPECT_FALSE(Listed(extension)) << extension;
}

TEST(PictureLoaderTest, ReadsPluginFormatsWithoutApplicationObject)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    // WebP comes from Qt's plugin, found without an application object; TIFF, written
    // by Qt's plugin, is read by GraphicsMagick.
    for (const char* format : {"tiff", "webp"}) {
        const std::string bytes = EncodeWithQt(Drawing(64, 48), format);
        const std::string name = std::string("a.") + format;
        const auto canvas = Readers().RenderPicture(TMemoryFile{name, bytes}, 64, 48, false);
        ASSERT_TRUE(canvas) << format;
        EXPECT_EQ(canvas->PictureWidth, 64);
    }
}

// ---- one sample for every listed extension

std::vector<std::uint8_t> Crop(const TPictureCanvas& canvas, int width, int height)
{
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < height; ++y) {
        const auto row = canvas.Rgb.begin() + std::ptrdiff_t(y) * canvas.Width * 3;
        rgb.insert(rgb.end(), row, row + width * 3);
    }
    return rgb;
}

TEST(PictureLoaderTest, EveryListedExtensionDecodesASample)
{
    test::TempTree tree;
    std::vector<std::string> skipped;
    const std::vector<TSample> samples = Samples();
    for (const std::string& extension : ImageExtensionList()) {
        SCOPED_TRACE(extension);
        const auto sample = std::find_if(samples.begin(), samples.end(),
                                         [&](const TSample& s) { return extension == s.Extension; });
        if (sample == samples.end()) {
            EXPECT_NE(std::find(std::begin(kUnwritable), std::end(kUnwritable), extension), std::end(kUnwritable))
                << "no sample for a listed extension";
            continue;
        }
        const QImage picture = Drawing(sample->Width, sample->Height);
        const std::optional<std::string> bytes = sample->Encode(picture);
        if (!bytes) {
            skipped.push_back(extension);
            continue;
        }
        const std::string path = tree.File("sample" + extension, *bytes);
        // Lossy and two-colour formats blur the edges; a wrong picture is far above this.
        if (sample->LeftOfPage) {
            const auto canvas = Readers().RenderPicture(path, 4000, 1000, true);
            ASSERT_TRUE(canvas);
            ASSERT_GE(canvas->PictureWidth, sample->Width);
            EXPECT_EQ(canvas->PictureHeight, sample->Height);
            EXPECT_LT(MeanDifference(Crop(*canvas, sample->Width, sample->Height),
                                     ExpectedCanvas(picture, sample->Width, sample->Height)),
                      16.0);
            continue;
        }
        const auto canvas = Readers().RenderPicture(path, 40, 30, false);
        ASSERT_TRUE(canvas);
        EXPECT_EQ(canvas->Width, 40);
        EXPECT_EQ(canvas->Rgb.size(), 40u * 30u * 3u);
        EXPECT_GT(canvas->PictureWidth, 0);
        EXPECT_LT(MeanDifference(canvas->Rgb, ExpectedCanvas(picture, 40, 30)), 16.0);
    }
    if (!skipped.empty())
        std::printf("[ note ] %zu samples need GraphicsMagick++ in this test binary\n", skipped.size());
}

// ---- colours, transparency, proportions

struct TColourCase {
    const char* Name;
    std::function<std::optional<std::string>(const QImage&)> Encode;
};

TEST(PictureLoaderTest, ColoursKeepTheirChannelOrder)
{
    const QColor colour(200, 40, 90);
    const QImage picture = Filled(48, 40, colour);
    for (const TColourCase& c : std::vector<TColourCase>{{"a.png", WithQt("png")},
                                                         {"a.jpg", WithQt("jpeg")},
                                                         {"a.bmp", WithQt("bmp")},
                                                         {"a.webp", WithQt("webp")},
                                                         {"a.tif", WithQt("tiff")},
                                                         {"a.pcx", WithMagick("PCX")},
                                                         {"a.sgi", WithMagick("SGI")},
                                                         {"a.tga", WithMagick("TGA")}}) {
        SCOPED_TRACE(c.Name);
        const std::optional<std::string> bytes = c.Encode(picture);
        if (!bytes)
            continue;
        const auto canvas = Readers().RenderPicture(TMemoryFile{c.Name, *bytes}, 48, 40, true);
        ASSERT_TRUE(canvas);
        const auto [r, g, b] = PixelAt(*canvas, 20, 20);
        EXPECT_NEAR(r, colour.red(), 8);
        EXPECT_NEAR(g, colour.green(), 8);
        EXPECT_NEAR(b, colour.blue(), 8);
    }
}

#if TS_TEST_MAGICK
TEST(PictureLoaderTest, CmykJpegLooksAsQtShowsIt)
{
    // Adobe CMYK, stored inverted: libjpeg-turbo hands it over unconverted.
    const std::string bytes = EncodeWithMagick(Filled(48, 40, QColor(200, 40, 90)), "JPEG", true);
    const QImage reference = QImage::fromData(QByteArray::fromStdString(bytes), "jpeg");
    ASSERT_FALSE(reference.isNull());
    const QRgb expected = reference.pixel(20, 20);
    for (const bool fit : {false, true}) {
        const auto canvas = Readers().RenderPicture(TMemoryFile{"cmyk.jpg", bytes}, 48, 40, fit);
        ASSERT_TRUE(canvas);
        const auto [r, g, b] = PixelAt(*canvas, 20, 20);
        EXPECT_NEAR(r, qRed(expected), 3);
        EXPECT_NEAR(g, qGreen(expected), 3);
        EXPECT_NEAR(b, qBlue(expected), 3);
    }
}

TEST(PictureLoaderTest, CmykTiffIsShownInRgb)
{
    // Full red needs no black ink, so the inks convert back exactly.
    const QColor colour(255, 40, 90);
    const std::string bytes = EncodeWithMagick(Filled(48, 40, colour), "TIFF", true);
    const auto canvas = Readers().RenderPicture(TMemoryFile{"cmyk.tif", bytes}, 48, 40, true);
    ASSERT_TRUE(canvas);
    const auto [r, g, b] = PixelAt(*canvas, 20, 20);
    EXPECT_NEAR(r, colour.red(), 3);
    EXPECT_NEAR(g, colour.green(), 3);
    EXPECT_NEAR(b, colour.blue(), 3);
}
#endif

TEST(PictureLoaderTest, TransparentAreasShowWhite)
{
    // Left half clear, right half black at half opacity.
    QImage picture = Filled(64, 32, QColor(0, 0, 0, 0));
    QPainter(&picture).fillRect(32, 0, 32, 32, QColor(0, 0, 0, 128));
    for (const TColourCase& c : std::vector<TColourCase>{{"a.png", WithQt("png")},
                                                         {"a.tif", WithQt("tiff")},
                                                         {"a.sgi", WithMagick("SGI")},
                                                         {"a.tga", WithMagick("TGA")}}) {
        SCOPED_TRACE(c.Name);
        const std::optional<std::string> bytes = c.Encode(picture);
        if (!bytes)
            continue;
        const auto canvas = Readers().RenderPicture(TMemoryFile{c.Name, *bytes}, 64, 32, false);
        ASSERT_TRUE(canvas);
        EXPECT_EQ(PixelAt(*canvas, 10, 10), (std::array<int, 3>{255, 255, 255}));
        const auto [r, g, b] = PixelAt(*canvas, 50, 10);
        EXPECT_NEAR(r, 127, 2);
        EXPECT_NEAR(g, 127, 2);
        EXPECT_NEAR(b, 127, 2);
    }
}

struct TFitCase {
    int PictureWidth, PictureHeight;
    int Width, Height;
    bool Fit;
    int DrawnWidth, DrawnHeight;
};

TEST(PictureLoaderTest, DrawsIntoTheTopLeftRectangle)
{
    const TFitCase cases[] = {
        {100, 50, 300, 230, true, 100, 50},   // small enough: never enlarged
        {300, 230, 300, 230, true, 300, 230}, // exactly the canvas
        {600, 230, 300, 230, true, 300, 115}, // too wide
        {300, 690, 300, 230, true, 100, 230}, // too high
        {301, 230, 300, 230, true, 300, 229},
        {600, 229, 300, 230, true, 300, 114}, // 114.5 truncated, not rounded
        {1000, 10, 300, 230, true, 300, 3},
        {100, 50, 300, 230, false, 300, 230}, // fit off: always the whole canvas
        {900, 40, 30, 20, false, 30, 20},
    };
    for (const TFitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.PictureWidth << "x" << c.PictureHeight << " fit " << c.Fit);
        const std::string bytes = EncodeWithQt(Filled(c.PictureWidth, c.PictureHeight, Qt::black), "png");
        const auto canvas = Readers().RenderPicture(TMemoryFile{"black.png", bytes}, c.Width, c.Height, c.Fit);
        ASSERT_TRUE(canvas);
        EXPECT_EQ(canvas->PictureWidth, c.PictureWidth);
        EXPECT_EQ(canvas->PictureHeight, c.PictureHeight);
        EXPECT_EQ(canvas->DrawnWidth, c.DrawnWidth);
        EXPECT_EQ(canvas->DrawnHeight, c.DrawnHeight);
        int wrong = 0;
        for (int y = 0; y < c.Height; ++y)
            for (int x = 0; x < c.Width; ++x) {
                const int expected = x < c.DrawnWidth && y < c.DrawnHeight ? 0 : 255;
                wrong += PixelAt(*canvas, x, y) != std::array<int, 3>{expected, expected, expected};
            }
        EXPECT_EQ(wrong, 0);
    }
}

struct TJpegScaleCase {
    int Width, Height;
    bool Fit;
    int DecodedWidth, DecodedHeight;
};

TEST(PictureLoaderTest, JpegDecodesAtOneEighthWithoutFit)
{
    for (const TJpegScaleCase& c : {TJpegScaleCase{200, 200, false, 25, 25}, TJpegScaleCase{1600, 1200, false, 200, 150},
                                    TJpegScaleCase{200, 200, true, 200, 200}}) {
        SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height << " fit " << c.Fit);
        const std::string bytes = EncodeWithQt(Drawing(c.Width, c.Height), "jpeg");
        const auto canvas = Readers().RenderPicture(TMemoryFile{"a.JPG", bytes}, 300, 230, c.Fit);
        ASSERT_TRUE(canvas);
        EXPECT_EQ(canvas->PictureWidth, c.DecodedWidth);
        EXPECT_EQ(canvas->PictureHeight, c.DecodedHeight);
    }
}

struct TJpegCase {
    const char* Name;
    std::function<std::string(const QImage&)> Encode;
    bool Decodes;
};

std::string JpegWith(const QImage& picture, bool progressive)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(picture));
    return bytes.toStdString();
}

TEST(PictureLoaderTest, JpegVariantsAndDamage)
{
    const QImage picture = Drawing(160, 120);
    const TJpegCase cases[] = {
        {"grey", [](const QImage& p) { return EncodeWithQt(p.convertToFormat(QImage::Format_Grayscale8), "jpeg"); }, true},
        {"progressive", [](const QImage& p) { return JpegWith(p, true); }, true},
        // Junk just before the end marker only warns and leaves every pixel.
        {"junk before end", [](const QImage& p) {
             std::string bytes = EncodeWithQt(p, "jpeg");
             return bytes.insert(bytes.size() - 2, "junk");
         }, true},
        // Bytes lost from the middle of the scan: warnings of corrupt data.
        {"hole in the scan", [](const QImage& p) {
             std::string bytes = EncodeWithQt(p, "jpeg");
             return bytes.erase(bytes.size() * 2 / 3, 40);
         }, false},
        {"truncated", [](const QImage& p) {
             const std::string bytes = EncodeWithQt(p, "jpeg");
             return bytes.substr(0, bytes.size() - 10);
         }, false},
    };
    for (const TJpegCase& c : cases) {
        const std::string bytes = c.Encode(picture);
        for (const bool fit : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.Name << " fit " << fit);
            const auto canvas = Readers().RenderPicture(TMemoryFile{"a.jpeg", bytes}, 160, 120, fit);
            ASSERT_EQ(canvas.has_value(), c.Decodes);
            if (canvas) {
                EXPECT_LT(MeanDifference(canvas->Rgb, ExpectedCanvas(picture, 160, 120)), 16.0);
            }
        }
    }
}

TEST(PictureLoaderTest, MemoryAndPathGiveTheSameCanvas)
{
    const QImage picture = Drawing(120, 90);
    test::TempTree tree;
    for (const TColourCase& c : std::vector<TColourCase>{{"a.png", WithQt("png")},
                                                         {"a.jpg", WithQt("jpeg")},
                                                         {"a.tiff", WithQt("tiff")},
                                                         {"a.gif", WithMagick("GIF")},
                                                         {"a.pcx", WithMagick("PCX")}}) {
        const std::optional<std::string> bytes = c.Encode(picture);
        if (!bytes)
            continue;
        const std::string path = tree.File(c.Name, *bytes);
        for (const bool fit : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.Name << " fit " << fit);
            const auto fromPath = Readers().RenderPicture(path, 100, 80, fit);
            const auto fromMemory = Readers().RenderPicture(TMemoryFile{"folder/" + std::string(c.Name), *bytes}, 100, 80, fit);
            ASSERT_TRUE(fromPath);
            ASSERT_TRUE(fromMemory);
            EXPECT_EQ(fromPath->Rgb, fromMemory->Rgb);
            EXPECT_EQ(fromPath->PictureWidth, fromMemory->PictureWidth);
            EXPECT_EQ(fromPath->PictureHeight, fromMemory->PictureHeight);
        }
    }
}

TEST(PictureLoaderTest, ContentDecidesWhenTheExtensionLies)
{
    const QImage picture = Drawing(64, 48);
    const std::string png = EncodeWithQt(picture, "png");
    const std::string jpeg = EncodeWithQt(picture, "jpeg");
    for (const auto& [name, bytes] : {std::pair{"png.jpg", png}, {"jpeg.png", jpeg}, {"png.pcx", png}, {"png.tga", png}}) {
        SCOPED_TRACE(name);
        const auto canvas = Readers().RenderPicture(TMemoryFile{name, bytes}, 64, 48, true);
        ASSERT_TRUE(canvas);
        EXPECT_EQ(canvas->PictureWidth, 64);
        EXPECT_LT(MeanDifference(canvas->Rgb, ExpectedCanvas(picture, 64, 48)), 8.0);
    }
}

// ---- what must come back empty, quietly

TEST(PictureLoaderTest, UndecodableFilesGiveNothingAndSayNothing)
{
    const QImage picture = Drawing(96, 64);
    std::mt19937 random(7);
    std::string garbage(3000, '\0');
    for (char& c : garbage)
        c = static_cast<char>(random());
    const std::string jpeg = EncodeWithQt(picture, "jpeg");
    const std::string png = EncodeWithQt(picture, "png");

    test::TempTree tree;
    testing::internal::CaptureStderr();
    // Every listed extension, empty and with random bytes.
    for (const std::string& extension : ImageExtensionList()) {
        SCOPED_TRACE(extension);
        EXPECT_FALSE(Readers().RenderPicture(tree.File("empty" + extension, ""), 30, 20, false));
        EXPECT_FALSE(Readers().RenderPicture(tree.File("garbage" + extension, garbage), 30, 20, false));
        EXPECT_FALSE(Readers().RenderPicture(TMemoryFile{"garbage" + extension, garbage}, 30, 20, true));
    }
    // Cut short: libjpeg-turbo only warns, the rest fail or leave rows out.
    const std::pair<const char*, std::string> cases[] = {
        {"half.jpg", jpeg.substr(0, jpeg.size() / 2)},
        {"nearly.jpg", jpeg.substr(0, jpeg.size() - 4)},
        {"half.png", png.substr(0, png.size() / 2)},
        // Scripts and PostScript that GraphicsMagick would recognise and run.
        {"script.pcx", "push graphic-context\nviewbox 0 0 8 8\nfill red\nrectangle 0,0 8,8\npop graphic-context\n"},
        {"page.sgi", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 8 8\n0 0 moveto 8 0 lineto 8 8 lineto fill\n"},
        {"drawing.fax", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"/>"},
        // Extensions that are not listed.
        {"png.psd", png},
        {"png.txt", png},
        {"png", png},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Readers().RenderPicture(TMemoryFile{name, bytes}, 30, 20, false));
        EXPECT_FALSE(Readers().RenderPicture(tree.File(name, bytes), 30, 20, true));
    }
    // No regular file behind the name; a FIFO must not block.
    tree.Fifo("pipe.png");
    tree.Folder("folder.png");
    for (const char* name : {"pipe.png", "folder.png", "missing.png"})
        EXPECT_FALSE(Readers().RenderPicture(tree.Path(name), 30, 20, false)) << name;
    // Canvases that cannot be made.
    for (const auto& [width, height] : {std::pair{0, 20}, {30, -1}, {100000, 100000}})
        EXPECT_FALSE(Readers().RenderPicture(TMemoryFile{"a.png", png}, width, height, false));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// An EPS whose binary header leads to the PostScript and a TIFF preview.
std::string EpsWithTiffPreview(const std::string& postScript, const std::string& tiff)
{
    std::string bytes = "\xC5\xD0\xD3\xC6";
    Put32(bytes, 30);
    Put32(bytes, static_cast<std::uint32_t>(postScript.size()));
    Put32(bytes, 0);
    Put32(bytes, 0);
    Put32(bytes, static_cast<std::uint32_t>(30 + postScript.size()));
    Put32(bytes, static_cast<std::uint32_t>(tiff.size()));
    Put16(bytes, 0xFFFF);
    return bytes + postScript + tiff;
}

// Ghostscript, which GraphicsMagick hands these to, prints to stdout and stderr: none
// of them is decoded, under any name, whole or damaged.
TEST(PictureLoaderTest, PostScriptAndPdfAreNeverDecoded)
{
    const std::string page = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 8 8\n"
                             "newpath 0 0 moveto 8 0 lineto 8 8 lineto closepath fill\nshowpage\n%%EOF\n";
    const std::pair<const char*, std::string> contents[] = {
        {"page", page},
        {"damaged page", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 8 8\n\xC3\x28{ undefinedname }\n"},
        {"page after ^D", "\x04" + page},
        {"page with a TIFF preview", EpsWithTiffPreview(page, EncodeWithQt(Drawing(8, 8), "tiff"))},
        {"PDF", "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 8 8] >> endobj\n"
                "trailer << /Root 1 0 R >>\n%%EOF\n"},
    };
    test::TempTree tree;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (const auto& [label, bytes] : contents)
        for (const char* extension : {".eps", ".EPS", ".pcx", ".sgi", ".tif", ".fax", ".png", ".jpg", ".gif", ".wmf"}) {
            SCOPED_TRACE(std::string(label) + extension);
            const std::string name = std::string("picture") + extension;
            EXPECT_FALSE(Readers().RenderPicture(TMemoryFile{name, bytes}, 30, 20, false));
            EXPECT_FALSE(Readers().RenderPicture(tree.File(name, bytes), 30, 20, true));
        }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(PictureLoaderTest, HugeDeclaredSizesAreRefused)
{
    const QImage picture = Drawing(64, 48);
    std::vector<std::pair<std::string, std::string>> cases;

    // PNG: IHDR width and height right after the signature, then the chunk's CRC.
    std::string png = EncodeWithQt(picture, "png");
    PutBig32(png, 16, 20000);
    PutBig32(png, 20, 20000);
    PutBig32(png, 29, Crc32(std::string_view(png).substr(12, 17)));
    cases.emplace_back("huge.png", png);

    // JPEG: the frame header's height and width; decoded at one eighth it would still be huge.
    std::string jpeg = EncodeWithQt(picture, "jpeg");
    const std::size_t frame = jpeg.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    for (const std::size_t at : {frame + 5, frame + 7}) {
        jpeg[at] = '\xFF';
        jpeg[at + 1] = '\x00';
    }
    cases.emplace_back("huge.jpg", jpeg);

    // BMP: the info header's width and height.
    std::string bmp = EncodeWithQt(picture, "bmp");
    for (const std::size_t at : {18u, 22u}) {
        bmp[at] = '\x20';
        bmp[at + 1] = '\x4E';
        bmp[at + 2] = bmp[at + 3] = '\0';
    }
    cases.emplace_back("huge.bmp", bmp);

    // PCX (GraphicsMagick): 128-byte header, corners at 4..11, then a few data bytes.
    std::string pcx = {'\x0A', '\x05', '\x01', '\x08'};
    for (const unsigned corner : {0u, 0u, 59999u, 59999u})
        Put16(pcx, corner);
    pcx.resize(65, '\0');
    pcx += '\x03'; // planes
    Put16(pcx, 60000);
    pcx.resize(128 + 64, '\0');
    cases.emplace_back("huge.pcx", pcx);

    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Readers().RenderPicture(TMemoryFile{name, bytes}, 300, 230, false));
        EXPECT_FALSE(Readers().RenderPicture(TMemoryFile{name, bytes}, 300, 230, true));
    }
}

TEST(PictureLoaderTest, ThreadsGetWhatOneThreadGets)
{
    const QImage picture = Drawing(320, 240);
    std::vector<std::pair<std::string, std::string>> files = {{"a.png", EncodeWithQt(picture, "png")},
                                                              {"a.jpg", EncodeWithQt(picture, "jpeg")},
                                                              {"a.webp", EncodeWithQt(picture, "webp")},
                                                              {"a.tif", EncodeWithQt(picture, "tiff")}};
#if TS_TEST_MAGICK
    files.emplace_back("a.pcx", EncodeWithMagick(picture, "PCX"));
    files.emplace_back("a.sgi", EncodeWithMagick(picture, "SGI"));
#endif
    std::vector<std::vector<std::uint8_t>> expected;
    for (const auto& [name, bytes] : files)
        expected.push_back(Readers().RenderPicture(TMemoryFile{name, bytes}, 300, 230, false).value().Rgb);

    std::atomic<int> mismatches = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 10; ++round)
                for (std::size_t i = 0; i < files.size(); ++i) {
                    const std::size_t f = (i + t) % files.size();
                    const auto canvas = Readers().RenderPicture(TMemoryFile{files[f].first, files[f].second}, 300, 230, false);
                    mismatches += !canvas || canvas->Rgb != expected[f];
                }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, 0);
}

} // namespace
} // namespace ts
