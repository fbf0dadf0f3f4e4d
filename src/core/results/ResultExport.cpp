/*
 * Writes a result table as semicolon-separated values, padded text or HTML, and maps export kinds
 * to and from file name extensions. Each writer first passes the table through ReadableTable, so
 * every cell is displayable text. It then writes the captions as the first line or row and each
 * row after them. Small helpers quote CSV cells, pad text columns and escape HTML.
 */
#include "results/ResultExport.h"

#include "engine/SearchMethods.h"
#include "shell/Diverse.h"
#include "shell/Utf8.h"

#include <algorithm>

namespace ts {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The style of the page's head, kept as it always was written.
constexpr std::string_view kHtmlStyle =
    "<style type=\"text/css\">body{   background: #FFFF;   font: 12px Verdana, Arial, Sans-serif; } "
    "a{color: blue;} h5{   margin: 0px;   padding: 0px;   margin-top: 2px;   margin-bottom: 2px;   "
    "font-weight:bold;   font: 14px Verdana, Arial, Sans-serif; } table {   BORDER: #555555 1px solid;   "
    "border-collapse: collapse; } .table2 {   BORDER: #555555 0px solid; } </style> ";

// Names are the file system's bytes: one that is not UTF-8 would make the file no
// UTF-8, and a line break would split a row. Such bytes and every control character
// read \xHH, as in the command line's output.
TResultTable ReadableTable(const TResultTable& table)
{
    // A new table is built, so the caller's table stays as given.
    TResultTable readable;
    for (const std::string& caption : table.Captions)
        readable.Captions.push_back(ReadableText(caption));
    readable.Rows.reserve(table.Rows.size());
    for (const std::vector<std::string>& row : table.Rows) {
        std::vector<std::string>& cells = readable.Rows.emplace_back();
        cells.reserve(row.size());
        for (const std::string& cell : row)
            cells.push_back(ReadableText(cell));
    }
    return readable;
}

// A spreadsheet runs a cell that starts with one of these as a formula.
bool StartsLikeFormula(std::string_view cell)
{
    // A leading minus counts as well, so the number -5 is written as "'-5".
    return !cell.empty() && std::string_view("=+-@").find(cell.front()) != std::string_view::npos;
}

void WriteCsvLine(const std::vector<std::string>& cells, std::ostream& out)
{
    // Cells a;b and x"y come out as "a;b";"x""y": semicolons between cells, each cell quoted,
    // inner quotes doubled.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            out << ';';
        out << '"';
        // The apostrophe goes inside the quotes, before the content: =SUM(A1) is written as
        // "'=SUM(A1)".
        if (StartsLikeFormula(cells[i]))
            out << '\'';
        for (const char c : cells[i]) {
            if (c == '"')
                out << '"';
            out << c;
        }
        out << '"';
    }
    out << kLineEnd;
}

// Invalid UTF-8 bytes count one each.
std::size_t CharacterCount(std::string_view text)
{
    // Counts decoded characters rather than bytes, so a two-byte é pads like one column.
    return DecodeUtf8Lenient(text).size();
}

void WriteTextLine(const std::vector<std::string>& cells, const std::vector<std::size_t>& widths, std::ostream& out)
{
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // widths must have an entry for every cell, and each entry must be at least that cell's
        // count; WriteResultText ensures this by taking the column maximum. With width 5, "abc"
        // gets 5 + 3 - 3 = 5 spaces.
        out << cells[i] << std::string(widths[i] + 3 - CharacterCount(cells[i]), ' ');
    }
    out << kLineEnd;
}

void WriteEscaped(std::string_view text, std::ostream& out)
{
    for (const char c : text) {
        switch (c) {
        case '&': out << "&amp;"; break;
        case '<': out << "&lt;"; break;
        case '>': out << "&gt;"; break;
        case '"': out << "&quot;"; break;
        default: out << c;
        }
    }
}

void WriteHtmlRow(const std::vector<std::string>& cells, std::string_view open, std::string_view close,
                  std::ostream& out)
{
    out << "<tr>";
    for (const std::string& cell : cells) {
        // Captions pass <td><b> and </b></td>, so only the header row is bold.
        out << open;
        WriteEscaped(cell, out);
        out << close;
    }
    out << "</tr>";
}

} // namespace

const char* ExportExtension(TExportKind kind)
{
    switch (kind) {
    case TExportKind::Csv: return ".csv";
    case TExportKind::Text: return ".txt";
    case TExportKind::Html: return ".html";
    default: return ".qbr";
    }
}

TExportKind ExportKindOfName(std::string_view name)
{
    // Comparing the upper-case extension makes "list.Csv" and "page.Htm" pick CSV and HTML.
    const std::string extension = UpperExtension(name);
    if (extension == ".CSV")
        return TExportKind::Csv;
    if (extension == ".TXT")
        return TExportKind::Text;
    if (extension == ".HTML" || extension == ".HTM")
        return TExportKind::Html;
    return TExportKind::ResultFile;
}

std::string AppendMissingExtension(std::string_view name, std::string_view extension)
{
    std::string result(name);
    // Only the file name part is checked, so "/tmp/v1.2/report" still gets the extension, because
    // the dot lies in a folder name.
    if (FileExtension(FileNameOfPath(name)).empty())
        result += extension;
    return result;
}

void WriteResultCsv(const TResultTable& shown, std::ostream& out)
{
    const TResultTable table = ReadableTable(shown);
    WriteCsvLine(table.Captions, out);
    for (const std::vector<std::string>& row : table.Rows)
        WriteCsvLine(row, out);
}

void WriteResultText(const TResultTable& shown, std::ostream& out)
{
    const TResultTable table = ReadableTable(shown);
    // Widths are sized by the captions, and every row is read at each of those columns.
    std::vector<std::size_t> widths(table.Captions.size());
    for (std::size_t i = 0; i < widths.size(); ++i)
        widths[i] = CharacterCount(table.Captions[i]);
    for (const std::vector<std::string>& row : table.Rows)
        for (std::size_t i = 0; i < widths.size(); ++i)
            widths[i] = std::max(widths[i], CharacterCount(row[i]));
    WriteTextLine(table.Captions, widths, out);
    for (const std::vector<std::string>& row : table.Rows)
        WriteTextLine(row, widths, out);
}

void WriteResultHtml(const TResultTable& shown, std::ostream& out)
{
    const TResultTable table = ReadableTable(shown);
    out << "<table>";
    WriteHtmlRow(table.Captions, "<td><b>", "</b></td>", out);
    for (const std::vector<std::string>& row : table.Rows)
        WriteHtmlRow(row, "<td>", "</td>", out);
    out << "</table>";
}

void WriteResultHtmlPage(const TResultTable& table, std::string_view title, std::ostream& out)
{
    out << "<html><head><meta charset=\"utf-8\"><title>";
    // The title goes through the same readable conversion as the cells before it is escaped.
    WriteEscaped(ReadableText(title), out);
    out << "</title>" << kHtmlStyle << "</head><body>";
    WriteResultHtml(table, out);
    out << "</body></html>";
}

} // namespace ts
