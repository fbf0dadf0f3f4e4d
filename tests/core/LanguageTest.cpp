/*
 * Tests the translation layer with .qbl files written into a fresh temporary tree for each test.
 * TLang reads one file into name/text items in file order, and Find returns the first exact match
 * or kNoTranslated. TLangList scans a folder, takes the file whose "Language" entry equals
 * CurrentLanguage, and answers GetText, GetCounted, TranslatorLine and LanguageNames from it.
 * PluralFormIndex picks a form number from a rule name and a count. FormatCounts uses it to fill
 * "%s" places and to choose between "{a;b}" alternatives. The last test checks that the shipped
 * language files agree with each other.
 */
#include "shell/Language.h"

#include "fixtures/TempTree.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ts {
namespace {

using TEntries = std::vector<std::pair<QString, QString>>;

// Entries flattens Items into pairs in file order. One EXPECT_EQ then compares a whole file,
// duplicates and order included.
TEntries Entries(const TLang& lang)
{
    TEntries result;
    for (const TLangItem& item : lang.Items)
        result.emplace_back(item.Name, item.Text);
    return result;
}

// The name becomes the test-name suffix through the lambda passed to INSTANTIATE_TEST_SUITE_P. It
// must be unique and made of identifier characters.
struct TReadCase {
    const char* name;
    std::string content;
    TEntries expected;
};

class LangReadTest : public testing::TestWithParam<TReadCase> {};

TEST_P(LangReadTest, ReadsEntries)
{
    test::TempTree tree;
    const TLang lang(QString::fromStdString(tree.File("x.qbl", GetParam().content)));
    EXPECT_EQ(Entries(lang), GetParam().expected);
}

// Lines are trimmed as a whole and then split at the first "=", so "  1 = One" gives key "1 " and
// text " One". A "|" becomes CRLF. An "=[" anywhere in the text starts a block: the text before it
// is dropped, and the following lines are trimmed and joined with CRLF until a "]" line or a "]"
// inside a line, after which the rest is dropped. A "]" before the "=[", or no closing "]" at all,
// gives empty text.
INSTANTIATE_TEST_SUITE_P(Lang, LangReadTest, testing::Values(
    TReadCase{"SkipsLinesWithoutEquals", "\n; comment\n[Section]\n  \n1=One\n", {{"1", "One"}}},
    TReadCase{"TrimsLineButNotAroundEquals", "  \t1 = One \t\n", {{"1 ", " One"}}},
    TReadCase{"BarBecomesLineBreak", "1=a|b||c\n", {{"1", "a\r\nb\r\n\r\nc"}}},
    TReadCase{"OnlyFirstEqualsSplits", "1=a=b==c\n", {{"1", "a=b==c"}}},
    TReadCase{"EmptyText", "Translator=\n", {{"Translator", ""}}},
    TReadCase{"OneLineBlock", "1=[enclosed text] tail\n2=x\n", {{"1", "enclosed text"}, {"2", "x"}}},
    TReadCase{"BlockWithBracketLines", "1=[\n  first words \n\tsecond words\n]\n2=x\n",
              {{"1", "\r\nfirst words\r\nsecond words\r\n"}, {"2", "x"}}},
    TReadCase{"BlockWithWordsOnBracketLines", "1=[first\n middle \nlast]\n",
              {{"1", "first\r\nmiddle\r\nlast"}}},
    TReadCase{"BarInsideBlockBreaksToo", "1=[a|b]\n", {{"1", "a\r\nb"}}},
    TReadCase{"InnerCloseEndsBlockText", "1=[a\nb] c\nd=e\n", {{"1", "a\r\nb"}, {"d", "e"}}},
    TReadCase{"BlockStartsInsideText", "1=see =[ here\nnext line\n]\n",
              {{"1", " here\r\nnext line\r\n"}}},
    TReadCase{"CloseBeforeOpenGivesEmpty", "1=a]b=[c\n", {{"1", ""}}},
    TReadCase{"CloseOnlyInKeyGivesEmpty", "k]=[abc\n2=x\n", {{"k]", ""}, {"2", "x"}}},
    TReadCase{"UnclosedBlockStopsAtEnd", "1=[a\nb\n", {{"1", ""}}},
    TReadCase{"DuplicateKeysAllKept", "1=first\n1=second\n", {{"1", "first"}, {"1", "second"}}},
    TReadCase{"CrLfLineEnds", "1=a\r\n2=[\r\nb\r\n]\r\n", {{"1", "a"}, {"2", "\r\nb\r\n"}}},
    TReadCase{"CrLineEnds", "1=a\r2=[\rb\r]\r", {{"1", "a"}, {"2", "\r\nb\r\n"}}},
    TReadCase{"MixedLineEnds", "1=a\n2=b\r3=c\r\n", {{"1", "a"}, {"2", "b"}, {"3", "c"}}},
    TReadCase{"ByteOrderMarkStripped", "\xEF\xBB\xBF" "Language=English\n", {{"Language", "English"}}},
    TReadCase{"Utf8Text", "Language=Русский\n", {{"Language", QString::fromUtf8("Русский")}}},
    TReadCase{"EmptyFile", "", {}}),
    [](const testing::TestParamInfo<TReadCase>& info) { return std::string(info.param.name); });

// Keys match exactly: case counts, blanks are not trimmed, a longer key such as "2610" is not a
// prefix match, and the first of two equal names wins.
TEST(LangFindTest, FirstExactKeyWins)
{
    test::TempTree tree;
    const TLang lang(QString::fromStdString(tree.File("x.qbl", "1=first\n1=second\n261=a\nkey=b\n")));
    EXPECT_EQ(lang.Find("1"), "first");
    EXPECT_EQ(lang.Find("261"), "a");
    EXPECT_EQ(lang.Find("2610"), kNoTranslated);
    EXPECT_EQ(lang.Find("Key"), kNoTranslated);
    EXPECT_EQ(lang.Find(" key"), kNoTranslated);
}

// A path that cannot be read gives an empty list of items rather than an error, so every lookup
// falls back to kNoTranslated.
TEST(LangFindTest, UnreadableFileHasNoEntries)
{
    const TLang lang(QStringLiteral("/nonexistent/x.qbl"));
    EXPECT_TRUE(lang.Items.empty());
    EXPECT_EQ(lang.Find("1"), kNoTranslated);
}

// Each test gets its own temporary tree, and Folder returns its root as the language folder.
class LangListTest : public testing::Test {
protected:
    QString Folder() const { return QString::fromStdString(tree_.Root()); }
    test::TempTree tree_;
};

// Lookups go to the file whose Language entry is "Deutsch", so even the "Language" key answers
// with that file's value.
TEST_F(LangListTest, CurrentLanguageFileAnswersLookups)
{
    tree_.File("a.qbl", "Language=English\n1=Hello\n");
    tree_.File("b.qbl", "Language=Deutsch\n1=Hallo\n");
    const TLangList list(Folder(), "Deutsch");
    EXPECT_EQ(list.GetText("1"), "Hallo");
    EXPECT_EQ(list.GetText("2"), kNoTranslated);
    EXPECT_EQ(list.GetText("Language"), "Deutsch");
}

// The files are created as b, a, c, but the names come out in a, b, c order, and lookups use
// a.qbl, the first match. A file with no Language entry is listed as kNoTranslated. Selected is
// the index of the first matching file.
TEST_F(LangListTest, SameNameFirstListedFileWinsAndIsListedTwice)
{
    tree_.File("b.qbl", "Language=English\n1=second\n");
    tree_.File("a.qbl", "Language=English\n1=first\n");
    tree_.File("c.qbl", "1=nameless\n");
    const TLangList list(Folder(), "English");
    EXPECT_EQ(list.GetText("1"), "first");
    const TLanguageNames names = list.LanguageNames();
    EXPECT_EQ(names.Names, QStringList({"English", "English", kNoTranslated}));
    EXPECT_EQ(names.Selected, 0);
}

// "language" in a.qbl does not count as the Language key, because keys match by case. With no
// match, Selected is -1 and every text is kNoTranslated.
TEST_F(LangListTest, NoMatchingLanguage)
{
    tree_.File("a.qbl", "language=English\n1=Hello\n");
    tree_.File("b.qbl", "Language=Deutsch\n1=Hallo\n");
    const TLangList list(Folder(), "English");
    EXPECT_EQ(list.GetText("1"), kNoTranslated);
    const TLanguageNames names = list.LanguageNames();
    EXPECT_EQ(names.Names, QStringList({kNoTranslated, "Deutsch"}));
    EXPECT_EQ(names.Selected, -1);
}

// Only regular files named exactly "*.qbl" in the folder itself are listed. A ".txt" file, a
// ".qbl.bak" file, a folder named "x.qbl" with a file inside, and a FIFO named "f.qbl" are all
// skipped.
TEST_F(LangListTest, OnlyRegularQblFiles)
{
    tree_.File("a.qbl", "Language=A\n");
    tree_.File("b.txt", "Language=B\n");
    tree_.File("x.qbl/c.qbl", "Language=C\n");
    tree_.File("d.qbl.bak", "Language=D\n");
    tree_.Fifo("f.qbl");
    const TLangList list(Folder(), "A");
    EXPECT_EQ(list.LanguageNames().Names, QStringList({"A"}));
}

// Appending "missing" to the root gives a path that does not exist. Every query then returns its
// empty or not-found value.
TEST_F(LangListTest, MissingFolder)
{
    const TLangList list(Folder() + "missing", "English");
    EXPECT_TRUE(list.Languages.empty());
    EXPECT_EQ(list.GetText("1"), kNoTranslated);
    EXPECT_EQ(list.GetText("Language"), kNoTranslated);
    EXPECT_TRUE(list.LanguageNames().Names.isEmpty());
    EXPECT_EQ(list.LanguageNames().Selected, -1);
}

// CurrentLanguage is an ordinary field that each call reads, so assigning it switches both lookups
// and Selected without scanning the folder again.
TEST_F(LangListTest, ChangingCurrentLanguageNeedsNoReload)
{
    tree_.File("a.qbl", "Language=English\n1=Hello\n");
    tree_.File("b.qbl", "Language=Deutsch\n1=Hallo\n");
    TLangList list(Folder(), "English");
    list.CurrentLanguage = "Deutsch";
    EXPECT_EQ(list.GetText("1"), "Hallo");
    EXPECT_EQ(list.LanguageNames().Selected, 1);
}

struct TTranslatorCase {
    const char* name;
    std::string content;
    QString expected;
};

class LangTranslatorTest : public testing::TestWithParam<TTranslatorCase> {};

// Each case appends its content to a file that already defines the "Translated by:" label under
// 2019. TranslatorLine joins the label, a space and the Translator entry. An empty entry hides the
// whole line, and a missing one shows kNoTranslated.
TEST_P(LangTranslatorTest, Line)
{
    test::TempTree tree;
    tree.File("a.qbl", "Language=English\n2019=Translated by:\n" + GetParam().content);
    const TLangList list(QString::fromStdString(tree.Root()), "English");
    EXPECT_EQ(list.TranslatorLine(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Lang, LangTranslatorTest, testing::Values(
    TTranslatorCase{"Named", "Translator=Jane Doe\n", "Translated by: Jane Doe"},
    TTranslatorCase{"EmptyHidesLine", "Translator=\n", ""},
    TTranslatorCase{"MissingShowsNoTranslated", "", "Translated by: no translated"}),
    [](const testing::TestParamInfo<TTranslatorCase>& info) { return std::string(info.param.name); });

TEST(LangFolderTest, EndsWithLanguage)
{
    EXPECT_TRUE(LanguageFolder().endsWith("/Language"));
}

struct TPluralCase {
    const char* rule;
    std::int64_t count;
    int form;
};

class LangPluralFormTest : public testing::TestWithParam<TPluralCase> {};

// The "en" rule, and the empty rule too, give form 0 only for 1 and form 1 for every other count,
// 0 included. "ru" gives 0 when the count ends in 1 but not 11, 1 when it ends in 2 to 4 but not
// 12 to 14, and 2 otherwise. So 111 gives 2, 22 gives 1 and 1000000001 gives 0.
TEST_P(LangPluralFormTest, FormOfCount)
{
    EXPECT_EQ(PluralFormIndex(GetParam().rule, GetParam().count), GetParam().form)
        << GetParam().rule << " " << GetParam().count;
}

INSTANTIATE_TEST_SUITE_P(Lang, LangPluralFormTest, testing::Values(
    TPluralCase{"en", 0, 1}, TPluralCase{"en", 1, 0}, TPluralCase{"en", 2, 1}, TPluralCase{"en", 21, 1},
    TPluralCase{"", 1, 0}, TPluralCase{"", 5, 1},
    TPluralCase{"ru", 0, 2}, TPluralCase{"ru", 1, 0}, TPluralCase{"ru", 2, 1}, TPluralCase{"ru", 4, 1},
    TPluralCase{"ru", 5, 2}, TPluralCase{"ru", 11, 2}, TPluralCase{"ru", 12, 2}, TPluralCase{"ru", 14, 2},
    TPluralCase{"ru", 21, 0}, TPluralCase{"ru", 22, 1}, TPluralCase{"ru", 25, 2}, TPluralCase{"ru", 101, 0},
    TPluralCase{"ru", 111, 2}, TPluralCase{"ru", 112, 2}, TPluralCase{"ru", 1000000001, 0}));

struct TCountsCase {
    const char* name;
    QString pattern;
    std::vector<std::int64_t> counts;
    QString rule;
    QString expected;
};

class LangFormatCountsTest : public testing::TestWithParam<TCountsCase> {};

TEST_P(LangFormatCountsTest, Fills)
{
    EXPECT_EQ(FormatCounts(GetParam().pattern, GetParam().counts, GetParam().rule), GetParam().expected);
}

// Each "%s" takes the next count in order. Each "{...}" takes the form chosen by the latest count
// already placed, or by the first count if none is placed yet. A form index past the list uses the
// last form. An unclosed brace and surplus "%s" places stay as written, and with no counts nothing
// changes.
INSTANTIATE_TEST_SUITE_P(Lang, LangFormatCountsTest, testing::Values(
    TCountsCase{"One", "%s {group;groups}", {1}, "en", "1 group"},
    TCountsCase{"Other", "%s {group;groups}", {3}, "en", "3 groups"},
    TCountsCase{"RussianFew", QString::fromUtf8("%s {группа;группы;групп}"), {23}, "ru", QString::fromUtf8("23 группы")},
    TCountsCase{"RussianMany", QString::fromUtf8("%s {группа;группы;групп}"), {11}, "ru", QString::fromUtf8("11 групп")},
    TCountsCase{"EachPartFollowsItsCount", "%s {file;files} read, %s {file;files} left", {1, 2}, "en",
                "1 file read, 2 files left"},
    TCountsCase{"PartBeforeAnyCountTakesTheFirst", "{One;Several} left: %s", {4}, "en", "Several left: 4"},
    TCountsCase{"MissingFormIsTheLast", "%s {only}", {7}, "ru", "7 only"},
    TCountsCase{"UnclosedBraceStays", "%s {file", {2}, "en", "2 {file"},
    TCountsCase{"NoCountsLeavesText", "%s {a;b}", {}, "en", "%s {a;b}"},
    TCountsCase{"SurplusPlacesStay", "%s and %s", {1}, "en", "1 and %s"}),
    [](const testing::TestParamInfo<TCountsCase>& info) { return std::string(info.param.name); });

// The rule comes from each file's PluralRule entry and follows CurrentLanguage as it changes. A
// file without the entry uses two forms, so 5 picks the second one.
TEST_F(LangListTest, CountedTextFollowsTheFilesRule)
{
    tree_.File("a.qbl", "Language=English\nPluralRule=en\n1=%s {day;days}\n");
    tree_.File("b.qbl", "Language=Russian\nPluralRule=ru\n1=%s {day;few;many}\n");
    tree_.File("c.qbl", "Language=Other\n1=%s {one;other;third}\n");
    TLangList list(Folder(), "Russian");
    EXPECT_EQ(list.GetCounted("1", {2}), "2 few");
    list.CurrentLanguage = "English";
    EXPECT_EQ(list.GetCounted("1", {2}), "2 days");
    list.CurrentLanguage = "Other"; // no rule named: one and other
    EXPECT_EQ(list.GetCounted("1", {5}), "5 other");
}

// The shipped files: both load, declare their names and define the same text IDs.
TEST(LangDataTest, ShippedFilesMatch)
{
    // The folder path is compiled in. The test skips, rather than fails, when either file is
    // absent.
    const QString folder = QStringLiteral(TWINSIFTER_DATA_DIR "/Language");
    const QString english = folder + "/English.qbl";
    const QString russian = folder + "/Russian.qbl";
    if (!QFileInfo::exists(english) || !QFileInfo::exists(russian))
        GTEST_SKIP() << "no shipped language files in " << folder.toStdString();

    // Language and Translator are left out, because they hold values that differ between files.
    // The rest are text IDs, compared as sets.
    const auto ids = [](const TLang& lang) {
        std::set<QString> result;
        for (const TLangItem& item : lang.Items)
            if (item.Name != "Language" && item.Name != "Translator")
                result.insert(item.Name);
        return result;
    };
    const TLang en(english);
    const TLang ru(russian);
    EXPECT_EQ(en.Find("Language"), "English");
    EXPECT_EQ(ru.Find("Language"), QString::fromUtf8("Русский"));
    EXPECT_FALSE(ids(en).empty());
    EXPECT_EQ(ids(en), ids(ru));

    // A TLangList built on the real folder must give the same text as reading English.qbl
    // directly.
    const TLangList list(folder, "English");
    EXPECT_EQ(list.GetText("209"), en.Find("209"));

    // Each word with forms has as many as its language's rule asks for.
    const auto formCounts = [](const TLang& lang, qsizetype wanted) {
        for (const TLangItem& item : lang.Items)
            for (qsizetype open = item.Text.indexOf(u'{'); open >= 0; open = item.Text.indexOf(u'{', open + 1))
                EXPECT_EQ(item.Text.mid(open, item.Text.indexOf(u'}', open) - open).count(u';') + 1, wanted)
                    << item.Name.toStdString();
    };
    EXPECT_EQ(en.Find("PluralRule"), "en");
    EXPECT_EQ(ru.Find("PluralRule"), "ru");
    formCounts(en, 2);
    formCounts(ru, 3);
}

} // namespace
} // namespace ts
