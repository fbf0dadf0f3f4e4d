#pragma once
// Small pictures drawn here and saved in each format the picture loader reads.

#include <QImage>

#if __has_include(<Magick++.h>)
#include <Magick++.h>
#define TS_TEST_MAGICK 1
#else
#define TS_TEST_MAGICK 0
#endif

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ts::test {

// White, a black block top left and a black bar bottom right: no symmetry.
QImage Drawing(int width, int height);

std::string EncodeWithQt(const QImage& picture, const char* format);
#if TS_TEST_MAGICK
std::string EncodeWithMagick(const QImage& picture, const char* coder, bool cmyk = false);
#endif

// Little-endian values appended.
void Put16(std::string& bytes, unsigned value);
void Put32(std::string& bytes, std::uint32_t value);

using TEncoder = std::function<std::optional<std::string>(const QImage&)>;

struct TSample {
    const char* Extension;
    // Gives nothing when this binary cannot make the sample (no GraphicsMagick++).
    TEncoder Encode;
    int Width = 160;
    int Height = 120;
    // Raw fax data carries no width: the decoder takes its page width and the
    // drawing fills its left side.
    bool LeftOfPage = false;
};

// Test names and messages show the extension.
void PrintTo(const TSample& sample, std::ostream* out);

TEncoder WithQt(const char* format);
TEncoder WithMagick(const char* coder);

// One sample for every extension the loader may list, but these.
std::vector<TSample> Samples();

// HEIC and AVIF: nothing here writes them (the loader proves them on a built-in
// sample before listing them); RLA: no writer either.
inline constexpr const char* kUnwritable[] = {".AVIF", ".HEIC", ".RLA"};

} // namespace ts::test
