/*
 * Tests exporting search results. Naming helpers pick an export kind from a file name's extension
 * and add a missing one. Writers turn a TResultTable of captions and string rows into CSV, padded
 * text or HTML. A table is built either by hand or by ResultTableOf from a TUseFileList, where
 * TShownGroupNumbers turns the engine's group numbers into the 1, 2, 3 the view shows. Written
 * runs any writer into a string, so each output is compared whole: CRLF line ends, quoting,
 * padding by characters, HTML entities, and the \xNN escape for control bytes and bytes that are
 * not UTF-8.
 */
#include "results/ResultExport.h"

#include "engine/SearchOptions.h"
#include "engine/UsePropertyFile.h"
#include "filter/SearchFilter.h"
#include "results/ResultTable.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace ts {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// The last caption is empty, and every writer must still give it a column.
const std::vector<std::string> kBuiltInCaptions = {"Файла", "Путь", "Размер", "Группа", ""};

// Writer is any callable that takes a table and an output stream.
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
    // An extension is added only when the last path component has none. Any existing one counts,
    // even an unknown one or a bare trailing dot, but dots in folder names do not count. An empty
    // name yields the bare extension.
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
    // The extension is matched in any letter case, and ".htm" also means HTML. Unknown or missing
    // extensions fall back to ResultFile. Only the last component counts, so "/tmp/x.csv/r" and
    // the hidden "/tmp/.csv" have none.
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
    // Every value is double-quoted and separated by ';', and every row, header included, ends with
    // CRLF. Inner quotes are doubled, and CR and LF become \x0d and \x0a so each row stays on one
    // line. A table with no columns still writes one line end.
    const std::vector<TCase> cases = {
        {"built-in header ends with the empty caption",
         {kBuiltInCaptions, {}},
         "\"Файла\";\"Путь\";\"Размер\";\"Группа\";\"\"\r\n"},
        {"rows follow the header",
         {{"Name", "Size"}, {{"a.txt", "0.97kb"}, {"b.txt", "200 897.00kb"}}},
         "\"Name\";\"Size\"\r\n\"a.txt\";\"0.97kb\"\r\n\"b.txt\";\"200 897.00kb\"\r\n"},
        {"quotes and separators stay inside their value, line breaks are escaped",
         {{"N\"ame"}, {{"say \"hi\".txt"}, {"a;b"}, {"two\r\nlines"}}},
         "\"N\"\"ame\"\r\n\"say \"\"hi\"\".txt\"\r\n\"a;b\"\r\n\"two\\x0d\\x0alines\"\r\n"},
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
    // Each column is as wide as its widest text in characters plus three, and every cell is
    // padded, even in the last column. The sizes column is widest at "200 897.00kb", 12
    // characters, so its width is 15 and "Size" gets 11 spaces.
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
        {"a byte that is no UTF-8 counts as its escape", {{"N"}, {{"a\xff"}}}, "N       \r\na\\xff   \r\n"},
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
    // The table is written as one line: captions go in <b>, and &, <, > and " become entities. A
    // table with no rows keeps only its caption row.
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
    // The page's fixed style block is compared byte for byte, spacing included.
    const std::string style =
        "<style type=\"text/css\">body{   background: #FFFF;   font: 12px Verdana, Arial, Sans-serif; } "
        "a{color: blue;} h5{   margin: 0px;   padding: 0px;   margin-top: 2px;   margin-bottom: 2px;   "
        "font-weight:bold;   font: 14px Verdana, Arial, Sans-serif; } table {   BORDER: #555555 1px solid;   "
        "border-collapse: collapse; } .table2 {   BORDER: #555555 0px solid; } </style> ";
    const TResultTable table{{"N"}, {{"a"}}};
    std::ostringstream out;
    // The title text is HTML-escaped just like the cells.
    WriteResultHtmlPage(table, "13.12.2026 <14:05>", out);
    // The body holds exactly what WriteResultHtml writes for the same table.
    EXPECT_EQ(out.str(), "<html><head><meta charset=\"utf-8\"><title>13.12.2026 &lt;14:05&gt;</title>" + style +
                             "</head><body>" + Written(WriteResultHtml, table) + "</body></html>");
}

// Names are the file system's bytes; every export writes them the same readable way,
// and the CSV keeps a spreadsheet from running a name as a formula.
TEST(ResultExportTest, NamesAreEscapedInEveryExport)
{
    struct TCase {
        const char* Label;
        std::string Name;
        std::string Shown; // in the text export, and in the HTML one with its own escapes
        std::string Csv;   // the CSV value, without its quotes
    };
    // Control characters, DEL, invalid or cut UTF-8 become \xNN in all three exports. The CSV also
    // puts a quote mark before a value whose first character is '=', '+', '-' or '@', then doubles
    // inner quotes. Only the first character counts, and an escaped control character in front of
    // the sign means no prefix.
    const std::vector<TCase> cases = {
        {"a line break", "new\nline.txt", "new\\x0aline.txt", "new\\x0aline.txt"},
        {"a carriage return and a tab", "cr\rtab\t.txt", "cr\\x0dtab\\x09.txt", "cr\\x0dtab\\x09.txt"},
        {"an escape sequence", "esc\x1b[2J.txt", "esc\\x1b[2J.txt", "esc\\x1b[2J.txt"},
        {"delete", "del\x7f.txt", "del\\x7f.txt", "del\\x7f.txt"},
        {"a byte that is no UTF-8", "caf\xe9.txt", "caf\\xe9.txt", "caf\\xe9.txt"},
        {"a cut sequence", "\xd0.txt", "\\xd0.txt", "\\xd0.txt"},
        {"a formula", "=SUM(A1).txt", "=SUM(A1).txt", "'=SUM(A1).txt"},
        {"a plus", "+1.txt", "+1.txt", "'+1.txt"},
        {"a minus", "-rf.txt", "-rf.txt", "'-rf.txt"},
        {"an at", "@cmd.txt", "@cmd.txt", "'@cmd.txt"},
        {"a formula with quotes", "=HYPERLINK(\"x\")", "=HYPERLINK(\"x\")", "'=HYPERLINK(\"\"x\"\")"},
        {"the signs not first", "a=b-c.txt", "a=b-c.txt", "a=b-c.txt"},
        {"a control character before the sign", "\t=1", "\\x09=1", "\\x09=1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        const TResultTable table{{"N"}, {{c.Name}}};
        EXPECT_EQ(Written(WriteResultCsv, table), "\"N\"\r\n\"" + c.Csv + "\"\r\n");
        // The expected texts are ASCII: a character a byte.
        EXPECT_EQ(Written(WriteResultText, table),
                  "N" + std::string(c.Shown.size() + 2, ' ') + "\r\n" + c.Shown + "   \r\n");
        // None of the shown texts holds &, < or >, so only the double quote needs its entity in
        // the HTML.
        const std::string html = std::regex_replace(c.Shown, std::regex("\""), "&quot;");
        EXPECT_EQ(Written(WriteResultHtml, table), "<table><tr><td><b>N</b></td></tr><tr><td>" + html + "</td></tr></table>");
    }
    std::ostringstream page;
    // The page title and the captions use the same \xNN escape as the cells.
    WriteResultHtmlPage({{"N\x01"}, {}}, "bad\xff", page);
    EXPECT_NE(page.str().find("<title>bad\\xff</title>"), std::string::npos) << page.str();
    EXPECT_NE(page.str().find("<b>N\\x01</b>"), std::string::npos) << page.str();
}

// Members are built in declaration order, so list_ is built after the filter and options it is
// given.
class ResultTableTest : public testing::Test {
protected:
    TSearchFilter filter_;
    TSearchOptions options_;
    TUseFileList list_{filter_, options_};
};

TEST_F(ResultTableTest, CellTextsAsTheViewShowsThem)
{
    // 205718528 bytes / 1024 = 200897, shown as "200 897.00kb". Sizes are shown in kilobytes with
    // two decimals and a space between thousands.
    const std::int32_t plain = list_.AddFile("/home/ann/", "report.txt", kNoArchiveLink, 205718528);
    const std::int32_t archive = list_.AddFile("/home/ann/", "pack.zip", kNoArchiveLink, 999);
    // An ArchiveLink equal to the record's own index marks that record as an archive, and the
    // member added next names it as its archive.
    list_[archive].ArchiveLink = archive;
    const std::int32_t member = list_.AddFile("docs/", "m.txt", archive, 0);
    for (const std::int32_t index : {plain, archive, member}) {
        list_[index].Viewed.SetGroup(smContent, 7);
        list_[index].Viewed.SetGroup(smProperty, 12 + index);
    }
    // The grouping's order is plain, archive, member: the groups read 1, 2, 3.
    const TShownGroupNumbers property(list_, smProperty, {plain, archive, member});
    // The table rows are in a different order than the grouping, yet the group numbers follow the
    // order given to TShownGroupNumbers. A member's folder cell joins the archive path and the
    // inner folder with " -> ".
    const TResultTable table = ResultTableOf(list_, smProperty, property, {member, plain, archive}, {"N", "F", "S", "G", ""});
    const Rows expected = {
        {"m.txt", "/home/ann/pack.zip -> docs/", "0.00kb", "3", ""},
        {"report.txt", "/home/ann/", "200 897.00kb", "1", ""},
        {"pack.zip", "/home/ann/", "0.97kb", "2", ""},
    };
    EXPECT_EQ(table.Captions, (std::vector<std::string>{"N", "F", "S", "G", ""}));
    EXPECT_EQ(table.Rows, expected);
    const TShownGroupNumbers content(list_, smContent, {plain, archive, member});
    // Column 3 is the group column. All records share content group 7, which is the first group
    // shown, so it reads "1".
    EXPECT_EQ(ResultCellText(list_, smContent, content, plain, 3), "1");
    EXPECT_EQ(ResultFolderText(list_, member), "/home/ann/pack.zip -> docs/");
    // An empty row list gives a table without rows.
    EXPECT_TRUE(ResultTableOf(list_, smContent, content, {}, {"N"}).Rows.empty());
}

// The engine's numbers are sort positions; shown are 1, 2, 3 in row order, then the
// duplicate folders in the engine's order.
TEST_F(ResultTableTest, GroupsAreShownFromOneInRowOrderFoldersAfter)
{
    std::vector<std::int32_t> rows;
    // In row order, the engine groups 29, 0 and 4 first appear in that order, so they show as 1, 2
    // and 3.
    for (const std::int32_t group : {29, 29, 0, 0, 4, 4, 4}) {
        rows.push_back(list_.AddFile("/f" + std::to_string(rows.size()) + "/", "a", kNoArchiveLink, 1));
        list_[rows.back()].Viewed.SetGroup(smContent, group);
    }
    // The folders of the first four rows get folder groups 31 and 30. These are numbered after the
    // file groups in the engine's order: 30 becomes 4 and 31 becomes 5.
    list_.Folders.Print(list_[rows[0]].Item.PathIndex).SetGroup(smContent, 31);
    list_.Folders.Print(list_[rows[1]].Item.PathIndex).SetGroup(smContent, 31);
    list_.Folders.Print(list_[rows[2]].Item.PathIndex).SetGroup(smContent, 30);
    list_.Folders.Print(list_[rows[3]].Item.PathIndex).SetGroup(smContent, 30);
    const TShownGroupNumbers shown(list_, smContent, rows);
    // Engine numbers that no shown row carries, and -1 itself, give -1.
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {{29, 1}, {0, 2}, {4, 3}, {30, 4}, {31, 5},
                                                                         {5, -1}, {-1, -1}};
    for (const auto& [engine, number] : expected)
        EXPECT_EQ(shown.Of(engine), number) << engine;
    EXPECT_EQ(TShownGroupNumbers(list_, smProperty, rows).Of(29), -1) << "numbers are per method";
    // A default-built numbering knows no groups, so every lookup gives -1.
    EXPECT_EQ(TShownGroupNumbers().Of(0), -1);
}

} // namespace
} // namespace ts
