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

TEntries Entries(const TLang& lang)
{
    TEntries result;
    for (const TLangItem& item : lang.Items)
        result.emplace_back(item.Name, item.Text);
    return result;
}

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

TEST(LangFindTest, UnreadableFileHasNoEntries)
{
    const TLang lang(QStringLiteral("/nonexistent/x.qbl"));
    EXPECT_TRUE(lang.Items.empty());
    EXPECT_EQ(lang.Find("1"), kNoTranslated);
}

class LangListTest : public testing::Test {
protected:
    QString Folder() const { return QString::fromStdString(tree_.Root()); }
    test::TempTree tree_;
};

TEST_F(LangListTest, CurrentLanguageFileAnswersLookups)
{
    tree_.File("a.qbl", "Language=English\n1=Hello\n");
    tree_.File("b.qbl", "Language=Deutsch\n1=Hallo\n");
    const TLangList list(Folder(), "Deutsch");
    EXPECT_EQ(list.GetText("1"), "Hallo");
    EXPECT_EQ(list.GetText("2"), kNoTranslated);
    EXPECT_EQ(list.GetText("Language"), "Deutsch");
}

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

TEST_F(LangListTest, MissingFolder)
{
    const TLangList list(Folder() + "missing", "English");
    EXPECT_TRUE(list.Languages.empty());
    EXPECT_EQ(list.GetText("1"), kNoTranslated);
    EXPECT_EQ(list.GetText("Language"), kNoTranslated);
    EXPECT_TRUE(list.LanguageNames().Names.isEmpty());
    EXPECT_EQ(list.LanguageNames().Selected, -1);
}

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

// The shipped files: both load, declare their names and define the same text IDs.
TEST(LangDataTest, ShippedFilesMatch)
{
    const QString folder = QStringLiteral(TWINSIFTER_DATA_DIR "/Language");
    const QString english = folder + "/English.qbl";
    const QString russian = folder + "/Russian.qbl";
    if (!QFileInfo::exists(english) || !QFileInfo::exists(russian))
        GTEST_SKIP() << "no shipped language files in " << folder.toStdString();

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

    const TLangList list(folder, "English");
    EXPECT_EQ(list.GetText("209"), en.Find("209"));
}

} // namespace
} // namespace ts
