// Music tags read through TagLib from one-second clips that ffmpeg encodes at
// test time; ID3 variations are written with TagLib's own writer.

#include "media/MusicTagReader.h"

#include "engine/SearchMethods.h"
#include "fixtures/TempTree.h"
#include "shell/Settings.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QSettings>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <thread>
#include <tuple>
#include <vector>

namespace ts {
namespace {

using test::TempTree;

// The ID3v1 code page is read once per process, so the whole program gets it
// before any test runs: a private settings store, the value, then one read that
// fixes it, whatever later tests do with settings.
class TTagSettings : public ::testing::Environment {
public:
    // The config home points at a private folder through both XDG_CONFIG_HOME and QSettings, so
    // the code page is stored there and not in the user's settings.
    void SetUp() override
    {
        home_ = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(home_->isValid());
        setenv("XDG_CONFIG_HOME", home_->path().toLocal8Bit().constData(), 1);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home_->path());
        WriteStringValue("Id3v1Encoding", "windows-1251");
        TMusicTag tag;
        // Reading an empty in-memory MP3 makes the reader fetch the code page now, settling
        // windows-1251 for the rest of the process.
        ReadMusicTagMemory({"prime.mp3", {}}, tag);
    }

private:
    // home_ lives as long as the environment, since QTemporaryDir removes its folder when
    // destroyed.
    std::unique_ptr<QTemporaryDir> home_;
};
// Registered during static initialization; GoogleTest takes ownership and runs SetUp before the
// first test.
[[maybe_unused]] ::testing::Environment* const kTagSettings = ::testing::AddGlobalTestEnvironment(new TTagSettings);

// Cyrillic, accented Latin with an ampersand, and Japanese, so the text must survive as UTF-8
// through every format.
constexpr const char* kTitle = "Песня №1";
constexpr const char* kArtist = "Sänger & Band";
constexpr const char* kAlbum = "日本の歌";

// Ties the five fields by reference so that one EXPECT_EQ compares them all.
auto Fields(const TMusicTag& tag)
{
    return std::tie(tag.SongName, tag.Artist, tag.Album, tag.Duration, tag.BitRate);
}

// Filled in, so that a reader which forgets to clear shows it.
TMusicTag Stale()
{
    // Every field is non-default, a duration and bit rate of 99 included.
    return {"old title", "old artist", "old album", 99, 99};
}

// A failed read must leave every field as in a default TMusicTag.
void ExpectCleared(const TMusicTag& tag)
{
    EXPECT_EQ(Fields(tag), Fields(TMusicTag{}));
}

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct TOutcome {
    bool Read = false;
    TMusicTag Tag;
};

// Starts from a stale tag, so the outcome shows whether the reader cleared or overwrote each
// field.
TOutcome FromFile(const std::string& path)
{
    TOutcome outcome{false, Stale()};
    outcome.Read = ReadMusicTagFile(path, outcome.Tag);
    return outcome;
}

TOutcome FromMemory(std::string_view name, const std::string& bytes)
{
    TOutcome outcome{false, Stale()};
    outcome.Read = ReadMusicTagMemory({name, bytes}, outcome.Tag);
    return outcome;
}

// The memory variant sees the same bytes under the same name and must agree.
TOutcome ReadBoth(const std::string& path)
{
    // The memory read gets the bytes together with the file name alone, under which it must choose
    // the same reader as the file read.
    const TOutcome file = FromFile(path);
    const TOutcome memory = FromMemory(std::filesystem::path(path).filename().string(), Bytes(path));
    EXPECT_EQ(file.Read, memory.Read) << path;
    EXPECT_EQ(Fields(file.Tag), Fields(memory.Tag)) << path;
    // Only the file result is checked for clearing; the field comparison above carries that over
    // to the memory result.
    if (!file.Read)
        ExpectCleared(file.Tag);
    return file;
}

bool HaveFfmpeg()
{
    // The shell lookup runs once per process.
    static const bool have = std::system("command -v ffmpeg >/dev/null 2>&1") == 0;
    return have;
}

// GTEST_SKIP returns from the function it is in, so the macro only skips when used directly in a
// test body.
#define REQUIRE_FFMPEG()                                                                   \
    if (!HaveFfmpeg()) {                                                                   \
        GTEST_SKIP() << "ffmpeg is not installed (scripts/setup-deps.sh installs it)";    \
    }

// Clips are encoded once per process into one folder, by name.
std::string Clip(const std::string& name, const std::string& ffmpegArgs)
{
    // The folder and cache live for the process. A second call with the same name returns the
    // first clip, whatever ffmpegArgs it brings, so each name must stand for one set of arguments.
    static TempTree folder;
    static std::map<std::string, std::string> made;
    if (const auto found = made.find(name); found != made.end())
        return found->second;
    const std::string path = folder.Path(name);
    // A one-second 440 Hz sine, so durations near 1.0 are expected. The arguments go in unquoted,
    // while the path is single-quoted.
    const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:duration=1 " +
                                ffmpegArgs + " '" + path + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return made[name] = path;
}

std::string TaggedArgs(const std::string& codecArgs)
{
    // The tag values are wrapped in single quotes for the shell and contain none themselves.
    return codecArgs + " -metadata title='" + kTitle + "' -metadata artist='" + kArtist + "' -metadata album='" +
           kAlbum + "'";
}

// ---- Each format -----------------------------------------------------------

struct TFormat {
    const char* Name;
    const char* CodecArgs; // nullptr: Debian has no encoder
    bool Timed;            // the length is in the header TagLib reads
};

// Song.Flac tests mixed case. .oga appears with three codecs, so one extension has to serve
// several kinds of stream.
const TFormat kFormats[] = {
    {"song.mp3", "-c:a libmp3lame -b:a 128k", true},
    {"song.ogg", "-c:a libvorbis", true},
    {"vorbis.oga", "-c:a libvorbis", true},
    // ffmpeg cannot go back to put the length into Ogg FLAC's stream info.
    {"flac.oga", "-c:a flac", false},
    {"opus.oga", "-c:a libopus", true},
    {"song.opus", "-c:a libopus", true},
    {"Song.Flac", "-c:a flac", true},
    {"song.wma", "-c:a wmav2 -b:a 128k", true},
    {"song.m4a", "-c:a aac", true},
    {"song.m4b", "-c:a aac", true},
    {"song.mp4", "-c:a aac", true},
    {"song.wv", "-c:a wavpack", true},
    {"song.ape", nullptr, true},
};

// Lets GoogleTest print a format by its file name in test output.
void PrintTo(const TFormat& format, std::ostream* out)
{
    *out << format.Name;
}

class MusicTagFormatTest : public ::testing::TestWithParam<TFormat> {};

TEST_P(MusicTagFormatTest, ReadsTextLengthAndBitRate)
{
    const TFormat& format = GetParam();
    // The missing encoder is checked first, so that format is skipped even where ffmpeg is
    // installed.
    if (format.CodecArgs == nullptr)
        GTEST_SKIP() << format.Name << ": Debian has no encoder for this format";
    REQUIRE_FFMPEG();
    const TOutcome read = ReadBoth(Clip(format.Name, TaggedArgs(format.CodecArgs)));
    ASSERT_TRUE(read.Read);
    EXPECT_EQ(read.Tag.SongName, kTitle);
    EXPECT_EQ(read.Tag.Artist, kArtist);
    EXPECT_EQ(read.Tag.Album, kAlbum);
    // Untimed formats must still give their text; only their length and bit rate go unchecked.
    if (format.Timed) {
        EXPECT_NEAR(read.Tag.Duration, 1.0, 0.1);
        // kbit/s, not bit/s
        EXPECT_GT(read.Tag.BitRate, 0);
        EXPECT_LT(read.Tag.BitRate, 2000);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, MusicTagFormatTest, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<TFormat>& info) {
                             std::string name = info.param.Name;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

// ---- MP3: ID3v1 against ID3v2 ----------------------------------------------

struct TText {
    std::string Title, Artist, Album;
};

// An untagged MP3 given exactly the ID3 tags asked for.
std::string TaggedMp3(const std::string& name, const std::optional<TText>& v2, const std::optional<TText>& v1)
{
    // A folder of its own, kept for the process. Each call overwrites its named file with a fresh
    // copy of the bare clip.
    static TempTree folder;
    const std::string path = folder.Path(name);
    // The bare clip has its metadata stripped and no ID3v2 header, so only the tags written below
    // exist.
    std::filesystem::copy_file(Clip("bare.mp3", "-c:a libmp3lame -b:a 128k -map_metadata -1 -id3v2_version 0"), path,
                               std::filesystem::copy_options::overwrite_existing);
    TagLib::MPEG::File file(path.c_str());
    const auto set = [](TagLib::Tag* tag, const TText& text) {
        tag->setTitle(text.Title);
        tag->setArtist(text.Artist);
        tag->setAlbum(text.Album);
    };
    // With NoTags as the mask, StripOthers leaves no tag at all when neither tag is asked for.
    int tags = TagLib::MPEG::File::NoTags;
    if (v2) {
        set(file.ID3v2Tag(true), *v2);
        tags |= TagLib::MPEG::File::ID3v2;
    }
    if (v1) {
        set(file.ID3v1Tag(true), *v1);
        tags |= TagLib::MPEG::File::ID3v1;
    }
    // StripOthers removes every tag type outside the mask, so the file ends with exactly the
    // requested tags.
    EXPECT_TRUE(file.save(tags, TagLib::File::StripOthers, TagLib::ID3v2::v4, TagLib::File::DoNotDuplicate));
    return path;
}

TEST(MusicTagMp3Test, Id3v1WinsOnlyWithMoreOfTitleAndArtist)
{
    REQUIRE_FFMPEG();
    struct TCase {
        const char* Label;
        std::optional<TText> V2, V1;
        TText Expected;
    };
    const TText v2Full{"T2", "A2", "B2"};
    const TText v1Full{"T1", "A1", "B1"};
    // ID3v1 replaces ID3v2 only when it has more of title and artist filled. {"T2", "", "B2"}
    // counts one against ID3v1's two, so all three fields come from ID3v1. Ties keep ID3v2, and
    // album never counts, so a lone ID3v1 title beats an album-only ID3v2 and leaves the album
    // empty.
    const TCase cases[] = {
        {"ID3v2 alone", v2Full, std::nullopt, v2Full},
        {"ID3v1 alone", std::nullopt, v1Full, v1Full},
        {"both full", v2Full, v1Full, v2Full},
        {"ID3v1 has title and artist, ID3v2 a title: all three from ID3v1", TText{"T2", "", "B2"}, v1Full, v1Full},
        {"a tie keeps ID3v2, album not mixed in", TText{"T2", "A2", ""}, v1Full, {"T2", "A2", ""}},
        {"a tie of one keeps ID3v2", TText{"", "A2", "B2"}, TText{"T1", "", ""}, {"", "A2", "B2"}},
        {"album does not count", TText{"", "", "B2"}, TText{"T1", "", ""}, {"T1", "", ""}},
        {"ID3v1 with an album only", TText{"T2", "", ""}, TText{"", "", "B1"}, {"T2", "", ""}},
        {"no tags: still music", std::nullopt, std::nullopt, {}},
    };
    int index = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        // A new name for each case, since TaggedMp3 overwrites a file of the same name.
        const TOutcome read = ReadBoth(TaggedMp3("case" + std::to_string(index++) + ".mp3", c.V2, c.V1));
        // Even an MP3 without tags counts as music, read with empty text.
        ASSERT_TRUE(read.Read);
        EXPECT_EQ(read.Tag.SongName, c.Expected.Title);
        EXPECT_EQ(read.Tag.Artist, c.Expected.Artist);
        EXPECT_EQ(read.Tag.Album, c.Expected.Album);
        EXPECT_NEAR(read.Tag.Duration, 1.0, 0.1);
        EXPECT_GT(read.Tag.BitRate, 0);
    }
}

// The raw bytes of text in windows-1251, passed through TagLib as Latin-1 so
// that its writer stores them unchanged.
TagLib::String Cp1251(const char* utf8)
{
    // Turns UTF-8 text into windows-1251 bytes. Wrapping them as Latin-1 makes TagLib store each
    // byte unchanged, since ID3v1 holds one byte per character.
    QStringEncoder encoder("windows-1251");
    EXPECT_TRUE(encoder.isValid());
    const QByteArray bytes = encoder(QString::fromUtf8(utf8));
    return TagLib::String(bytes.toStdString(), TagLib::String::Latin1);
}

std::string Cp1251Mp3()
{
    // Starts from an MP3 with an empty ID3v1 tag and no ID3v2, then writes the encoded text and
    // saves ID3v1 only.
    const std::string path = TaggedMp3("cp1251.mp3", std::nullopt, TText{});
    TagLib::MPEG::File file(path.c_str());
    TagLib::ID3v1::Tag* tag = file.ID3v1Tag(true);
    tag->setTitle(Cp1251("Группа крови"));
    tag->setArtist(Cp1251("Кино"));
    tag->setAlbum(Cp1251("Звезда по имени Солнце"));
    EXPECT_TRUE(file.save(TagLib::MPEG::File::ID3v1, TagLib::File::StripOthers, TagLib::ID3v2::v4,
                          TagLib::File::DoNotDuplicate));
    return path;
}

TEST(MusicTagMp3Test, Id3v1IsDecodedWithTheConfiguredCodePage)
{
    REQUIRE_FFMPEG();
    // The setting must be the one TTagSettings wrote, or another code page would be under test.
    ASSERT_EQ(ReadStringValue("Id3v1Encoding", ""), "windows-1251");
    const TOutcome read = ReadBoth(Cp1251Mp3());
    ASSERT_TRUE(read.Read);
    EXPECT_EQ(read.Tag.SongName, "Группа крови");
    EXPECT_EQ(read.Tag.Artist, "Кино");
    EXPECT_EQ(read.Tag.Album, "Звезда по имени Солнце");
}

// ---- Files that are no music -----------------------------------------------

TEST(MusicTagDamageTest, EmptyAndGarbageFilesAreNoMusic)
{
    TempTree tree;
    std::vector<std::string> extensions = MusicExtensions();
    // .MP4 in capitals joins the names tried: IsMusicFileName rejects .mp4, though song.mp4 reads
    // as music above.
    extensions.push_back(".MP4");
    std::string text;
    // 500 repeats of a 25-character sentence, 12500 bytes of plain text.
    for (int i = 0; i < 500; ++i)
        text += "this is no music at all; ";
    for (const std::string& ext : extensions) {
        for (const std::string kind : {"empty", "text", "random"}) {
            const std::string name = kind + ext;
            SCOPED_TRACE(name);
            const std::string path = kind == "empty"  ? tree.File(name, "")
                                     : kind == "text" ? tree.File(name, text)
                                                      : tree.SizedFile(name, 64 * 1024, 7);
            // Every kind must be refused under every name, with the same answer from memory.
            EXPECT_FALSE(ReadBoth(path).Read);
        }
    }
}

TEST(MusicTagDamageTest, TruncatedAndCorruptedFilesNeverCrash)
{
    REQUIRE_FFMPEG();
    TempTree tree;
    for (const TFormat& format : kFormats) {
        if (format.CodecArgs == nullptr)
            continue;
        // Every damage starts from the full tagged clip, which must exceed 1000 bytes.
        const std::string whole = Bytes(Clip(format.Name, TaggedArgs(format.CodecArgs)));
        ASSERT_GT(whole.size(), 1000u) << format.Name;
        struct TDamage {
            std::string Label;
            std::string Bytes;
            bool NoMusic; // too little left for any reader
        };
        std::vector<TDamage> damages;
        // Cuts to 1, 4 and 12 bytes leave too little for any reader and must be refused.
        for (const std::size_t cut : {std::size_t(1), std::size_t(4), std::size_t(12)})
            damages.push_back({"cut to " + std::to_string(cut), whole.substr(0, cut), true});
        // Larger cuts and the damages below may or may not read. ReadBoth still demands that both
        // variants agree and that a refused read leaves a cleared tag.
        for (const std::size_t cut : {whole.size() / 4, whole.size() / 2, whole.size() - 1})
            damages.push_back({"cut to " + std::to_string(cut), whole.substr(0, cut), false});
        std::string zeroedHead = whole;
        std::fill_n(zeroedHead.begin(), 64, '\0');
        damages.push_back({"head zeroed", zeroedHead, false});
        std::string flipped = whole;
        // Every 97th byte from offset 5 on is inverted.
        for (std::size_t i = 5; i < flipped.size(); i += 97)
            flipped[i] = static_cast<char>(~flipped[i]);
        damages.push_back({"bytes flipped", flipped, false});
        std::string overwritten = whole;
        // 1024 bytes of 0xFF are written from a third of the way in.
        std::fill_n(overwritten.begin() + static_cast<std::ptrdiff_t>(whole.size() / 3), 1024, '\xFF');
        damages.push_back({"middle overwritten", overwritten, false});

        for (const TDamage& damage : damages) {
            SCOPED_TRACE(std::string(format.Name) + ", " + damage.Label);
            // The same name is rewritten for each damage, keeping the extension that selects the
            // reader.
            const TOutcome read = ReadBoth(tree.File(format.Name, damage.Bytes));
            if (damage.NoMusic) {
                EXPECT_FALSE(read.Read);
            }
        }
    }
}

TEST(MusicTagDamageTest, PathsThatAreNoReadableFile)
{
    TempTree tree;
    tree.Fifo("pipe.mp3"); // opening it would wait for a writer forever
    tree.Folder("folder.flac");
    // Only the file variant applies, as none of these paths has bytes to hand over.
    for (const std::string& path : {tree.Path("pipe.mp3"), tree.Path("folder.flac"), tree.Path("missing.ogg")}) {
        SCOPED_TRACE(path);
        // Each path must give false and a cleared tag.
        const TOutcome read = FromFile(path);
        EXPECT_FALSE(read.Read);
        ExpectCleared(read.Tag);
    }
}

TEST(MusicTagDamageTest, OtherExtensionsAreNotRead)
{
    REQUIRE_FFMPEG();
    TempTree tree;
    const std::string mp3 = Bytes(Clip("song.mp3", TaggedArgs("-c:a libmp3lame -b:a 128k")));
    // The same MP3 bytes under other names are refused, so the name decides whether a file is read
    // at all.
    for (const char* name : {"song.txt", "song", "song.mp3.bak", "song.mp2"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ReadBoth(tree.File(name, mp3)).Read);
    }
    // TagLib 1.13 finds neither length nor tags in raw ADTS, hence no ".AAC" music.
    EXPECT_FALSE(ReadBoth(Clip("song.aac", TaggedArgs("-c:a aac"))).Read);
}

// ---- Which names are music -------------------------------------------------

TEST(MusicExtensionsTest, NamesByExtensionInAnyCase)
{
    const std::vector<std::string>& list = MusicExtensions();
    // A sorted list with no equal neighbours lists no extension twice.
    EXPECT_TRUE(std::ranges::is_sorted(list));
    EXPECT_EQ(std::ranges::adjacent_find(list), list.end());
    // Every listed extension is accepted after a one-letter stem.
    for (const std::string& ext : list)
        EXPECT_TRUE(IsMusicFileName("a" + ext)) << ext;

    // Case does not matter. The bare word "mp3", a name ending in ".txt" and the empty name are
    // refused, as are aac and mp4.
    const std::pair<const char*, bool> cases[] = {
        {"a.mp3", true},  {"B.Flac", true},  {"c.OPUS", true}, {"d.m4b", true},     {"e.Wv", true},
        {"k.aac", false}, {"l.mp4", false},  {"mp3", false},   {"m.mp3.txt", false}, {"", false},
    };
    for (const auto& [name, music] : cases)
        EXPECT_EQ(IsMusicFileName(name), music) << name;
}

// ---- Several threads at once -----------------------------------------------

TEST(MusicTagThreadTest, ConcurrentReadsGiveTheSameTags)
{
    REQUIRE_FFMPEG();
    // The windows-1251 MP3 joins the clips, so code-page decoding also runs in parallel.
    std::vector<std::string> paths{Cp1251Mp3()};
    for (const TFormat& format : kFormats)
        if (format.CodecArgs != nullptr)
            paths.push_back(Clip(format.Name, TaggedArgs(format.CodecArgs)));
    // A serial pass first gives each file's expected outcome.
    std::vector<TOutcome> serial;
    for (const std::string& path : paths)
        serial.push_back(FromFile(path));

    constexpr int kThreads = 4;
    std::vector<std::vector<TOutcome>> parallel(kThreads);
    {
        // The jthreads join when this block ends, so every result is in place before the checks.
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                // Three rounds keep the threads overlapping; only the last round's results are
                // kept.
                for (int round = 0; round < 3; ++round)
                    for (std::size_t i = 0; i < paths.size(); ++i) {
                        // Alternate the variants so both run side by side.
                        const std::size_t at = (i + static_cast<std::size_t>(t)) % paths.size();
                        TOutcome read;
                        // Each thread starts at its own offset into paths, and the parity of round
                        // + t picks the file or memory reader. Different threads thus read
                        // different files with both variants at once.
                        read.Read = (round + t) % 2 == 0
                                        ? ReadMusicTagFile(paths[at], read.Tag)
                                        : ReadMusicTagMemory({std::filesystem::path(paths[at]).filename().string(),
                                                              Bytes(paths[at])},
                                                             read.Tag);
                        // Each thread appends only to parallel[t], its own vector.
                        if (round == 2)
                            parallel[t].push_back(read);
                    }
            });
    }
    for (int t = 0; t < kThreads; ++t)
        for (std::size_t i = 0; i < paths.size(); ++i) {
            // The same rotation maps a recorded result back to the serial outcome of its file.
            const std::size_t at = (i + static_cast<std::size_t>(t)) % paths.size();
            EXPECT_EQ(parallel[t][i].Read, serial[at].Read) << paths[at];
            EXPECT_EQ(Fields(parallel[t][i].Tag), Fields(serial[at].Tag)) << paths[at];
        }
}

} // namespace
} // namespace ts
