// Image signatures per second on one thread: photo-like JPEG and PNG files of a
// few megapixels, decoded through the media module as a search does it.
//
// The benchmarks link only the core, so the photos are written with libjpeg-turbo
// and zlib loaded at run time; the module is found as the engine finds it.

#include "engine/CompareImage.h"
#include "engine/MediaReaders.h"

#include <benchmark/benchmark.h>

// jpeglib.h needs FILE declared first.
#include <cstdio>
#include <jpeglib.h>
#include <zlib.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace ts;

// Looks up a name in a dlopen handle and casts it to the type of the header's declaration, so
// calls through it are checked against the library's prototype; a null handle from a failed dlopen
// or a missing symbol throws runtime_error naming the symbol.
template <typename TFunction>
TFunction* Symbol(void* library, const char* name)
{
    void* symbol = library != nullptr ? dlsym(library, name) : nullptr;
    if (symbol == nullptr)
        throw std::runtime_error(std::string("cannot load ") + name);
    return reinterpret_cast<TFunction*>(symbol);
}

// Sky-to-ground gradient, soft shaded discs and sensor-like noise: smooth enough for
// JPEG to compress as it does photos, noisy enough that PNG does not shrink to nothing.
std::vector<std::uint8_t> Photo(int width, int height)
{
    // Three bytes per pixel, rows packed with no padding; the size_t cast keeps the product out of
    // int arithmetic.
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    // Fixed seed, so every run writes the same pixels and file sizes and timings stay comparable.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> noise(-14, 14);
    struct TDisc {
        double X, Y, Radius;
        int R, G, B;
    };
    // Centres and radii are fractions of width and height, so on a non-square picture each disc is
    // an ellipse; where discs overlap the later one in the list wins, since each hit overwrites r,
    // g and b.
    const TDisc discs[] = {{0.25, 0.55, 0.22, 40, 70, 30}, {0.7, 0.7, 0.18, 120, 50, 30}, {0.55, 0.25, 0.1, 250, 230, 180}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double fy = double(y) / height;
            // Vertical gradient: at the top (fy = 0) the colour is 150, 190, 240, moving toward
            // 240, 230, 180 at the bottom.
            double r = 150 + 90 * fy, g = 190 + 40 * fy, b = 240 - 60 * fy;
            for (const TDisc& disc : discs) {
                const double dx = double(x) / width - disc.X, dy = fy - disc.Y;
                // d is distance over radius, so d < 1 means inside; shade runs from 1.0 at the
                // centre to 0.6 at the rim, e.g. d = 0.5 gives 0.8 and turns 40, 70, 30 into 32,
                // 56, 24.
                const double d = std::sqrt(dx * dx + dy * dy) / disc.Radius;
                if (d < 1) {
                    const double shade = 0.6 + 0.4 * (1 - d);
                    r = disc.R * shade;
                    g = disc.G * shade;
                    b = disc.B * shade;
                }
            }
            std::uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
            // Each channel is truncated to int, gets its own noise draw in -14..14, then is
            // clamped to 0..255.
            for (const double value : {r, g, b})
                *p++ = static_cast<std::uint8_t>(std::clamp(int(value) + noise(random), 0, 255));
        }
    return rgb;
}

void WriteJpeg(const std::string& path, const std::vector<std::uint8_t>& rgb, int width, int height)
{
    void* library = dlopen("libjpeg.so.62", RTLD_NOW | RTLD_LOCAL);
    const auto stdError = Symbol<decltype(jpeg_std_error)>(library, "jpeg_std_error");
    const auto create = Symbol<decltype(jpeg_CreateCompress)>(library, "jpeg_CreateCompress");
    const auto destination = Symbol<decltype(jpeg_stdio_dest)>(library, "jpeg_stdio_dest");
    const auto defaults = Symbol<decltype(jpeg_set_defaults)>(library, "jpeg_set_defaults");
    const auto quality = Symbol<decltype(jpeg_set_quality)>(library, "jpeg_set_quality");
    const auto start = Symbol<decltype(jpeg_start_compress)>(library, "jpeg_start_compress");
    const auto write = Symbol<decltype(jpeg_write_scanlines)>(library, "jpeg_write_scanlines");
    const auto finish = Symbol<decltype(jpeg_finish_compress)>(library, "jpeg_finish_compress");
    const auto destroy = Symbol<decltype(jpeg_destroy_compress)>(library, "jpeg_destroy_compress");

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        throw std::runtime_error("cannot write " + path);
    // libjpeg needs this order: error manager before CreateCompress, image size and colour space
    // before set_defaults (which reads in_color_space), quality before start, then scanlines,
    // finish and destroy.
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = stdError(&errors);
    create(&info, JPEG_LIB_VERSION, sizeof info);
    destination(&info, file);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    defaults(&info);
    // Quality 90; TRUE limits the quantization tables to baseline-compatible values.
    quality(&info, 90, TRUE);
    start(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg takes non-const rows; one row per call, with next_scanline advanced by the
        // library.
        JSAMPROW row = const_cast<std::uint8_t*>(&rgb[std::size_t(info.next_scanline) * width * 3]);
        write(&info, &row, 1);
    }
    finish(&info);
    destroy(&info);
    std::fclose(file);
}

// A plain PNG: each row "Sub"-filtered as encoders do for photos, zlib for the rest.
void WritePng(const std::string& path, const std::vector<std::uint8_t>& rgb, int width, int height)
{
    void* library = dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
    const auto bound = Symbol<decltype(compressBound)>(library, "compressBound");
    const auto compress = Symbol<decltype(compress2)>(library, "compress2");
    const auto checksum = Symbol<decltype(crc32)>(library, "crc32");

    std::vector<std::uint8_t> filtered;
    // Each filtered row is one filter-type byte followed by width * 3 data bytes.
    filtered.reserve(std::size_t(width * 3 + 1) * height);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = &rgb[std::size_t(y) * width * 3];
        // Type 1 (Sub) stores each byte minus the same channel of the pixel to its left, wrapping
        // modulo 256 through the uint8_t cast; e.g. 200 after 210 is stored as 246, and the first
        // pixel is stored unchanged.
        filtered.push_back(1);
        for (int i = 0; i < width * 3; ++i)
            filtered.push_back(static_cast<std::uint8_t>(row[i] - (i >= 3 ? row[i - 3] : 0)));
    }
    // compressBound gives the worst-case output size; compress2 at level 6 writes the real length
    // back into packedSize and the resize trims the rest.
    uLongf packedSize = bound(filtered.size());
    std::vector<std::uint8_t> packed(packedSize);
    compress(packed.data(), &packedSize, filtered.data(), filtered.size(), 6);
    packed.resize(packedSize);

    std::string png = "\x89PNG\r\n\x1A\n";
    const auto put32 = [](std::string& out, std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>(value >> shift);
    };
    // A chunk is the big-endian data length, then type and data, then a CRC-32 computed over type
    // and data together, not over the length.
    const auto chunk = [&](const char* type, const std::string& data) {
        put32(png, static_cast<std::uint32_t>(data.size()));
        const std::string typed = type + data;
        png += typed;
        put32(png, static_cast<std::uint32_t>(
                       checksum(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
    };
    std::string header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB, deflate, filtered rows, not interlaced
    chunk("IHDR", header);
    // One IDAT chunk carries the whole zlib stream, and an empty IEND closes the file.
    chunk("IDAT", std::string(packed.begin(), packed.end()));
    chunk("IEND", "");

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(png.data(), 1, png.size(), file) != png.size())
        throw std::runtime_error("cannot write " + path);
    std::fclose(file);
}

// The photos, written once into a folder removed at exit.
class TPhotos {
public:
    // Function-local static: built on the first Get, only once even across threads, and destroyed
    // at program exit, when the destructor removes the folder.
    static const TPhotos& Get()
    {
        static const TPhotos photos;
        return photos;
    }

    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    ~TPhotos() { std::filesystem::remove_all(folder_); }

private:
    TPhotos()
    {
        // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so the buffer has
        // to be writable.
        std::string pattern = (std::filesystem::temp_directory_path() / "twinsifter-image-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder");
        folder_ = pattern;
        // The 3 MP pixels are written as both JPEG and PNG so the two decoders get identical
        // content; the 12 MP picture is written as JPEG only.
        const auto small = Photo(2048, 1536);
        WriteJpeg(Path("3mp.jpg"), small, 2048, 1536);
        WritePng(Path("3mp.png"), small, 2048, 1536);
        const auto large = Photo(4000, 3000);
        WriteJpeg(Path("12mp.jpg"), large, 4000, 3000);
    }

    std::string folder_;
};

void Signatures(benchmark::State& state, const char* name)
{
    const std::string path = TPhotos::Get().Path(name);
    state.counters["file MB"] = double(std::filesystem::file_size(path)) / 1e6;
    for (auto _ : state) {
        TDataImage image;
        // A failed signature ends the loop and marks the run as an error instead of timing the
        // failing path.
        if (!image.Compute(path)) {
            state.SkipWithError("no signature");
            break;
        }
        benchmark::DoNotOptimize(image.CRC);
    }
    // kIsRate divides the iteration count by elapsed time, giving signatures per second.
    state.counters["signatures/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SignatureJpeg3MP(benchmark::State& state) { Signatures(state, "3mp.jpg"); }
void BM_SignatureJpeg12MP(benchmark::State& state) { Signatures(state, "12mp.jpg"); }
void BM_SignaturePng3MP(benchmark::State& state) { Signatures(state, "3mp.png"); }

// The grid arithmetic alone, without decoding.
void BM_SignatureFromCanvas(benchmark::State& state)
{
    // A canvas already at the grid's size, so FromCanvas is timed with no decoding or file
    // reading.
    TPictureCanvas canvas;
    canvas.Width = TDataImage::kCanvasWidth;
    canvas.Height = TDataImage::kCanvasHeight;
    canvas.Rgb = Photo(canvas.Width, canvas.Height);
    for (auto _ : state)
        benchmark::DoNotOptimize(TDataImage::FromCanvas(canvas).CRC);
    state.counters["signatures/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Wall-clock time, so file reading and decoding count in full; the canvas benchmark is measured in
// CPU time.
BENCHMARK(BM_SignatureJpeg3MP)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SignatureJpeg12MP)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SignaturePng3MP)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SignatureFromCanvas)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
