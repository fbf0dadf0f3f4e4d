/*
 * Checks the typed settings helpers and the history lists built on them. Strings, integers and
 * booleans are written and read back through a store kept in a temporary folder, and values that
 * cannot be read fall back to the caller's default. A history is stored as a NAME_count key plus
 * NAME_itemN keys. LoadHistory reads at most twenty entries. SaveHistory puts the new text first,
 * trims entries, drops blank ones and caps the list at twenty; it stores nothing when the text is
 * blank or already listed, ignoring case.
 */
#include "shell/Settings.h"

#include "fixtures/TempSettings.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <climits>
#include <cstdlib>
#include <vector>

namespace ts {
namespace {

class SettingsTest : public ::testing::Test {
protected:
    // Runs once before any test, so every QSettings object in this suite resolves to the temporary
    // folder rather than the real configuration.
    static void SetUpTestSuite() { test::KeepSettingsInTemporaryFolder(); }

    void SetUp() override
    {
        QSettings("Quillbrook", "Twin Sifter 3.8").clear();
    }

    // Takes the count and the number of items separately, so tests can make the stored count
    // disagree with the items actually present.
    static void WriteHistory(const QString& name, int count, int items)
    {
        WriteIntegerValue(name + "_count", count);
        for (int i = 0; i < items; ++i)
            WriteStringValue(name + "_item" + QString::number(i), "entry " + QString::number(i));
    }
};

TEST_F(SettingsTest, StoreIsIsolated)
{
    // The temporary folder is expected to come through XDG_CONFIG_HOME; if the store file lay
    // elsewhere, the clearing done in SetUp would hit settings outside the test folder.
    const QSettings store("Quillbrook", "Twin Sifter 3.8");
    EXPECT_TRUE(store.fileName().startsWith(QString::fromLocal8Bit(std::getenv("XDG_CONFIG_HOME"))))
        << store.fileName().toStdString();
}

TEST_F(SettingsTest, MissingValuesReadAsDefaults)
{
    EXPECT_EQ(ReadStringValue("Missing", "fallback"), "fallback");
    EXPECT_EQ(ReadIntegerValue("Missing", 42), 42);
    EXPECT_TRUE(ReadBoolValue("Missing", true));
    EXPECT_FALSE(ReadBoolValue("Missing", false));
    EXPECT_TRUE(LoadHistory("Missing").isEmpty());
}

TEST_F(SettingsTest, StringsRoundTrip)
{
    // Values with commas, padding, separators, non-ASCII characters and a newline must all come
    // back exactly, and the empty string must not turn into the fallback.
    for (const QString& value : {QString(), QString("plain"), QString("a, b"), QString("  padded  "),
                                 QString("key=value;next"), QString("/home/ф/日本"), QString("line\nbreak")}) {
        SCOPED_TRACE(value.toStdString());
        WriteStringValue("Text", value);
        EXPECT_EQ(ReadStringValue("Text", "fallback"), value);
    }
}

TEST_F(SettingsTest, IntegersRoundTrip)
{
    for (const int value : {0, 1, -1, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(value);
        WriteIntegerValue("Number", value);
        EXPECT_EQ(ReadIntegerValue("Number", 7), value);
    }
}

// A boolean is written as 1 or 0 and read as true for any nonzero integer, negative ones included.
TEST_F(SettingsTest, BooleansAreStoredAsNumbers)
{
    WriteBoolValue("Flag", true);
    EXPECT_TRUE(ReadBoolValue("Flag", false));
    EXPECT_EQ(ReadIntegerValue("Flag", -1), 1);
    WriteBoolValue("Flag", false);
    EXPECT_FALSE(ReadBoolValue("Flag", true));
    EXPECT_EQ(ReadIntegerValue("Flag", -1), 0);

    WriteIntegerValue("Flag", 5);
    EXPECT_TRUE(ReadBoolValue("Flag", false));
    WriteIntegerValue("Flag", -3);
    EXPECT_TRUE(ReadBoolValue("Flag", false));
}

TEST_F(SettingsTest, UnconvertibleValuesReadAsDefaults)
{
    // Text that is not a whole number, or that falls outside int, such as 3000000000 above INT_MAX
    // and -2147483649 below INT_MIN, reads as the default in both integer and boolean form.
    for (const QString& stored : {QString("abc"), QString(""), QString("3000000000"), QString("-2147483649"), QString("1.5")}) {
        SCOPED_TRACE(stored.toStdString());
        WriteStringValue("Odd", stored);
        EXPECT_EQ(ReadIntegerValue("Odd", 42), 42);
        EXPECT_TRUE(ReadBoolValue("Odd", true));
        EXPECT_FALSE(ReadBoolValue("Odd", false));
    }
    // A number written as text still reads as a number.
    WriteStringValue("Odd", "12");
    EXPECT_EQ(ReadIntegerValue("Odd", 42), 12);
}

TEST_F(SettingsTest, LoadHistoryReadsAtMostTwentyEntries)
{
    struct TCase {
        int Count;
        int Items;
        int Expected;
    };
    // A count of zero or less reads nothing even when items exist, a count below the number of
    // items reads only that many, and a count of 25 is cut to twenty.
    const std::vector<TCase> cases = {
        {0, 3, 0},
        {-2, 3, 0},
        {3, 5, 3},
        {20, 20, 20},
        {25, 25, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("count " + std::to_string(c.Count));
        QSettings("Quillbrook", "Twin Sifter 3.8").clear();
        WriteHistory("Folders", c.Count, c.Items);
        const QStringList loaded = LoadHistory("Folders");
        ASSERT_EQ(loaded.size(), c.Expected);
        for (int i = 0; i < c.Expected; ++i)
            EXPECT_EQ(loaded[i], "entry " + QString::number(i));
    }
}

TEST_F(SettingsTest, SaveHistoryPutsTheNewTextFirst)
{
    QStringList twenty;
    for (int i = 0; i < 20; ++i)
        twenty.append("old " + QString::number(i));
    // The expected full list has "new" in front followed by the first nineteen old entries, so the
    // twentieth and oldest is dropped.
    QStringList expectedTwenty = twenty.mid(0, 19);
    expectedTwenty.prepend("new");

    struct TCase {
        const char* Title;
        QStringList Shown;
        QString Text;
        QStringList Expected; // empty: nothing stored
    };
    // Duplicates are found by comparing trimmed text without regard to case, even against an entry
    // past the twentieth; in each such case nothing is written, not even the count.
    const std::vector<TCase> cases = {
        {"empty list", {}, "first", {"first"}},
        {"trimmed text", {"b", "c"}, "  a \t", {"a", "b", "c"}},
        {"trimmed shown entries", {" b ", "c"}, "a", {"a", "b", "c"}},
        {"blank shown entries dropped", {"b", "  ", "c"}, "a", {"a", "b", "c"}},
        {"bound drops the oldest", twenty, "new", expectedTwenty},
        {"blank text", {"b"}, "   ", {}},
        {"empty text", {"b"}, "", {}},
        {"listed in other case", {"b", "Alpha"}, "ALPHA", {}},
        {"listed with blanks", {"b", " alpha "}, "alpha", {}},
        {"listed past the bound", twenty + QStringList{"late"}, "LATE", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        QSettings("Quillbrook", "Twin Sifter 3.8").clear();
        SaveHistory("Masks", c.Shown, c.Text);
        // An empty expectation means no key was written, so both reads must return their defaults.
        if (c.Expected.isEmpty()) {
            EXPECT_EQ(ReadIntegerValue("Masks_count", -1), -1);
            EXPECT_EQ(ReadStringValue("Masks_item0", "none"), "none");
        } else {
            EXPECT_EQ(ReadIntegerValue("Masks_count", -1), c.Expected.size());
            EXPECT_EQ(ReadStringValue("Masks_item0", "none"), c.Expected.front());
            EXPECT_EQ(LoadHistory("Masks"), c.Expected);
        }
    }
}

TEST_F(SettingsTest, RepeatedSavesKeepNewestFirst)
{
    // Each save is given what was just loaded, as a caller would do, so each newer text pushes the
    // older ones down.
    for (const char* text : {"one", "two", "three"})
        SaveHistory("Dirs", LoadHistory("Dirs"), text);
    EXPECT_EQ(LoadHistory("Dirs"), (QStringList{"three", "two", "one"}));
    // "Two" matches the stored "two" when case is ignored, so the list keeps both its order and
    // its spelling.
    SaveHistory("Dirs", LoadHistory("Dirs"), "Two");
    EXPECT_EQ(LoadHistory("Dirs"), (QStringList{"three", "two", "one"}));
}

} // namespace
} // namespace ts
