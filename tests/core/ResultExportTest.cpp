#include "results/ResultExport.h"

#include "engine/SearchOptions.h"
#include "engine/UsePropertyFile.h"
#include "filter/SearchFilter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace ts {
namespace {

using Rows = std::vector<std::vector<std::string>>;

const std::vector<std::string> kBuiltInCaptions = {"Файла", "Путь", "Размер", "Группа", ""};

template <typename Writer>
std::string Written(Writer writer, const TResultTable& table)
{
    std::ostringstream out;
    writer(table, out);
    return out.str();
}

TEST(AppendMissingExtensionTest, OnlyTheFileNamePartCounts)
{
    struct TCase {
        const char* Name;
        const char* Extension;
        const char* Expected;
    };
    const std::vector<TCase> cases = {
        {"report", ".html", "report.html"},
        {"report.htm", ".html", "report.htm"},
        {"report.xyz", ".html", "report.xyz"},
        {"report.tar.gz", ".csv", "report.tar.gz"},
        {"/home/a.b/report", ".html", "/home/a.b/report.html"},
        {"/home/a.b/report.txt", ".html", "/home/a.b/report.txt"},
        {"/home/ann/report", ".qbr", "/home/ann/report.qbr"},
        // A leading dot names a hidden file, not an extension.
        {"/home/ann/.report", ".csv", "/home/ann/.report.csv"},
        {"/home/ann/.report.csv", ".txt", "/home/ann/.report.csv"},
        {"report.", ".txt", "report."},
        {"", ".txt", ".txt"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(AppendMissingExtension(c.Name, c.Extension), c.Expected) << c.Name;
}

TEST(ExportKindTest, ExtensionsAndKindsOfNames)
{
    EXPECT_STREQ(ExportExtension(TExportKind::ResultFile), ".qbr");
    EXPECT_STREQ(ExportExtension(TExportKind::Csv), ".csv");
    EXPECT_STREQ(ExportExtension(TExportKind::Text), ".txt");
    EXPECT_STREQ(ExportExtension(TExportKind::Html), ".html");

    struct TCase {
        const char* Name;
        TExportKind Expected;
    };
    const std::vector<TCase> cases = {
        {"/tmp/r.csv", TExportKind::Csv},     {"/tmp/r.CSV", TExportKind::Csv},
        {"/tmp/r.txt", TExportKind::Text},    {"/tmp/r.html", TExportKind::Html},
        {"/tmp/r.htm", TExportKind::Html},    {"/tmp/r.qbr", TExportKind::ResultFile},
        {"/tmp/r.xyz", TExportKind::ResultFile}, {"/tmp/r", TExportKind::ResultFile},
        {"/tmp/x.csv/r", TExportKind::ResultFile}, {"/tmp/.csv", TExportKind::ResultFile},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ExportKindOfName(c.Name), c.Expected) << c.Name;
}

TEST(WriteResultCsvTest, EveryValueQuotedWithInnerQuotesDoubled)
{
    struct TCase {
        const char* Label;
        TResultTable Table;
        std::string Expected;
    };
    const std::vector<TCase> cases = {
        {"built-in header ends with the empty caption",
         {kBuiltInCaptions, {}},
         "\"Файла\";\"Путь\";\"Размер\";\"Группа\";\"\"\r\n"},
        {"rows follow the header",
         {{"Name", "Size"}, {{"a.txt", "0.97kb"}, {"b.txt", "200 897.00kb"}}},
         "\"Name\";\"Size\"\r\n\"a.txt\";\"0.97kb\"\r\n\"b.txt\";\"200 897.00kb\"\r\n"},
        {"quotes, separators and line breaks stay inside their value",
         {{"N\"ame"}, {{"say \"hi\".txt"}, {"a;b"}, {"two\r\nlines"}}},
         "\"N\"\"ame\"\r\n\"say \"\"hi\"\".txt\"\r\n\"a;b\"\r\n\"two\r\nlines\"\r\n"},
        {"no columns", {{}, {}}, "\r\n"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Written(WriteResultCsv, c.Table), c.Expected) << c.Label;
}

TEST(WriteResultTextTest, PadsByCharactersToTheWidestTextPlusThree)
{
    struct TCase {
        const char* Label;
        TResultTable Table;
        std::string Expected;
    };
    const std::vector<TCase> cases = {
        {"size column as wide as its longest size text",
         {{"Size", "Group"}, {{"200 897.00kb", "1"}, {"0.97kb", "12"}}},
         "Size           Group   \r\n"
         "200 897.00kb   1       \r\n"
         "0.97kb         12      \r\n"},
        {"a caption wider than its cells",
         {{"Long caption", ""}, {{"x", ""}}},
         "Long caption      \r\n"
         "x                 \r\n"},
        // Cyrillic letters take two bytes each but one character.
        {"Cyrillic counted in characters",
         {{"Файла", "Путь"}, {{"отчёт.txt", "/дом/"}, {"a", "/"}}},
         "Файла       Путь    \r\n"
         "отчёт.txt   /дом/   \r\n"
         "a           /       \r\n"},
        {"a byte that is no UTF-8 counts as one", {{"N"}, {{"a\xff"}}}, "N    \r\na\xff   \r\n"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Written(WriteResultText, c.Table), c.Expected) << c.Label;
}

TEST(WriteResultHtmlTest, OneTableWithoutLineBreaksAndEveryTextEscaped)
{
    struct TCase {
        const char* Label;
        TResultTable Table;
        std::string Expected;
    };
    const std::vector<TCase> cases = {
        {"captions bold, cells plain",
         {{"Name", ""}, {{"a.txt", ""}}},
         "<table><tr><td><b>Name</b></td><td><b></b></td></tr><tr><td>a.txt</td><td></td></tr></table>"},
        {"special characters in captions and cells",
         {{"A&B"}, {{"<b>\"x\" & y</b>.txt"}}},
         "<table><tr><td><b>A&amp;B</b></td></tr>"
         "<tr><td>&lt;b&gt;&quot;x&quot; &amp; y&lt;/b&gt;.txt</td></tr></table>"},
        {"no rows", {{"Путь"}, {}}, "<table><tr><td><b>Путь</b></td></tr></table>"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Written(WriteResultHtml, c.Table), c.Expected) << c.Label;
}

TEST(WriteResultHtmlTest, PageHasCharsetEscapedTitleAndTheStyle)
{
    const std::string style =
        "<style type=\"text/css\">body{   background: #FFFF;   font: 12px Verdana, Arial, Sans-serif; } "
        "a{color: blue;} h5{   margin: 0px;   padding: 0px;   margin-top: 2px;   margin-bottom: 2px;   "
        "font-weight:bold;   font: 14px Verdana, Arial, Sans-serif; } table {   BORDER: #555555 1px solid;   "
        "border-collapse: collapse; } .table2 {   BORDER: #555555 0px solid; } </style> ";
    const TResultTable table{{"N"}, {{"a"}}};
    std::ostringstream out;
    WriteResultHtmlPage(table, "13.12.2026 <14:05>", out);
    EXPECT_EQ(out.str(), "<html><head><meta charset=\"utf-8\"><title>13.12.2026 &lt;14:05&gt;</title>" + style +
                             "</head><body>" + Written(WriteResultHtml, table) + "</body></html>");
}

class ResultTableTest : public testing::Test {
protected:
    TSearchFilter filter_;
    TSearchOptions options_;
    TUseFileList list_{filter_, options_};
};

TEST_F(ResultTableTest, CellTextsAsTheViewShowsThem)
{
    const std::int32_t plain = list_.AddFile("/home/ann/", "report.txt", kNoArchiveLink, 205718528);
    const std::int32_t archive = list_.AddFile("/home/ann/", "pack.zip", kNoArchiveLink, 999);
    list_[archive].ArchiveLink = archive;
    const std::int32_t member = list_.AddFile("docs/", "m.txt", archive, 0);
    for (const std::int32_t index : {plain, archive, member}) {
        list_[index].Viewed.SetGroup(smContent, 7);
        list_[index].Viewed.SetGroup(smProperty, 12 + index);
    }
    const TResultTable table = ResultTableOf(list_, smProperty, {member, plain, archive}, {"N", "F", "S", "G", ""});
    const Rows expected = {
        {"m.txt", "/home/ann/pack.zip -> docs/", "0.00kb", "14", ""},
        {"report.txt", "/home/ann/", "200 897.00kb", "12", ""},
        {"pack.zip", "/home/ann/", "0.97kb", "13", ""},
    };
    EXPECT_EQ(table.Captions, (std::vector<std::string>{"N", "F", "S", "G", ""}));
    EXPECT_EQ(table.Rows, expected);
    EXPECT_EQ(ResultCellText(list_, smContent, plain, 3), "7");
    EXPECT_EQ(ResultFolderText(list_, member), "/home/ann/pack.zip -> docs/");
    EXPECT_TRUE(ResultTableOf(list_, smContent, {}, {"N"}).Rows.empty());
}

} // namespace
} // namespace ts
