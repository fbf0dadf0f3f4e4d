/*
 * Tests the one-line text form of a file record. RecordToLine writes a record's fields as a flat
 * run of <Key=value> pairs, and RecordFromLine reads such a line back into a TUseFileProperty,
 * interning the folder into a FolderTable. MakeRecord builds a record from a TRecordValues set of
 * plain values, so each test changes only the fields it needs. The tests check key order, the
 * exact text of known values, round trips with and without escaping, reads that stop at the first
 * value that does not convert, flag and number parsing, and the nesting quirks of unescaped lines.
 * Reading uses a fresh FolderTable, so the folder must come from the line text alone.
 */
#include "engine/FileRecord.h"
#include "engine/FolderTable.h"
#include "engine/KeyValueText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ts {
namespace {

// Keys at nesting level zero, in line order.
std::vector<std::string> TopLevelKeys(const std::string& line)
{
    std::vector<std::string> keys;
    int depth = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '<') {
            // Only a '<' at depth zero starts a key, which runs up to the next '='. For
            // "<A=x><B=y>", both A and B are collected. A '<' inside a value raises the depth and
            // hides the keys after it until a '>' brings the depth back to zero.
            if (depth == 0)
                keys.push_back(line.substr(i + 1, line.find('=', i) - i - 1));
            ++depth;
        } else if (line[i] == '>') {
            // A stray '>' can drive the depth below zero. The next '<' then only brings it back to
            // zero, so that key is not collected.
            --depth;
        }
    }
    return keys;
}

// Every cell gets values from its column i and row j, so that two images compare cell by cell. For
// example, cell [1][2] holds {1*25+2, 100+1+2} = {27, 103}.
TDataImage SampleImage()
{
    TDataImage image;
    image.CRC = 1234567;
    for (int i = 0; i < TDataImage::kColumns; ++i)
        for (int j = 0; j < TDataImage::kRows; ++j)
            image.Cells[i][j] = {i * 25 + j, 100 + i + j};
    return image;
}

// The defaults describe a complete record whose code and tags were both read, with no image
// attached.
struct TRecordValues {
    std::string Folder = "/home/ann/";
    std::string Name = "song.mp3";
    std::int64_t Size = 4096;
    std::int32_t Code = 873187033;
    std::string Md5 = "25F9E794323B453885F5181F1B624D0B";
    std::string Song = "Song";
    std::string Artist = "Artist";
    std::string Album = "Album";
    double Duration = 245.76;
    double BitRate = 192;
    bool WhatReadCode = true;
    bool WhatReadMp3 = true;
    bool Image = false;
};

// The folder is interned into the table passed in, so the same table must go to RecordToLine for
// the path to print.
TUseFileProperty MakeRecord(const TRecordValues& values, FolderTable& folders)
{
    TUseFileProperty record;
    record.Item.PathIndex = folders.Intern(values.Folder);
    record.Item.FileName = values.Name;
    record.Item.Size = values.Size;
    record.Item.Code = values.Code;
    // The digest is set only when the text converts. An empty Md5, as in Unread, leaves the
    // record's own digest, which the round trip expects to print as empty.
    if (const auto digest = TMd5Digest::FromText(values.Md5))
        record.Item.MD5 = *digest;
    TMusicTag& tag = record.EditMusicTag();
    tag.SongName = values.Song;
    tag.Artist = values.Artist;
    tag.Album = values.Album;
    tag.Duration = values.Duration;
    tag.BitRate = values.BitRate;
    record.WhatRead_Code = values.WhatReadCode;
    record.WhatRead_Mp3 = values.WhatReadMp3;
    // An image is attached only on request, so the round trip can check Image() against this flag.
    if (values.Image)
        record.SetImage(std::make_unique<TDataImage>(SampleImage()));
    return record;
}

TEST(RecordLineTest, WritesTheKeysInOrder)
{
    FolderTable folders;
    const std::string archive = "q1q";
    // These are the twelve keys every record writes, whatever its values.
    const std::vector<std::string> base = {"Main_Path", "Main_FileName", "Main_Size", "Main_Code",
                                           "Main_MD5", "Mp3_SongName", "Mp3_Artist", "Mp3_Album",
                                           "Mp3_Duration", "Mp3_BitRate", "WhatRead_Code", "WhatRead_Mp3"};
    // An attached image adds DataImage after the base keys. A non-null archive pointer adds
    // TempArchiveIndexs last.
    std::vector<std::string> withBoth = base;
    withBoth.push_back("DataImage");
    withBoth.push_back("TempArchiveIndexs");

    TRecordValues plain;
    // Escaping on, no image and no archive pointer give exactly the base keys, so escaping never
    // adds or drops a key.
    EXPECT_EQ(TopLevelKeys(RecordToLine(MakeRecord(plain, folders), folders, true, nullptr)), base);
    TRecordValues image;
    image.Image = true;
    EXPECT_EQ(TopLevelKeys(RecordToLine(MakeRecord(image, folders), folders, false, &archive)), withBoth);
}

TEST(RecordLineTest, WritesTheKnownValues)
{
    FolderTable folders;
    TRecordValues values;
    // With this flag cleared, the line shows both spellings: true is written as "-1" and false as
    // "0".
    values.WhatReadMp3 = false;
    EXPECT_EQ(RecordToLine(MakeRecord(values, folders), folders, false, nullptr),
              "<Main_Path=/home/ann/><Main_FileName=song.mp3><Main_Size=4096><Main_Code=873187033>"
              "<Main_MD5=25F9E794323B453885F5181F1B624D0B><Mp3_SongName=Song><Mp3_Artist=Artist>"
              "<Mp3_Album=Album><Mp3_Duration=245.76><Mp3_BitRate=192><WhatRead_Code=-1><WhatRead_Mp3=0>");

    // Only the path and name are set here, so every other field shows its default: zero for
    // numbers and empty for texts.
    TUseFileProperty bare;
    bare.Item.PathIndex = folders.Intern("/");
    bare.Item.FileName = "x";
    // A pointer to an empty string still writes TempArchiveIndexs with an empty value, while
    // nullptr leaves the key out.
    const std::string empty = "";
    EXPECT_EQ(RecordToLine(bare, folders, true, &empty),
              "<Main_Path=/><Main_FileName=x><Main_Size=0><Main_Code=0><Main_MD5=><Mp3_SongName=><Mp3_Artist=>"
              "<Mp3_Album=><Mp3_Duration=0><Mp3_BitRate=0><WhatRead_Code=0><WhatRead_Mp3=0><TempArchiveIndexs=>");
}

// ArchiveIndexes is null for a plain file and "" for an archive without members. Escaped picks the
// writing and reading mode.
struct TRoundTripCase {
    const char* Label;
    TRecordValues Values;
    bool Escaped;
    const char* ArchiveIndexes = nullptr;
};

// Google Test calls this to show a failing case by its label instead of dumping the struct's
// bytes.
void PrintTo(const TRoundTripCase& c, std::ostream* os)
{
    *os << c.Label;
}

class RecordRoundTripTest : public testing::TestWithParam<TRoundTripCase> {};

TEST_P(RecordRoundTripTest, WrittenReadAndWrittenAgainIsTheSameLine)
{
    const TRoundTripCase& c = GetParam();
    FolderTable folders;
    const TUseFileProperty written = MakeRecord(c.Values, folders);
    // The indexes are copied into a std::string so that a pointer to one can be passed, and the
    // pointer is passed only when the case has indexes.
    std::string indexes = c.ArchiveIndexes ? c.ArchiveIndexes : "";
    const std::string* archive = c.ArchiveIndexes ? &indexes : nullptr;
    const std::string line = RecordToLine(written, folders, c.Escaped, archive);

    FolderTable readFolders;
    std::string readIndexes;
    // The last argument receives the TempArchiveIndexs value read from the line.
    const TUseFileProperty read = RecordFromLine(line, readFolders, c.Escaped, &readIndexes);
    EXPECT_EQ(readFolders.Text(read.Item.PathIndex), c.Values.Folder);
    EXPECT_EQ(read.Item.FileName, c.Values.Name);
    EXPECT_EQ(read.Item.Size, c.Values.Size);
    EXPECT_EQ(read.Item.Code, c.Values.Code);
    EXPECT_EQ(read.Item.MD5.Text(), c.Values.Md5);
    EXPECT_EQ(read.MusicTag().SongName, c.Values.Song);
    EXPECT_EQ(read.MusicTag().Artist, c.Values.Artist);
    EXPECT_EQ(read.MusicTag().Album, c.Values.Album);
    // Duration is compared exactly, so a value such as 245.76 must survive text and back without
    // drift.
    EXPECT_EQ(read.MusicTag().Duration, c.Values.Duration);
    EXPECT_EQ(read.WhatRead_Code, c.Values.WhatReadCode);
    EXPECT_EQ(read.WhatRead_Mp3, c.Values.WhatReadMp3);
    EXPECT_EQ(read.Image() != nullptr, c.Values.Image);
    EXPECT_EQ(readIndexes, indexes);

    // Writing the read record again must give the same bytes. This also covers what the field
    // checks skip, such as BitRate and the image cells.
    EXPECT_EQ(RecordToLine(read, readFolders, c.Escaped, archive ? &readIndexes : nullptr), line);
}

TRecordValues Named(std::string folder, std::string name)
{
    TRecordValues values;
    values.Folder = std::move(folder);
    values.Name = std::move(name);
    return values;
}

TRecordValues WithImage()
{
    TRecordValues values;
    values.Name = "photo.jpg";
    values.Image = true;
    return values;
}

// This models a file never read: the flags are cleared and the code, digest and tags are empty or
// zero.
TRecordValues Unread()
{
    TRecordValues values;
    values.Code = 0;
    values.Md5 = "";
    values.Song = values.Artist = values.Album = "";
    values.Duration = values.BitRate = 0;
    values.WhatReadCode = values.WhatReadMp3 = false;
    return values;
}

// The size is past the 32-bit range and the code is negative, which checks the 64-bit size and the
// signed code on both sides.
TRecordValues Large()
{
    TRecordValues values;
    values.Size = 3LL * 1024 * 1024 * 1024; // 3 GiB
    values.Code = -1;
    return values;
}

// These tag values hold the characters that escaping must handle: angle brackets, ';', '%', CR and
// LF.
TRecordValues OddTags()
{
    TRecordValues values;
    values.Song = "a<b";
    values.Artist = "x>y;z";
    values.Album = "100%\r\nlive";
    return values;
}

// Only cases whose values hold no special characters run unescaped. The lambda names each test by
// its Label, so labels must stay unique and use only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordRoundTripTest,
    testing::Values(TRoundTripCase{"Plain", TRecordValues{}, false}, TRoundTripCase{"PlainEscaped", TRecordValues{}, true},
                    TRoundTripCase{"Image", WithImage(), false}, TRoundTripCase{"ImageEscaped", WithImage(), true},
                    TRoundTripCase{"Unread", Unread(), true}, TRoundTripCase{"Large", Large(), false},
                    TRoundTripCase{"Archive", TRecordValues{}, true, "q1qq25q"},
                    TRoundTripCase{"ArchiveWithoutMembers", TRecordValues{}, true, ""},
                    TRoundTripCase{"Angles", Named("/we<ird>/", "a<b>c.txt"), true},
                    TRoundTripCase{"Separators", Named("/semi;colon/", "x;y;.txt"), true},
                    TRoundTripCase{"Percent", Named("/100%/", "%41%3C%.txt"), true},
                    TRoundTripCase{"LineBreaks", Named("/a\r\nb/", "line\rbreak\n.txt"), true},
                    TRoundTripCase{"InvalidUtf8", Named("/bad\xFF/", "bad\xFE\xC3.txt"), true},
                    TRoundTripCase{"LongName", Named("/long/", "a file name well past twenty-three bytes <%;>.txt"), true},
                    TRoundTripCase{"InlineLimit", Named("/edge/", "exactly-23-bytes-long.x"), false},
                    TRoundTripCase{"Tags", OddTags(), true}),
    [](const testing::TestParamInfo<TRoundTripCase>& info) { return std::string(info.param.Label); });

TEST(RecordLineTest, EscapedLineHoldsNoRawSeparators)
{
    FolderTable folders;
    TRecordValues values = OddTags();
    values.Folder = "/a;b<c>d\r\n/";
    const std::string line = RecordToLine(MakeRecord(values, folders), folders, true, nullptr);
    // With escaping, raw ';', CR or LF must not appear anywhere in the line.
    EXPECT_EQ(line.find_first_of(";\r\n"), std::string::npos) << line;
    // The '<' and '>' inside values must be escaped too, or TopLevelKeys would count more or fewer
    // than the twelve keys.
    EXPECT_EQ(TopLevelKeys(line).size(), 12u) << line;
}

struct TPartialCase {
    const char* Label;
    std::string Line;
    std::int64_t Size;
    std::int32_t Code;
    std::string Md5;
    bool WhatReadCode;
    bool HasImage;
};

TEST(RecordLineTest, ReadingStopsAtTheFirstValueThatDoesNotConvert)
{
    const std::string head = "<Main_Path=/p/><Main_FileName=n.txt>";
    const std::string md5 = "<Main_MD5=25F9E794323B453885F5181F1B624D0B>";
    const std::string tags = "<Mp3_SongName=><Mp3_Artist=><Mp3_Album=>";
    const std::string image = "<DataImage=" + SampleImage().ToText() + ">";
    // Fields are read in key order, and reading stops at the first value that is missing or does
    // not convert, leaving every later field at its default. Without Mp3_Duration, size, code and
    // MD5 are read, but the flag and the image are not. An empty Main_Size stops the read before
    // the code.
    const std::vector<TPartialCase> cases = {
        {"Complete", head + "<Main_Size=9><Main_Code=5>" + md5 + tags +
                         "<Mp3_Duration=0><Mp3_BitRate=0><WhatRead_Code=-1><WhatRead_Mp3=0>" + image,
         9, 5, "25F9E794323B453885F5181F1B624D0B", true, true},
        {"NoDuration", head + "<Main_Size=9><Main_Code=5>" + md5 + tags +
                           "<Mp3_BitRate=0><WhatRead_Code=-1><WhatRead_Mp3=0>" + image,
         9, 5, "25F9E794323B453885F5181F1B624D0B", false, false},
        {"EmptySize", head + "<Main_Size=><Main_Code=5>" + md5 + tags +
                          "<Mp3_Duration=0><Mp3_BitRate=0><WhatRead_Code=-1><WhatRead_Mp3=0>",
         0, 0, "", false, false},
        {"BadCode", head + "<Main_Size=9><Main_Code=x>" + md5 + tags +
                        "<Mp3_Duration=0><Mp3_BitRate=0><WhatRead_Code=-1><WhatRead_Mp3=0>",
         9, 0, "", false, false},
        {"BadFlag", head + "<Main_Size=9><Main_Code=5>" + md5 + tags +
                        "<Mp3_Duration=0><Mp3_BitRate=0><WhatRead_Code=maybe><WhatRead_Mp3=0>" + image,
         9, 5, "25F9E794323B453885F5181F1B624D0B", false, false},
        {"OnlyNames", head, 0, 0, "", false, false},
        // Far longer than any signature: a crafted line, not worth 161 look-ups.
        {"OverlongSignature", head + "<Main_Size=9><Main_Code=5>" + md5 + tags +
                                  "<Mp3_Duration=0><Mp3_BitRate=0><WhatRead_Code=-1><WhatRead_Mp3=0><DataImage=" +
                                  std::string(10000, '<'),
         9, 5, "25F9E794323B453885F5181F1B624D0B", true, false},
    };
    for (const TPartialCase& c : cases) {
        // These lines hold no escapable characters, so both modes must read them alike.
        for (const bool escaped : {false, true}) {
            FolderTable folders;
            const TUseFileProperty read = RecordFromLine(c.Line, folders, escaped);
            // The path and name come first, so even the shortest line yields them.
            EXPECT_EQ(folders.Text(read.Item.PathIndex), "/p/") << c.Label;
            EXPECT_EQ(read.Item.FileName, "n.txt") << c.Label;
            EXPECT_EQ(read.Item.Size, c.Size) << c.Label;
            EXPECT_EQ(read.Item.Code, c.Code) << c.Label;
            EXPECT_EQ(read.Item.MD5.Text(), c.Md5) << c.Label;
            EXPECT_EQ(read.WhatRead_Code, c.WhatReadCode) << c.Label;
            EXPECT_EQ(read.Image() != nullptr, c.HasImage) << c.Label;
        }
    }
}

TEST(RecordLineTest, FlagsReadNumbersOrTrueFalseInAnyCase)
{
    struct TCase {
        const char* Text;
        bool Expected;
    };
    // Any nonzero integer reads as true, spaces around the number are allowed, and True or False
    // match in any letter case.
    const std::vector<TCase> cases = {
        {"0", false}, {"-1", true}, {"1", true}, {"2", true}, {" -1 ", true}, {"True", true},
        {"true", true}, {"TRUE", true}, {"tRuE", true}, {"False", false}, {"fAlSe", false}, {"FALSE", false},
    };
    for (const TCase& c : cases) {
        const std::string line = std::string("<Main_Path=/p/><Main_FileName=n><Main_Size=1><Main_Code=0><Main_MD5=>"
                                             "<Mp3_SongName=><Mp3_Artist=><Mp3_Album=><Mp3_Duration=0><Mp3_BitRate=0>"
                                             "<WhatRead_Code=") + c.Text + "><WhatRead_Mp3=" + c.Text + ">";
        FolderTable folders;
        const TUseFileProperty read = RecordFromLine(line, folders, false);
        EXPECT_EQ(read.WhatRead_Code, c.Expected) << c.Text;
        EXPECT_EQ(read.WhatRead_Mp3, c.Expected) << c.Text;
    }
}

TEST(RecordLineTest, ReadsCommaDecimalsAndUnsignedCodes)
{
    // The size is above the signed 32-bit maximum, the code is written unsigned, the MD5 is
    // lowercase and the decimals use commas.
    const std::string line = "<Main_Path=/p/><Main_FileName=n><Main_Size=3221225472><Main_Code=4294967295>"
                             "<Main_MD5=d41d8cd98f00b204e9800998ecf8427e><Mp3_SongName=S><Mp3_Artist=><Mp3_Album=>"
                             "<Mp3_Duration=12,5><Mp3_BitRate=128,0><WhatRead_Code=-1><WhatRead_Mp3=-1>";
    FolderTable folders;
    const TUseFileProperty read = RecordFromLine(line, folders, false);
    EXPECT_EQ(read.Item.Size, 3221225472LL);
    // 4294967295 is read as unsigned and stored in a 32-bit signed field, where it becomes -1.
    EXPECT_EQ(read.Item.Code, -1);
    // A lowercase digest is accepted and always printed in uppercase.
    EXPECT_EQ(read.Item.MD5.Text(), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(read.MusicTag().Duration, 12.5);
    EXPECT_EQ(read.MusicTag().BitRate, 128);
    EXPECT_TRUE(read.WhatRead_Code);
    EXPECT_TRUE(read.WhatRead_Mp3);
}

TEST(RecordLineTest, OldLinesKeepTheirNestingQuirks)
{
    FolderTable folders;
    // An unclosed "<" in a value swallows the rest of the line.
    TRecordValues open;
    open.Song = "a<b";
    const std::string openLine = RecordToLine(MakeRecord(open, folders), folders, false, nullptr);
    const TUseFileProperty openRead = RecordFromLine(openLine, folders, false);
    const std::string start = "<Mp3_SongName=";
    // The unmatched '<' raises the nesting, so no later '>' closes the song name, and it takes the
    // rest of the line.
    EXPECT_EQ(openRead.MusicTag().SongName, openLine.substr(openLine.find(start) + start.size()));
    // The later keys are still found and read as usual, even though the song name swallowed their
    // text.
    EXPECT_EQ(openRead.MusicTag().Artist, "Artist");
    EXPECT_TRUE(openRead.WhatRead_Code);

    // A lone ">" ends the value early.
    TRecordValues cut;
    cut.Song = "a>b";
    const TUseFileProperty cutRead =
        RecordFromLine(RecordToLine(MakeRecord(cut, folders), folders, false, nullptr), folders, false);
    // The '>' closes the value after "a", so "b" is lost, while Artist still reads normally.
    EXPECT_EQ(cutRead.MusicTag().SongName, "a");
    EXPECT_EQ(cutRead.MusicTag().Artist, "Artist");
}

} // namespace
} // namespace ts
