#pragma once
// Exports of a result list as it is shown: semicolon-separated values, padded text
// and an HTML table. All three are UTF-8 without a byte-order mark, CR LF line ends
// where lines are written, and well-formed: CSV values quoted with inner quotes
// doubled, HTML text escaped. A byte that is not UTF-8 and a control character read
// \xHH (ReadableText); a CSV value that a spreadsheet would take for a formula (one
// starting with =, +, - or @) starts with '.

#include "results/ResultTable.h"

#include <ostream>
#include <string>
#include <string_view>

namespace ts {

enum class TExportKind { ResultFile = 1, Csv = 2, Text = 3, Html = 4 };

// The extension a save of that kind appends: ".qbr", ".csv", ".txt", ".html".
const char* ExportExtension(TExportKind kind);
// The kind a file name asks for by its extension (.csv, .txt, .html, .htm; anything
// else is a result file), compared without regard to ASCII case.
TExportKind ExportKindOfName(std::string_view name);

// The name unchanged when its file name part has an extension, else name + extension.
// A leading dot marks a hidden file, not an extension: ".report" has none.
std::string AppendMissingExtension(std::string_view name, std::string_view extension);

void WriteResultCsv(const TResultTable& table, std::ostream& out);
// Each cell padded on the right with spaces to the column's widest text (in
// characters) plus 3.
void WriteResultText(const TResultTable& table, std::ostream& out);
// The table alone: "<table>...</table>".
void WriteResultHtml(const TResultTable& table, std::ostream& out);
// A whole page: head with <meta charset="utf-8">, the title, the style; then the table.
void WriteResultHtmlPage(const TResultTable& table, std::string_view title, std::ostream& out);

} // namespace ts
