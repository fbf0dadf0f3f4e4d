// Damaged pictures of every format the loader decodes, made from the samples: cut
// short, header bytes flipped, sizes set huge. None may end the program; those that
// lost their picture come back as files without a signature, read alone or found
// by a search.

#include "PictureSamples.h"

#include "engine/GroupRows.h"
#include "engine/MediaReaders.h"
#include "engine/SearchOptions.h"
#include "engine/SearchSequence.h"
#include "engine/UsePropertyFile.h"
#include "filter/SearchFilter.h"
#include "fixtures/RecordingProgress.h"
#include "fixtures/TempTree.h"
#include "media/MediaModule.h"
#include "media/PictureLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace ts {
namespace {

using namespace test;

enum class TKind {
    Cut,     // cut short at a length from inside the header to three quarters
    Tail,    // the last bytes cut off
    Flip,    // bytes inverted or replaced: may leave a readable picture
    Huge,    // width and height beyond the pixel limit
    HugeOne, // the width alone: the decoder runs out of data
};

struct TDamaged {
    std::string Name;
    std::string Bytes;
    TKind Kind;
};

// Damage that leaves these formats a picture, filled the same way each time.
struct TTolerated {
    const char* Extension;
    TKind Kind;
    std::size_t FromLength = 0; // for cuts
};

const TTolerated kTolerated[] = {
    // Raw fax data has no header: any start of it is a shorter page.
    {".FAX", TKind::Cut},
    {".FAX", TKind::Tail},
    // The loader reads the smallest copy, which ends there; the larger ones follow.
    {".PCD", TKind::Cut, 0x2000 + 192 * 128 * 3 / 2},
    {".PCD", TKind::Tail},
    // Only the trailer lost; the logical screen is not the picture's size.
    {".GIF", TKind::Tail},
    {".GIF", TKind::Huge},
    {".GIF", TKind::HugeOne},
    // The palette after the pixels.
    {".PCX", TKind::Tail},
    {".PCC", TKind::Tail},
    // Run-length rows shorter than the width: the rest of each row stays black.
    {".SGI", TKind::HugeOne},
    {".BW", TKind::HugeOne},
    {".RGB", TKind::HugeOne},
    {".RGBA", TKind::HugeOne},
    // A drawing: its frame only scales it.
    {".WMF", TKind::Huge},
    {".WMF", TKind::HugeOne},
};

// Whether no decoder may make a picture of it.
bool Broken(const std::string& extension, const TDamaged& damaged)
{
    if (damaged.Kind == TKind::Flip)
        return false;
    return std::none_of(std::begin(kTolerated), std::end(kTolerated), [&](const TTolerated& t) {
        return extension == t.Extension && damaged.Kind == t.Kind && damaged.Bytes.size() >= t.FromLength;
    });
}

std::string Encoded(std::uint32_t value, int bytes, bool bigEndian)
{
    std::string out;
    for (int i = 0; i < bytes; ++i) {
        const int shift = 8 * (bigEndian ? bytes - 1 - i : i);
        out += static_cast<char>((value >> shift) & 0xFF);
    }
    return out;
}

void AddTruncated(const std::string& bytes, std::vector<TDamaged>& out)
{
    const std::size_t n = bytes.size();
    for (const std::size_t length : std::set<std::size_t>{1, 2, 4, 8, 12, 16, 24, 32, 64, 128, n / 4, n / 2, n * 3 / 4})
        if (length < n)
            out.push_back({"cut-" + std::to_string(length), bytes.substr(0, length), TKind::Cut});
    for (const std::size_t lost : {16, 1})
        if (lost < n)
            out.push_back({"tail-" + std::to_string(lost), bytes.substr(0, n - lost), TKind::Tail});
}

// Each of the first 64 bytes inverted, then a few random bytes anywhere.
void AddFlipped(const std::string& bytes, std::vector<TDamaged>& out)
{
    for (std::size_t at = 0; at < std::min<std::size_t>(bytes.size(), 64); ++at) {
        std::string flipped = bytes;
        flipped[at] = static_cast<char>(~flipped[at]);
        out.push_back({"flip-" + std::to_string(at), flipped, TKind::Flip});
    }
    std::mt19937 random(11);
    for (int round = 0; round < 16; ++round) {
        std::string flipped = bytes;
        for (int k = 0; k < 3; ++k)
            flipped[random() % flipped.size()] = static_cast<char>(random());
        out.push_back({"random-" + std::to_string(round), flipped, TKind::Flip});
    }
}

// Where width and height stand side by side (or both less one: the corners of
// PCX), in binary or as text, and TIFF's directory entries for them.
void AddHugeSizes(const std::string& bytes, int width, int height, std::vector<TDamaged>& out)
{
    const auto replace = [&](const std::string& name, const std::string& pattern, const std::string& huge, TKind kind) {
        const std::size_t at = bytes.find(pattern);
        if (at == std::string::npos)
            return;
        std::string changed = bytes;
        changed.replace(at, pattern.size(), huge);
        out.push_back({name, changed, kind});
    };
    const std::set<std::pair<int, int>> pairs = {{width, height}, {height, width}, {width - 1, height - 1}};
    for (const auto& [a, b] : pairs) {
        for (const int size : {2, 4})
            for (const bool big : {false, true}) {
                const std::uint32_t max = size == 2 ? 0xFFFF : 0x7FFFFFFF;
                const std::string name = "huge-" + std::to_string(a) + (big ? "-be" : "-le") + std::to_string(size * 8);
                const std::string pattern = Encoded(a, size, big) + Encoded(b, size, big);
                replace(name, pattern, Encoded(max, size, big) + Encoded(max, size, big), TKind::Huge);
                replace(name + "-one", pattern, Encoded(0xFFFF, size, big) + Encoded(b, size, big), TKind::HugeOne);
            }
        const std::string text = std::to_string(a) + " " + std::to_string(b);
        replace("huge-" + std::to_string(a) + "-text", text, "99999999 99999999", TKind::Huge);
        replace("huge-" + std::to_string(a) + "-text-one", text, "65535 " + std::to_string(b), TKind::HugeOne);
    }
    // Little-endian TIFF entries: tag, SHORT (3) or LONG (4), count 1, value.
    for (const std::uint32_t type : {3u, 4u}) {
        const int size = type == 3 ? 2 : 4;
        const auto entry = [&](std::uint32_t tag, std::uint32_t value) {
            return Encoded(tag, 2, false) + Encoded(type, 2, false) + Encoded(1, 4, false) +
                   Encoded(value, size, false);
        };
        const std::size_t w = bytes.find(entry(256, static_cast<std::uint32_t>(width)));
        const std::size_t h = bytes.find(entry(257, static_cast<std::uint32_t>(height)));
        if (w == std::string::npos || h == std::string::npos)
            continue;
        const std::string max = Encoded(type == 3 ? 0xFFFF : 0x7FFFFFFF, size, false);
        std::string changed = bytes;
        changed.replace(w + 8, size, max);
        out.push_back({"huge-entry-one", changed, TKind::HugeOne});
        changed.replace(h + 8, size, max);
        out.push_back({"huge-entries", changed, TKind::Huge});
    }
}

std::vector<TDamaged> Damaged(const TSample& sample, const std::string& bytes)
{
    std::vector<TDamaged> damaged;
    AddTruncated(bytes, damaged);
    AddFlipped(bytes, damaged);
    AddHugeSizes(bytes, sample.Width, sample.Height, damaged);
    for (TDamaged& d : damaged)
        d.Name += sample.Extension;
    return damaged;
}

std::string FixturePath(const char* name)
{
    return std::string(TWINSIFTER_FIXTURES_DIR) + "/pictures/" + name;
}

std::string ReadFixture(const char* name)
{
    std::ifstream in(FixturePath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The samples, and from the fixtures pictures that nothing here writes.
std::vector<TSample> Seeds()
{
    std::vector<TSample> seeds = Samples();
    for (const auto& [extension, file] : {std::pair{".HEIC", "sample.heic"}, {".AVIF", "sample.avif"}})
        seeds.push_back({extension, [file](const QImage&) -> std::optional<std::string> { return ReadFixture(file); },
                         8, 8});
    return seeds;
}

TMediaReaders& Readers()
{
    return *TwinSifterMediaReaders();
}

bool Listed(const std::string& extension)
{
    const auto& list = ImageExtensionList();
    return std::binary_search(list.begin(), list.end(), extension);
}

class DamagedPictureTest : public testing::TestWithParam<TSample> {
protected:
    static void SetUpTestSuite() { SetMediaReaders(TwinSifterMediaReaders()); }

    // Finds the tree's pictures with the image method.
    void Search()
    {
        TMethodSet methods;
        methods.Include(smImage);
        list_.SetRequest(methods, {tree_.Root()}, false, "", {});
        RunFileSearch(list_, nullptr, rows_, progress_);
    }

    TempTree tree_;
    TSearchFilter filter_;
    TSearchOptions options_;
    TUseFileList list_{filter_, options_};
    TGroupRows rows_;
    TRecordingProgress progress_;
};

TEST_P(DamagedPictureTest, NothingAbortsAndBrokenFilesHaveNoSignature)
{
    const TSample& sample = GetParam();
    if (!Listed(sample.Extension))
        GTEST_SKIP() << sample.Extension << " is not decoded here";
    const std::optional<std::string> bytes = sample.Encode(Drawing(sample.Width, sample.Height));
    if (!bytes)
        GTEST_SKIP() << "this binary cannot write " << sample.Extension;
    ASSERT_TRUE(Readers().RenderPicture(TMemoryFile{std::string("intact") + sample.Extension, *bytes}, 300, 230, true));
    const std::vector<TDamaged> damaged = Damaged(sample, *bytes);

    // Read alone: nothing, or the same whole canvas each time.
    std::map<std::string, bool> broken;
    for (const TDamaged& d : damaged) {
        SCOPED_TRACE(d.Name);
        const bool isBroken = Broken(sample.Extension, d);
        broken[tree_.File(d.Name, d.Bytes)] = isBroken;
        for (const bool fit : {false, true}) {
            const auto canvas = Readers().RenderPicture(TMemoryFile{d.Name, d.Bytes}, 300, 230, fit);
            if (isBroken) {
                EXPECT_FALSE(canvas) << "fit " << fit;
            } else if (canvas) {
                EXPECT_EQ(canvas->Rgb.size(), 300u * 230u * 3u);
                EXPECT_GT(canvas->PictureWidth, 0);
                EXPECT_GT(canvas->PictureHeight, 0);
                const auto again = Readers().RenderPicture(TMemoryFile{d.Name, d.Bytes}, 300, 230, fit);
                ASSERT_TRUE(again);
                EXPECT_EQ(again->Rgb, canvas->Rgb);
            }
        }
    }

    // Found by a search: every file is there, the broken ones without a signature.
    Search();
    ASSERT_EQ(list_.Count(), static_cast<std::int32_t>(damaged.size()));
    for (std::int32_t i = 0; i < list_.Count(); ++i) {
        SCOPED_TRACE(list_.DisplayPath(i));
        if (broken.at(list_.DisplayPath(i))) {
            EXPECT_TRUE(!list_[i].Image() || !list_[i].Image()->IsValid());
            EXPECT_EQ(list_[i].Viewed.GroupOf(smImage), -1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, DamagedPictureTest, testing::ValuesIn(Seeds()),
                         [](const testing::TestParamInfo<TSample>& info) {
                             return std::string(info.param.Extension + 1);
                         });

// A TIFF header whose directory lies beyond the end of the file.
TEST(DamagedPictureFixtureTest, TiffWithoutItsDirectoryIsNoPicture)
{
    const std::string path = FixturePath("damaged.tif");
    ASSERT_EQ(std::filesystem::file_size(path), 8u);
    EXPECT_FALSE(Readers().RenderPicture(path, 300, 230, false));
}

} // namespace
} // namespace ts
