// The image signature: its arithmetic against a plain restatement, and what it
// makes of pictures decoded by the media module.

#include "engine/CompareImage.h"
#include "engine/MediaReaders.h"
#include "fixtures/TempTree.h"
#include "media/MediaModule.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>

#include <gtest/gtest.h>

#if __has_include(<Magick++.h>)
#include <Magick++.h>
#define TS_TEST_MAGICK 1
#else
#define TS_TEST_MAGICK 0
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace ts {
namespace {

// The canvas is 300 by 230 pixels. PlainSignature writes these sizes out as literals, and
// WrongCanvasGivesInvalidSignature steps past them by one, so the restatement only holds while
// they agree.
constexpr int kWidth = TDataImage::kCanvasWidth;
constexpr int kHeight = TDataImage::kCanvasHeight;

// Builds a canvas of exactly the signature's size with every byte of all three channels set to
// level, so the default is pure white. The picture size is set to the canvas size as well.
TPictureCanvas Canvas(std::uint8_t level = 255)
{
    TPictureCanvas canvas;
    canvas.Width = kWidth;
    canvas.Height = kHeight;
    canvas.Rgb.assign(std::size_t{kWidth} * kHeight * 3, level);
    canvas.PictureWidth = kWidth;
    canvas.PictureHeight = kHeight;
    return canvas;
}

// Each pixel tries its candidate cells in order, exactly as the rule is worded.
TDataImage PlainSignature(const TPictureCanvas& canvas)
{
    // Cells are 30 by 28.75 pixels. The rounded 30 and 29 only pick the first of three candidate
    // cells, and the exact edges decide. Worked: y = 115 gives b = max(1, 115/29 - 1) = 2, so
    // cells 2 to 4 are tried. But 115 is the first row of cell 5 (115 <= y < 143.75), so that row
    // lands in no cell.
    const double c = 300.0 / 10;
    const double e = 230.0 / 8;
    const int rc = static_cast<int>(std::round(c));
    const int re = static_cast<int>(std::round(e));
    std::int64_t crc = 0;
    std::int64_t mean[10][8] = {};
    std::int64_t count[10][8] = {};
    for (int y = 0; y < 230; ++y)
        for (int x = 0; x < 300; ++x) {
            const std::uint8_t* p = &canvas.Rgb[(std::size_t(y) * 300 + x) * 3];
            // Each pixel scores 1000 minus its channel sum: 235 for white, 1000 for black. The
            // total takes every pixel, whether a cell counts it or not.
            const int v = 1000 - (p[2] + p[1] + p[0]);
            crc += v;
            const int a = std::max(1, x / rc - 1);
            const int b = std::max(1, y / re - 1);
            bool found = false;
            for (int i = a; i <= std::min(a + 2, 10) && !found; ++i)
                for (int j = b; j <= std::min(b + 2, 8) && !found; ++j)
                    if ((i - 1) * c <= x && x < i * c && (j - 1) * e <= y && y < j * e) {
                        mean[i - 1][j - 1] += v;
                        ++count[i - 1][j - 1];
                        found = true;
                    }
        }
    TDataImage image;
    // Integer division truncates, as FromCanvas must too. For an all-white canvas, 1000 * 235 *
    // 69000 / 23000 gives 705000.
    image.CRC = 1000 * crc / 23000;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 8; ++j) {
            // A cell that got no pixel has no mean, so the whole result falls back to a
            // default-constructed signature.
            if (count[i][j] == 0)
                return TDataImage{};
            // Means keep three extra decimal digits: 235 per pixel becomes 235000.
            image.Cells[i][j] = {1000 * mean[i][j] / count[i][j], count[i][j]};
        }
    return image;
}

// Compares the total and every cell's mean and count, naming the column and row of each mismatch.
void ExpectSame(const TDataImage& a, const TDataImage& b)
{
    EXPECT_EQ(a.CRC, b.CRC);
    for (int i = 0; i < TDataImage::kColumns; ++i)
        for (int j = 0; j < TDataImage::kRows; ++j) {
            EXPECT_EQ(a.Cells[i][j].Mean, b.Cells[i][j].Mean) << i << "," << j;
            EXPECT_EQ(a.Cells[i][j].Count, b.Cells[i][j].Count) << i << "," << j;
        }
}

// ---- the arithmetic

TEST(ImageSignatureTest, AllWhiteCanvas)
{
    const TDataImage image = TDataImage::FromCanvas(Canvas());
    EXPECT_EQ(image.CRC, 705000);
    std::int64_t counted = 0;
    for (const auto& column : image.Cells)
        for (const auto& cell : column) {
            EXPECT_EQ(cell.Mean, 235000);
            // Cells are 30 pixels wide and 28 or 29 rows high, so 840 or 870 pixels. A cell that
            // loses an uncounted row drops to 810.
            EXPECT_GE(cell.Count, 810);
            EXPECT_LE(cell.Count, 870);
            counted += cell.Count;
        }
    // Rows 115, 144, 173 and 202 fall outside their pixels' candidate cells.
    EXPECT_EQ(counted, 300 * 230 - 4 * 300);
}

TEST(ImageSignatureTest, UncountedRowsChangeOnlyTheTotal)
{
    TPictureCanvas canvas = Canvas();
    for (const int y : {115, 144, 173, 202})
        std::fill_n(canvas.Rgb.begin() + std::ptrdiff_t(y) * kWidth * 3, kWidth * 3, 0);
    const TDataImage image = TDataImage::FromCanvas(canvas);
    // 16215000 is the all-white sum. Each blackened pixel adds 765 more, hence 4 * 300 * 765 on
    // top.
    EXPECT_EQ(image.CRC, std::int64_t{1000} * (16215000 + 4 * 300 * (1000 - 235)) / 23000);
    // Unchanged means show that the blackened rows never reached a cell.
    for (const auto& column : image.Cells)
        for (const auto& cell : column)
            EXPECT_EQ(cell.Mean, 235000);
}

TEST(ImageSignatureTest, MatchesThePlainRuleOnRandomCanvases)
{
    // Fixed seeds make each run draw the same three canvases.
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // Grey blocks are 17 columns by 13 rows. The level is at most 199 + 55 = 254, so it always
        // fits a byte.
        TPictureCanvas canvas = Canvas();
        // Blocks of random grey so that cells differ, plus per-pixel noise.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int k = 0; k < 3; ++k)
                    canvas.Rgb[(std::size_t(y) * kWidth + x) * 3 + k] =
                        static_cast<std::uint8_t>((x / 17 * 37 + y / 13 * 91 + seed * 55) % 200 + random() % 56);
        // The module's signature must equal the literal rule cell by cell, which pins down its
        // rounding and its handling of cell edges.
        ExpectSame(TDataImage::FromCanvas(canvas), PlainSignature(canvas));
    }
}

TEST(ImageSignatureTest, WrongCanvasGivesInvalidSignature)
{
    // Each canvas breaks one requirement: width 299, height 231, or a pixel buffer one byte short
    // of 300 * 230 * 3.
    TPictureCanvas narrow = Canvas();
    narrow.Width = 299;
    TPictureCanvas tall = Canvas();
    tall.Height = 231;
    TPictureCanvas short_ = Canvas();
    short_.Rgb.pop_back();
    for (const TPictureCanvas& canvas : {narrow, tall, short_})
        EXPECT_FALSE(TDataImage::FromCanvas(canvas).IsValid());
}

// ---- pictures through the module

using TEncoder = std::function<std::optional<std::string>(const QImage&)>;

// Encodes picture into an in-memory byte string in the given Qt format; a quality of -1 keeps the
// writer's default. A failed write is recorded as a test failure and returns whatever bytes were
// written.
std::string EncodeWithQt(const QImage& picture, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    EXPECT_TRUE(writer.write(picture)) << format;
    return bytes.toStdString();
}

// Wraps EncodeWithQt as a TEncoder so that Qt and Magick++ copies can share one table.
TEncoder WithQt(const char* format, int quality = -1)
{
    return [=](const QImage& picture) { return EncodeWithQt(picture, format, quality); };
}

// Without the Magick++ headers the encoder returns no bytes, and the copies test passes over those
// cases.
TEncoder WithMagick([[maybe_unused]] const char* coder)
{
#if TS_TEST_MAGICK
    return [coder](const QImage& picture) -> std::optional<std::string> {
        // call_once initializes Magick++ a single time for the process, however many encoders run.
        static std::once_flag initialized;
        std::call_once(initialized, [] { Magick::InitializeMagick(nullptr); });
        // RGBA8888 lays bytes out in the order named by the "RGBA" map with CharPixel storage
        // given to the Magick::Image constructor.
        const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
        Magick::Image image(rgba.width(), rgba.height(), "RGBA", Magick::CharPixel, rgba.constBits());
        // matte(false) drops the alpha channel, so the written file is opaque like the source.
        image.matte(false);
        // coder picks the output format, so "SGI" serves both copy.sgi and copy.rgb.
        image.magick(coder);
        Magick::Blob blob;
        image.write(&blob);
        return std::string(static_cast<const char*>(blob.data()), blob.length());
    };
#else
    return [](const QImage&) { return std::nullopt; };
#endif
}

// Something like a photo: a soft gradient with dark shapes off the middle.
QImage Photo(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    QPainter painter(&picture);
    // Drawing in 640 by 480 units scaled to the target keeps one layout at every size, so copies
    // differ only by resampling and encoding.
    painter.scale(width / 640.0, height / 480.0);
    QLinearGradient sky(0, 0, 0, 480);
    sky.setColorAt(0, QColor(170, 200, 240));
    sky.setColorAt(1, QColor(240, 230, 200));
    painter.fillRect(0, 0, 640, 480, sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 60, 30));
    painter.drawEllipse(20, 40, 260, 300);
    painter.setBrush(QColor(90, 30, 20));
    painter.drawRect(420, 300, 180, 160);
    painter.setBrush(QColor(20, 20, 60));
    painter.drawRect(0, 400, 200, 80);
    return picture;
}

class ImageSignatureWithModuleTest : public testing::Test {
protected:
    // Installs the module's readers once, before any test of the suite asks Compute to decode a
    // file.
    static void SetUpTestSuite() { SetMediaReaders(TwinSifterMediaReaders()); }

    // Writes bytes under name into the temporary tree and computes that file's signature,
    // recording a failure when Compute returns false.
    TDataImage SignatureOf(const std::string& name, const std::string& bytes)
    {
        TDataImage image;
        EXPECT_TRUE(image.Compute(tree_.File(name, bytes))) << name;
        return image;
    }

    test::TempTree tree_;
};

struct TSizeCase {
    const char* Name;
    int Width, Height;
    bool Expected;
};

TEST_F(ImageSignatureWithModuleTest, SmallPicturesGetNoSignature)
{
    // JPEG counts by its size at one eighth: 200 x 200 decodes to 25 x 25.
    const TSizeCase cases[] = {
        {"a.jpg", 200, 200, false}, {"b.jpg", 272, 272, false}, {"c.jpg", 280, 280, true},
        {"a.png", 200, 200, true},  {"b.png", 34, 100, false},  {"c.png", 100, 34, false},
        {"d.png", 35, 35, true},
    };
    // Sizes sit around the limit. JPEG is judged at one eighth, so 272 gives 34 and is refused,
    // while 280 gives 35 and passes. PNG at full size refuses 34 in either direction and accepts
    // 35 by 35.
    for (const TSizeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QImage picture = Photo(c.Width, c.Height);
        const std::string bytes = EncodeWithQt(picture, std::string(c.Name).ends_with("jpg") ? "jpeg" : "png");
        TDataImage image;
        // Sentinel values show that a refused picture leaves the signature as it was.
        image.CRC = 1234;
        image.Cells[3][4] = {5, 6};
        EXPECT_EQ(image.Compute(tree_.File(c.Name, bytes)), c.Expected);
        if (!c.Expected) {
            EXPECT_EQ(image.CRC, 1234);
            EXPECT_EQ(image.Cells[3][4].Mean, 5);
            EXPECT_EQ(image.Cells[3][4].Count, 6);
        } else {
            EXPECT_TRUE(image.IsValid());
        }
    }
}

struct TCopyCase {
    const char* Name;
    int Width, Height;
    TEncoder Encode;
};

TEST_F(ImageSignatureWithModuleTest, CopiesInOtherSizesAndFormatsAreSimilar)
{
    // The reference photo's signature, which every copy below is compared with.
    const TDataImage original = SignatureOf("original.png", EncodeWithQt(Photo(640, 480), "png"));
    const TCopyCase copies[] = {
        {"small.png", 320, 240, WithQt("png")},   {"large.png", 1024, 768, WithQt("png")},
        {"same.jpg", 640, 480, WithQt("jpeg")},   {"large.jpg", 1600, 1200, WithQt("jpeg", 60)},
        {"copy.bmp", 640, 480, WithQt("bmp")},    {"copy.tiff", 500, 375, WithQt("tiff")},
        {"copy.webp", 640, 480, WithQt("webp")},  {"copy.gif", 640, 480, WithMagick("GIF")},
        {"copy.pcx", 400, 300, WithMagick("PCX")}, {"copy.sgi", 640, 480, WithMagick("SGI")},
        {"copy.rgb", 640, 480, WithMagick("SGI")},
    };
    for (const TCopyCase& c : copies) {
        SCOPED_TRACE(c.Name);
        const std::optional<std::string> bytes = c.Encode(Photo(c.Width, c.Height));
        // An encoder that produced nothing, as WithMagick does without Magick++, skips its case
        // instead of failing.
        if (!bytes)
            continue;
        EXPECT_TRUE(TDataImage::Similar(original, SignatureOf(c.Name, *bytes)));
    }
}

TEST_F(ImageSignatureWithModuleTest, MirrorImagesAreNotSimilar)
{
    const QImage picture = Photo(640, 480);
    // mirrored(true, false) flips left to right only. The shapes sit off the middle, so the
    // mirror's cells differ.
    const QImage mirror = picture.mirrored(true, false);
    for (const char* format : {"png", "jpeg"}) {
        SCOPED_TRACE(format);
        const std::string name = std::string("a.") + format;
        const TDataImage a = SignatureOf(name, EncodeWithQt(picture, format));
        const TDataImage b = SignatureOf("mirror." + std::string(format), EncodeWithQt(mirror, format));
        EXPECT_FALSE(TDataImage::Similar(a, b));
    }
}

TEST_F(ImageSignatureWithModuleTest, MemoryAndPathGiveTheSameSignature)
{
    for (const char* format : {"png", "jpeg"}) {
        SCOPED_TRACE(format);
        const std::string bytes = EncodeWithQt(Photo(480, 360), format);
        const std::string name = std::string("m.") + format;
        TDataImage fromMemory;
        // The in-memory route must give the very same numbers as the file route, not merely a
        // similar signature.
        ASSERT_TRUE(fromMemory.Compute(TMemoryFile{name, bytes}));
        ExpectSame(fromMemory, SignatureOf(name, bytes));
    }
}

TEST_F(ImageSignatureWithModuleTest, UndecodablePicturesGetNoSignature)
{
    const std::string jpeg = EncodeWithQt(Photo(640, 480), "jpeg");
    std::string huge = jpeg;
    // In the JPEG layout, the start-of-frame marker is followed by a two-byte length and one
    // precision byte. Offset 5 is therefore where the frame's height and width begin, and the copy
    // claims a far larger picture than its data holds.
    const std::size_t frame = huge.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    huge.replace(frame + 5, 4, "\xF0\x00\xF0\x00", 4);
    const std::pair<const char*, std::string> cases[] = {
        {"empty.jpg", ""},
        {"garbage.png", std::string(5000, '\x5A')},
        {"garbage.pcx", std::string(5000, '\x0A')},
        {"truncated.jpg", jpeg.substr(0, jpeg.size() * 2 / 3)},
        {"huge.jpg", huge},
    };
    // Each input must be refused both from a file and from memory, and the signature must stay
    // invalid.
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        TDataImage image;
        EXPECT_FALSE(image.Compute(tree_.File(name, bytes)));
        EXPECT_FALSE(image.Compute(TMemoryFile{name, bytes}));
        EXPECT_FALSE(image.IsValid());
    }
}

} // namespace
} // namespace ts
