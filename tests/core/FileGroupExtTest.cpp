/*
 * Tests check that the extension groups fall back to eight defaults when the store holds no
 * positive count. They also check that loaded masks are lower-cased, that group names come from
 * the language list, and that the picture-list callback is not called when stored groups are
 * loaded. The history tests pin down the store layout (key_count plus key_itemN) and check that
 * reading shows newest first, capped at twenty entries, and which texts are ignored. The settings
 * fixture moves storage to a temporary folder once per suite and empties the store before each
 * test, so no test sees another's writes.
 */
#include "filter/ComboHistory.h"
#include "filter/FileGroupExt.h"

#include "fixtures/TempSettings.h"
#include "shell/Language.h"
#include "shell/Settings.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <string>
#include <vector>

namespace ts {
namespace {

// Mixed-case, dotted extensions fed to the Images default; they must come out sorted, lower-cased
// and starred, giving "*.bmp;*.jpg;*.png;*.tiff" below.
const std::vector<std::string> kSomePictures{".PNG", ".bmp", ".JPG", ".TIFF"};

class SettingsStoreTest : public ::testing::Test {
protected:
    // Runs once before any test of the suite, so every settings read and write below goes to the
    // temporary folder.
    static void SetUpTestSuite() { test::KeepSettingsInTemporaryFolder(); }
    // Emptying the store before each test makes Load see a fresh store unless the test itself
    // wrote keys first.
    void SetUp() override { QSettings("Quillbrook", "Twin Sifter 3.8").clear(); }
};

class FileGroupExtTest : public SettingsStoreTest {
protected:
    // Declared before groups_ so it is built first; English is the starting language every
    // expected name below is written in.
    TLangList texts_{TWINSIFTER_DATA_DIR "/Language", "English"};
    // Counts picture-list requests, so a test can prove that loading stored groups never asks for
    // the list.
    int extensionCalls_ = 0;
    // The callback stands in for the system's picture extensions and records each call in
    // extensionCalls_.
    TListFileGroupExt groups_{texts_, [this] {
                                  ++extensionCalls_;
                                  return kSomePictures;
                              }};
};

// One expected default group: its position, English name and lower-cased mask text.
struct TDefaultCase {
    int index;
    const char* name;
    QString masks; // "" for the free groups
};

class FileGroupDefaultsTest : public FileGroupExtTest, public testing::WithParamInterface<TDefaultCase> {};

// Load on an empty store must yield all eight groups; Video at index 2 is checked by length in the
// next test instead.
TEST_P(FileGroupDefaultsTest, DefaultGroupIsLowerCasedAndNamedFromTheLanguage)
{
    groups_.Load();
    ASSERT_EQ(groups_.Count(), 8);
    const TFileGroupExtItem& item = groups_.Item(GetParam().index);
    EXPECT_EQ(item.GroupName, QString::fromUtf8(GetParam().name));
    EXPECT_EQ(item.GroupMasks, GetParam().masks);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, FileGroupDefaultsTest,
    testing::Values(TDefaultCase{0, "Music", QString::fromLatin1(kMusicMaskList).toLower()},
                    TDefaultCase{1, "Images", "*.bmp;*.jpg;*.png;*.tiff"},
                    TDefaultCase{3, "Documents",
                                 "*.html;*.htm;*.doc;*.txt;*.rtf;*.dot;*.csv;*.tab;*.asc;*.pdf;*.ppt;*.pps;*.xls;*.xml"},
                    TDefaultCase{4, "Programs",
                                 "*.exe;*.bat;*.dll;*.pl;*.com;*.ocx;*.appimage;*.deb;*.rpm;*.sh;*.flatpakref"},
                    TDefaultCase{5, "Temporary files",
                                 "*.---;*.$$$;*.??~;*.~*;*.old;*.tmp*;*~.*;chkdsk.chk;file*.chk;temp*"},
                    TDefaultCase{6, "Custom group 1", ""}, TDefaultCase{7, "Custom group 2", ""}));

// Splitting on ';' counts masks, so Music must hold 60 and Video 51, with the first and last masks
// pinned as anchors.
TEST_F(FileGroupExtTest, MusicAndVideoListsKeepTheirLength)
{
    groups_.LoadDefaults();
    EXPECT_EQ(groups_.Item(0).GroupMasks.split(';').size(), 60);
    EXPECT_TRUE(groups_.Item(0).GroupMasks.startsWith("*.cda;*.mid;"));
    EXPECT_EQ(groups_.Item(2).GroupMasks.split(';').size(), 51);
    EXPECT_TRUE(groups_.Item(2).GroupMasks.endsWith(";*.wmv;*.divx"));
}

TEST_F(FileGroupExtTest, MusicGroupHoldsTodaysAudioFormats)
{
    groups_.LoadDefaults();
    const QStringList music = groups_.Item(0).GroupMasks.split(';');
    for (const char* mask : {"*.flac", "*.opus", "*.m4a", "*.ogg", "*.mp3"})
        EXPECT_TRUE(music.contains(QString::fromLatin1(mask))) << mask;
}

// Saving writes a count and zero-based item-N-ext keys; the "?" fallbacks show that even the empty
// custom group 7 is written as a key.
TEST_F(FileGroupExtTest, FirstSaveWritesTheEightDefaults)
{
    groups_.Load();
    groups_.Save();
    EXPECT_EQ(ReadIntegerValue("group-ext-count", 0), 8);
    EXPECT_EQ(ReadStringValue("group-ext-item-1-ext", "?"), "*.bmp;*.jpg;*.png;*.tiff");
    EXPECT_EQ(ReadStringValue("group-ext-item-7-ext", "?"), "");
}

// Item 1 is never written, so it loads with empty masks; names still come from the language, not
// the store, and stored capitals are lowered.
TEST_F(FileGroupExtTest, StoredGroupsNeedNoPictureList)
{
    WriteIntegerValue("group-ext-count", 3);
    WriteStringValue("group-ext-item-0-ext", "*.MP3;*.Ogg");
    WriteStringValue("group-ext-item-2-ext", "*.iso");
    groups_.Load();
    ASSERT_EQ(groups_.Count(), 3);
    EXPECT_EQ(extensionCalls_, 0);
    const QString names[] = {"Music", "Images", "Video"};
    const QString masks[] = {"*.mp3;*.ogg", "", "*.iso"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(groups_.Item(i).GroupName, names[i]);
        EXPECT_EQ(groups_.Item(i).GroupMasks, masks[i]);
    }
}

// Zero and negative counts both fall back to the eight defaults; the same list is loaded twice in
// a row.
TEST_F(FileGroupExtTest, CountOfZeroOrLessGivesTheDefaults)
{
    for (int count : {0, -3}) {
        WriteIntegerValue("group-ext-count", count);
        groups_.Load();
        EXPECT_EQ(groups_.Count(), 8) << count;
    }
}

// Save writes masks exactly as held in memory; only a later Load lowers them, as the second list
// reading the same store shows.
TEST_F(FileGroupExtTest, CapitalsStayUntilReadBack)
{
    groups_.Load();
    groups_.Item(6).GroupMasks = "*.ISO;*.Img";
    groups_.Save();
    EXPECT_EQ(ReadStringValue("group-ext-item-6-ext", ""), "*.ISO;*.Img");

    TListFileGroupExt next(texts_, [] { return kSomePictures; });
    next.Load();
    EXPECT_EQ(next.Item(6).GroupMasks, "*.iso;*.img");
}

// Only the first eight positions have language names, so a ninth stored group loads with an empty
// name.
TEST_F(FileGroupExtTest, GroupsBeyondTheEighthHaveNoName)
{
    WriteIntegerValue("group-ext-count", 9);
    groups_.Load();
    EXPECT_EQ(groups_.Item(8).GroupName, "");
}

// The language changes after Load, yet names follow it, so they are looked up from texts_ on each
// access rather than fixed at load.
TEST_F(FileGroupExtTest, NamesFollowTheLanguage)
{
    groups_.Load();
    texts_.CurrentLanguage = "Русский";
    EXPECT_EQ(groups_.Item(1).GroupName, QString::fromUtf8("Изображения"));
    EXPECT_EQ(groups_.Item(7).GroupName, QString::fromUtf8("Пользовательская группа 2"));
}

// ImageMaskList turns an empty list into an empty string and one ".PNG" into "*.png", with no
// separator around a single entry.
TEST(ImageMaskListTest, SortsLowerCasesAndJoins)
{
    EXPECT_EQ(ImageMaskList({}), "");
    EXPECT_EQ(ImageMaskList({".PNG"}), "*.png");
    // The spec's 39 pictures, listed upper-cased, come out in its order.
    const std::vector<std::string> usual{
        ".BMP", ".BW", ".CEL", ".CUT", ".DIB", ".EMF", ".EPS", ".FAX", ".ICB", ".ICO", ".JFIF", ".JPE", ".JPEG",
        ".JPG", ".PBM", ".PCC", ".PCD", ".PCX", ".PDD", ".PGM", ".PIC", ".PNG", ".PPM", ".PSD", ".PSP", ".RGB",
        ".RGBA", ".RLA", ".RLE", ".RPF", ".SCR", ".SGI", ".TGA", ".TIF", ".TIFF", ".VDA", ".VST", ".WIN", ".WMF"};
    // Reversing the input means the expected order can only come from sorting inside
    // ImageMaskList.
    std::vector<std::string> shuffled(usual.rbegin(), usual.rend());
    const std::string list = ImageMaskList(shuffled);
    EXPECT_TRUE(list.starts_with("*.bmp;*.bw;*.cel;*.cut;*.dib;")) << list;
    EXPECT_TRUE(list.ends_with(";*.tif;*.tiff;*.vda;*.vst;*.win;*.wmf")) << list;
    // Thirty-nine entries joined give exactly 38 separators, so there is no leading or trailing
    // ';'.
    EXPECT_EQ(std::count(list.begin(), list.end(), ';'), 38);
}

// ---- the mask histories

class ComboHistoryTest : public SettingsStoreTest {};

// Items are read from the highest index down, so item1 shows first. Writing trims "  new text " to
// "new text", stores the shown entries at item0 and item1 in their shown order, and appends the
// new text at item2 with count 3. Reading again gives new text first and the two older entries in
// the opposite order to before.
TEST_F(ComboHistoryTest, ListsStoredEntriesInReverseAndAppendsTheNewText)
{
    WriteIntegerValue("combo-include-ext_count", 2);
    WriteStringValue("combo-include-ext_item0", "first text");
    WriteStringValue("combo-include-ext_item1", "second text");
    const QStringList shown = ReadComboHistory("combo-include-ext");
    EXPECT_EQ(shown, (QStringList{"second text", "first text"}));

    WriteComboHistory("combo-include-ext", shown, "  new text ");
    EXPECT_EQ(ReadIntegerValue("combo-include-ext_count", 0), 3);
    EXPECT_EQ(ReadStringValue("combo-include-ext_item0", ""), "second text");
    EXPECT_EQ(ReadStringValue("combo-include-ext_item1", ""), "first text");
    EXPECT_EQ(ReadStringValue("combo-include-ext_item2", ""), "new text");
    EXPECT_EQ(ReadComboHistory("combo-include-ext"), (QStringList{"new text", "first text", "second text"}));
}

struct TUnchangedCase {
    const char* name;
    QString text;
};

class ComboHistoryUnchangedTest : public ComboHistoryTest, public testing::WithParamInterface<TUnchangedCase> {};

TEST_P(ComboHistoryUnchangedTest, WritesNothing)
{
    WriteIntegerValue("combo-exclude-ext_count", 1);
    WriteStringValue("combo-exclude-ext_item0", "*.MP3");
    WriteComboHistory("combo-exclude-ext", ReadComboHistory("combo-exclude-ext"), GetParam().text);
    EXPECT_EQ(ReadIntegerValue("combo-exclude-ext_count", 0), 1);
    EXPECT_EQ(ReadStringValue("combo-exclude-ext_item1", "<none>"), "<none>");
}

// The generator names each instance after its case, so output reads as, for example,
// WritesNothing/blanks.
INSTANTIATE_TEST_SUITE_P(Texts, ComboHistoryUnchangedTest,
                         testing::Values(TUnchangedCase{"empty", ""}, TUnchangedCase{"blanks", "   "},
                                         TUnchangedCase{"other_case", "*.mp3"},
                                         TUnchangedCase{"other_case_with_blanks", " *.Mp3 "}),
                         [](const auto& info) { return std::string(info.param.name); });

// With a full shown list of kMaxComboHistory entries, the count stays at that maximum, "newest"
// reads first, and the last shown entry, "mask 19", is the one dropped.
TEST_F(ComboHistoryTest, FullHistoryKeepsTheNewTextWithinTwenty)
{
    QStringList shown;
    for (int i = 0; i < kMaxComboHistory; ++i)
        shown << QString("mask %1").arg(i);
    WriteComboHistory("masks", shown, "newest");
    EXPECT_EQ(ReadIntegerValue("masks_count", 0), kMaxComboHistory);
    const QStringList read = ReadComboHistory("masks");
    ASSERT_EQ(read.size(), kMaxComboHistory);
    EXPECT_EQ(read.first(), "newest");
    EXPECT_FALSE(read.contains("mask 19"));
}

// A stored count of 25 is capped: only item0 to item19 are read, newest first, so "19" leads, "0"
// ends, and items 20 to 24 never appear.
TEST_F(ComboHistoryTest, ReadsAtMostTwentyEntries)
{
    WriteIntegerValue("masks_count", 25);
    for (int i = 0; i < 25; ++i)
        WriteStringValue(QString("masks_item%1").arg(i), QString::number(i));
    const QStringList read = ReadComboHistory("masks");
    ASSERT_EQ(read.size(), 20);
    EXPECT_EQ(read.first(), "19");
    EXPECT_EQ(read.last(), "0");
}

} // namespace
} // namespace ts
