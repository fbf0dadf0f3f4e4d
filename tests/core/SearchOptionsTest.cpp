/*
 * Tests the duplicate-search options: their text form of <Key=Value> pairs, how ReadText parses
 * flags and percentages and reports bad ones, and the MatchMusic and MatchProperties comparisons,
 * which return 0 for alike and -1 for different. Every comparison case runs twice, once on full
 * records and once on the keys that MakeMusicKey and MakePropertyKey build, so the two paths must
 * agree. FileStem, FileExtension and UpperExtension are checked for how a name splits at its dots.
 */
#include "engine/SearchOptions.h"

#include "engine/FileRecord.h"
#include "engine/SearchMethods.h"
#include "shell/Diverse.h"

#include <gtest/gtest.h>

#include <string>

namespace ts {
namespace {

// The text of default options: every flag is 1 except SearchForDuplicateFolders, every percentage
// is 100, and the keys come in a fixed order.
constexpr const char* kDefaultText =
    "<UseMusicTagArtist=1><MusicTagArtistPercent=100><UseMusicTagSong=1><MusicTagSongPercent=100>"
    "<UseMusicTagAlbumDiffer=1><UseFilePropertyName=1><FilePropertyNamePercent=100><UseFilePropertyExt=1>"
    "<FilePropertyExtPercent=100><UseFilePropertySize=1><SearchForDuplicateFolders=0>";

// Moves every field away from its default, so the round-trip and SetDefaults tests notice any
// field that one of them leaves out.
TSearchOptions NonDefaultOptions()
{
    TSearchOptions options;
    options.UseMusicTagArtist = false;
    options.MusicTagArtistPercent = 70;
    options.UseMusicTagSong = false;
    options.MusicTagSongPercent = 85;
    options.UseMusicTagAlbumDiffer = false;
    options.UseFilePropertyName = false;
    options.FilePropertyNamePercent = 80;
    options.UseFilePropertyExt = false;
    options.FilePropertyExtPercent = 0;
    options.UseFilePropertySize = false;
    options.SearchForDuplicateFolders = true;
    return options;
}

TEST(SearchOptionsTextTest, DefaultsWriteTheKnownLine)
{
    EXPECT_EQ(TSearchOptions().WriteText(), kDefaultText);
}

TEST(SearchOptionsTextTest, SetDefaultsRestoresEveryField)
{
    TSearchOptions options = NonDefaultOptions();
    options.SetDefaults();
    // SetDefaults must give the same state as the default constructor, as compared with
    // operator==.
    EXPECT_EQ(options, TSearchOptions());
}

TEST(SearchOptionsTextTest, RoundTripsEveryField)
{
    const TSearchOptions written = NonDefaultOptions();
    EXPECT_EQ(written.WriteText(),
              "<UseMusicTagArtist=0><MusicTagArtistPercent=70><UseMusicTagSong=0><MusicTagSongPercent=85>"
              "<UseMusicTagAlbumDiffer=0><UseFilePropertyName=0><FilePropertyNamePercent=80><UseFilePropertyExt=0>"
              "<FilePropertyExtPercent=0><UseFilePropertySize=0><SearchForDuplicateFolders=1>");
    TSearchOptions read;
    read.ReadText(written.WriteText());
    EXPECT_EQ(read, written);

    // Reading the default line over non-default values restores every field, so each key present
    // overwrites its field.
    read.ReadText(kDefaultText);
    EXPECT_EQ(read, TSearchOptions());
}

struct TFlagCase {
    const char* Line;
    bool Expected;
};

class SearchOptionsFlagTest : public testing::TestWithParam<TFlagCase> {};

TEST_P(SearchOptionsFlagTest, OnlyOneReadsTrue)
{
    TSearchOptions options;
    // Starting from the opposite value catches a ReadText that leaves the flag untouched. The four
    // percentages are appended because a missing one throws, as a test further down shows.
    options.SearchForDuplicateFolders = !GetParam().Expected;
    options.ReadText(std::string(GetParam().Line) +
                     "<MusicTagArtistPercent=1><MusicTagSongPercent=1><FilePropertyNamePercent=1>"
                     "<FilePropertyExtPercent=1>");
    EXPECT_EQ(options.SearchForDuplicateFolders, GetParam().Expected) << GetParam().Line;
}

// Only the digit 1, with blanks around it allowed, reads as true; "True", "-1", "11", an empty
// value and an absent key all give false.
INSTANTIATE_TEST_SUITE_P(
    Values, SearchOptionsFlagTest,
    testing::Values(TFlagCase{"<SearchForDuplicateFolders=1>", true}, TFlagCase{"<SearchForDuplicateFolders= 1 >", true},
                    TFlagCase{"<SearchForDuplicateFolders=0>", false}, TFlagCase{"<SearchForDuplicateFolders=True>", false},
                    TFlagCase{"<SearchForDuplicateFolders=-1>", false}, TFlagCase{"<SearchForDuplicateFolders=>", false},
                    TFlagCase{"<SearchForDuplicateFolders=11>", false}, TFlagCase{"", false}));

TEST(SearchOptionsTextTest, PercentageAllowsSurroundingBlanks)
{
    TSearchOptions options;
    // Percentages parse as signed integers with an optional '+' and surrounding blanks, and with
    // no range check, so -5 is kept.
    options.ReadText("<MusicTagArtistPercent= 85 ><MusicTagSongPercent=-5><FilePropertyNamePercent=0>"
                     "<FilePropertyExtPercent=+7>");
    EXPECT_EQ(options.MusicTagArtistPercent, 85);
    EXPECT_EQ(options.MusicTagSongPercent, -5);
    EXPECT_EQ(options.FilePropertyNamePercent, 0);
    EXPECT_EQ(options.FilePropertyExtPercent, 7);
}

// The song percentage pair, empty for a missing key.
class SearchOptionsBadPercentTest : public testing::TestWithParam<const char*> {};

TEST_P(SearchOptionsBadPercentTest, ThrowsNamingTheKeyAndKeepsEarlierValues)
{
    TSearchOptions options;
    // Two keys before the song percentage, the parameter in its place, and two keys after it that
    // must not be applied.
    const std::string line = std::string("<UseMusicTagArtist=0><MusicTagArtistPercent=60><UseMusicTagSong=0>") +
                             GetParam() + "<UseFilePropertySize=0><FilePropertyNamePercent=50>";
    try {
        options.ReadText(line);
        FAIL() << "no error for " << line;
    } catch (const EConvertError& error) {
        EXPECT_NE(std::string(error.what()).find("MusicTagSongPercent"), std::string::npos) << error.what();
    }
    // Values read before the failure stay set. UseFilePropertySize keeps its default although the
    // line gives 0, so ReadText reads keys in its own order and stops at the first bad one.
    EXPECT_FALSE(options.UseMusicTagArtist);
    EXPECT_EQ(options.MusicTagArtistPercent, 60);
    EXPECT_FALSE(options.UseMusicTagSong);
    // Fields after the bad one are untouched.
    EXPECT_TRUE(options.UseMusicTagAlbumDiffer);
    EXPECT_TRUE(options.UseFilePropertySize);
    EXPECT_EQ(options.FilePropertyNamePercent, 100);
}

// Rejected values: empty, letters, a trailing '%', a fraction, and an eleven-digit number.
INSTANTIATE_TEST_SUITE_P(Values, SearchOptionsBadPercentTest,
                         testing::Values("", "<MusicTagSongPercent=>", "<MusicTagSongPercent=abc>",
                                         "<MusicTagSongPercent=70%>", "<MusicTagSongPercent=7.5>",
                                         "<MusicTagSongPercent=99999999999>"));

// One case: the artist, song and album tags of two files, the options under test, and the expected
// result, 0 for alike and -1 for different.
struct TMusicCase {
    const char* Name;
    const char* ArtistA;
    const char* ArtistB;
    const char* SongA;
    const char* SongB;
    const char* AlbumA;
    const char* AlbumB;
    bool UseArtist;
    int ArtistPercent;
    bool UseSong;
    int SongPercent;
    bool UseAlbum;
    int Expected;
};

class MatchMusicTest : public testing::TestWithParam<TMusicCase> {};

TEST_P(MatchMusicTest, AppliesTheEnabledConditions)
{
    const TMusicCase& c = GetParam();
    TSearchOptions options;
    options.UseMusicTagArtist = c.UseArtist;
    options.MusicTagArtistPercent = c.ArtistPercent;
    options.UseMusicTagSong = c.UseSong;
    options.MusicTagSongPercent = c.SongPercent;
    options.UseMusicTagAlbumDiffer = c.UseAlbum;
    // EditMusicTag gives writable tags; a record never given tags compares as if all its tags were
    // empty, as the test below shows.
    TUseFileProperty a, b;
    a.EditMusicTag().Artist = c.ArtistA;
    a.EditMusicTag().SongName = c.SongA;
    a.EditMusicTag().Album = c.AlbumA;
    b.EditMusicTag().Artist = c.ArtistB;
    b.EditMusicTag().SongName = c.SongB;
    b.EditMusicTag().Album = c.AlbumB;

    EXPECT_EQ(options.MatchMusic(a, b), c.Expected) << c.Name;
    // The same case run through the keys, which must give the same answer.
    EXPECT_EQ(options.MatchMusic(MakeMusicKey(a), MakeMusicKey(b)), c.Expected) << c.Name;
}

// Worked rows: "The Singers" against "Singers" passes at 70 and fails at 71, so their score is at
// least 70 but under 71. Artist and song ignore case and punctuation. Empty artists score too low
// to pass 100, yet pass at 0. Albums compare byte for byte, with case and trailing blanks
// included.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchMusicTest,
    testing::Values(
        TMusicCase{"same tags", "Mono", "Mono", "Life in Mono", "Life in Mono", "Formica Blues", "Formica Blues",
                   true, 100, true, 100, true, 0},
        TMusicCase{"punctuation and case", "Mono", "MONO!", "Life in Mono", "life-in-mono", "A", "A",
                   true, 100, true, 100, true, 0},
        TMusicCase{"artist exactly at threshold", "The Singers", "Singers", "Song", "Song", "", "",
                   true, 70, true, 100, true, 0},
        TMusicCase{"artist below threshold", "The Singers", "Singers", "Song", "Song", "", "",
                   true, 71, true, 100, true, -1},
        TMusicCase{"artist off", "The Singers", "Other Band", "Song", "Song", "", "",
                   false, 100, true, 100, true, 0},
        TMusicCase{"song below threshold", "Mono", "Mono", "Life in Mono", "Slimcea Girl", "", "",
                   true, 100, true, 10, true, -1},
        TMusicCase{"song off", "Mono", "Mono", "Life in Mono", "Slimcea Girl", "", "",
                   true, 100, false, 100, true, 0},
        TMusicCase{"empty artists are not alike", "", "", "Song", "Song", "", "",
                   true, 100, true, 100, true, -1},
        TMusicCase{"zero threshold lets anything through", "", "Mono", "Song", "Song", "", "",
                   true, 0, true, 100, true, 0},
        TMusicCase{"album compared as written", "Mono", "Mono", "Song", "Song", "Best Of", "best of",
                   true, 100, true, 100, true, -1},
        TMusicCase{"album blanks count", "Mono", "Mono", "Song", "Song", "Best Of", "Best Of ",
                   true, 100, true, 100, true, -1},
        TMusicCase{"album off", "Mono", "Mono", "Song", "Song", "Best Of", "Greatest Hits",
                   true, 100, true, 100, false, 0},
        TMusicCase{"nothing enabled", "A", "B", "C", "D", "E", "F", false, 100, false, 100, false, 0}));

TEST(MatchMusicTest, RecordWithoutTagsHasEmptyTags)
{
    TSearchOptions options;
    options.UseMusicTagArtist = false;
    options.UseMusicTagSong = false;
    TUseFileProperty untagged, tagged;
    tagged.EditMusicTag().Album = "Album";
    // Both records have empty albums, so the album check, on by default, finds them alike; against
    // "Album" it finds them different.
    EXPECT_EQ(options.MatchMusic(untagged, TUseFileProperty()), 0);
    EXPECT_EQ(options.MatchMusic(untagged, tagged), -1);
}

TEST(FileNamePartsTest, ALeadingDotStartsTheNameNotAnExtension)
{
    struct TCase {
        const char* Name;
        const char* Stem;
        const char* Extension;
    };
    // The last dot starts the extension unless it belongs to the run of dots that opens the name:
    // "..x.y" splits into "..x" and ".y", "a." keeps "." as its extension, and "..." is all stem.
    const TCase cases[] = {
        {"report.doc", "report", ".doc"}, {"a.tar.gz", "a.tar", ".gz"},    {"Makefile", "Makefile", ""},
        {".bashrc", ".bashrc", ""},        {".config.old", ".config", ".old"}, {"..hidden", "..hidden", ""},
        {"..x.y", "..x", ".y"},            {"a.", "a", "."},                 {"...", "...", ""},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(FileStem(c.Name), c.Stem) << c.Name;
        EXPECT_EQ(FileExtension(c.Name), c.Extension) << c.Name;
        // UpperExtension takes a whole path. The dot in a directory name must not count, and the
        // result is the ASCII uppercase of the extension.
        EXPECT_EQ(UpperExtension(std::string("/home/.ann/") + c.Name), AsciiUpper(c.Extension)) << c.Name;
    }
}

// One case: two file names and sizes, the options under test, and the expected 0 or -1.
struct TPropertyCase {
    const char* Name;
    const char* FileA;
    const char* FileB;
    std::int64_t SizeA;
    std::int64_t SizeB;
    bool UseSize;
    bool UseName;
    int NamePercent;
    bool UseExt;
    int ExtPercent;
    int Expected;
};

class MatchPropertiesTest : public testing::TestWithParam<TPropertyCase> {};

TEST_P(MatchPropertiesTest, AppliesTheEnabledConditions)
{
    const TPropertyCase& c = GetParam();
    TSearchOptions options;
    options.UseFilePropertySize = c.UseSize;
    options.UseFilePropertyName = c.UseName;
    options.FilePropertyNamePercent = c.NamePercent;
    options.UseFilePropertyExt = c.UseExt;
    options.FilePropertyExtPercent = c.ExtPercent;
    TUseFileProperty a, b;
    a.Item.FileName = c.FileA;
    a.Item.Size = c.SizeA;
    b.Item.FileName = c.FileB;
    b.Item.Size = c.SizeB;

    EXPECT_EQ(options.MatchProperties(a, b), c.Expected) << c.Name;
    EXPECT_EQ(options.MatchProperties(MakePropertyKey(a), MakePropertyKey(b)), c.Expected) << c.Name;
}

// 3 GiB; adding 1 << 32 leaves the low 32 bits equal, so only a full 64-bit comparison tells the
// sizes apart.
constexpr std::int64_t k3GiB = 3LL << 30;

// Worked rows: stems "holiday2005" and "Holiday2006" pass at 80 and fail at 91, and "htm" and
// "html" pass at 80 and fail at 81, while "jpg" and "jpeg" fail even at 1. Two missing extensions
// count as equal, but a missing one against a present one does not. ASCII and the Cyrillic pair
// fold case, while invalid bytes are compared unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchPropertiesTest,
    testing::Values(
        TPropertyCase{"case differs only", "report.doc", "REPORT.DOC", 10, 10, true, true, 100, true, 100, 0},
        TPropertyCase{"size differs", "report.doc", "report.doc", 10, 11, true, true, 100, true, 100, -1},
        TPropertyCase{"sizes differ above 32 bits", "a.iso", "a.iso", k3GiB, k3GiB + (1LL << 32), true, true, 100,
                      true, 100, -1},
        TPropertyCase{"stem differs", "report.doc", "report1.doc", 10, 10, true, true, 100, true, 100, -1},
        TPropertyCase{"stem at threshold", "holiday2005.jpg", "Holiday2006.JPG", 10, 10, true, true, 80, true, 100, 0},
        TPropertyCase{"stem below threshold", "holiday2005.jpg", "holiday2006.jpg", 10, 10, true, true, 91, true, 100,
                      -1},
        TPropertyCase{"extension at threshold", "index.htm", "index.html", 10, 10, true, true, 100, true, 80, 0},
        TPropertyCase{"extension below threshold", "index.htm", "index.html", 10, 10, true, true, 100, true, 81, -1},
        TPropertyCase{"short extensions share no chunk", "a.jpg", "a.jpeg", 10, 10, true, true, 100, true, 1, -1},
        TPropertyCase{"no extensions are equal", "README", "README", 10, 10, true, true, 100, true, 100, 0},
        TPropertyCase{"no extensions at a low threshold", "Makefile", "makefile", 10, 10, true, true, 100, true, 20,
                      0},
        TPropertyCase{"no extensions, extension off", "README", "README", 10, 10, true, true, 100, false, 100, 0},
        TPropertyCase{"no extension against one", "LICENSE", "LICENSE.txt", 10, 10, true, true, 100, true, 20, -1},
        TPropertyCase{"dot files are names", ".profile", ".PROFILE", 10, 10, true, true, 100, true, 100, 0},
        TPropertyCase{"dot files at a low threshold", ".bashrc", ".bashrc", 10, 10, true, true, 20, true, 20, 0},
        TPropertyCase{"dot files, stem off", ".profile", ".PROFILE", 10, 10, true, false, 100, true, 100, 0},
        TPropertyCase{"dot file against an extension", ".bashrc", "x.bashrc", 10, 10, true, false, 100, true, 20,
                      -1},
        TPropertyCase{"dot file with an extension", ".config.old", ".CONFIG.OLD", 10, 10, true, true, 100, true, 100,
                      0},
        TPropertyCase{"dot file, other extension", ".config.old", ".config.bak", 10, 10, true, true, 100, true, 100,
                      -1},
        TPropertyCase{"last dot starts the extension", "a.tar.gz", "A.TAR.GZ", 10, 10, true, true, 100, true, 100, 0},
        TPropertyCase{"cyrillic case", "\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82.doc",
                      "\xD0\x9E\xD0\xA2\xD0\xA7\xD0\x81\xD0\xA2.DOC", 10, 10, true, true, 100, true, 100, 0},
        TPropertyCase{"invalid bytes stay distinct", "caf\xE9.txt", "caf\xC9.txt", 10, 10, true, true, 100, true, 100,
                      -1},
        TPropertyCase{"invalid bytes match themselves", "caf\xE9.txt", "CAF\xE9.TXT", 10, 10, true, true, 100, true,
                      100, 0},
        TPropertyCase{"only size", "a.txt", "zzz.bin", 10, 10, true, false, 100, false, 100, 0},
        TPropertyCase{"only size, sizes differ", "a.txt", "a.txt", 10, 11, true, false, 100, false, 100, -1},
        TPropertyCase{"nothing enabled", "a.txt", "zzz.bin", 10, 99, false, false, 100, false, 100, 0}));

} // namespace
} // namespace ts
