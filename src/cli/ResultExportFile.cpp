/*
 * Writes a search result as a CSV, text or HTML export chosen by the path's name. It first builds
 * one table from the rows of every searched method, with removed files left out. It then renders
 * the table into memory and writes it in one call.
 */
#include "ResultExportFile.h"

#include "engine/GroupRows.h"
#include "engine/UsePropertyFile.h"
#include "results/ResultExport.h"
#include "shell/AtomicFile.h"

#include <cstring>
#include <ctime>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace ts::cli {

namespace {

// The window's column captions in English (text IDs 2063 to 2066, the fifth empty).
std::vector<std::string> Captions()
{
    return {"File", "Path", "Size", "Group", ""};
}

// Files an action has removed are gone from the table, as from a saved result.
TResultTable TableOf(const TUseFileList& list, const TGroupRows& rows)
{
    TResultTable table;
    table.Captions = Captions();
    for (int method = kFirstMethod; method <= kLastMethod; ++method) {
        // Methods the search did not run have no rows and are skipped.
        if (!list.Request.WhatFind.Contains(method))
            continue;
        std::vector<std::int32_t> present;
        for (const std::int32_t index : rows.Rows(method))
            if (!list[index].Removed)
                present.push_back(index);
        // Group numbers come from all of the method's rows, removed files included, while the
        // table receives only the present ones.
        const TShownGroupNumbers groups(list, method, rows.Rows(method));
        TResultTable part = ResultTableOf(list, method, groups, present, Captions());
        // Each method's rows are appended in method order behind the earlier ones.
        std::move(part.Rows.begin(), part.Rows.end(), std::back_inserter(table.Rows));
    }
    return table;
}

std::string Now()
{
    // The local time is written in the locale's %c form; if it does not fit, strftime returns 0
    // and the text is empty.
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[64];
    return std::string(text, std::strftime(text, sizeof text, "%c", &local));
}

} // namespace

void ExportResult(const TUseFileList& list, const TGroupRows& rows, const std::string& path)
{
    const TResultTable table = TableOf(list, rows);
    std::ostringstream out;
    switch (ExportKindOfName(path)) {
    case TExportKind::Csv: WriteResultCsv(table, out); break;
    case TExportKind::Text: WriteResultText(table, out); break;
    case TExportKind::Html: WriteResultHtmlPage(table, Now(), out); break;
    // A result-file name is no export kind; calling this with one is a caller error.
    case TExportKind::ResultFile: throw std::logic_error("not an export: " + path);
    }
    // The whole export is built before writing, so a rendering exception leaves no partly written
    // file. A nonzero result is an error number for strerror.
    if (const int error = WriteWholeFile(path, out.str()); error != 0)
        throw std::runtime_error("cannot write \"" + path + "\": " + std::strerror(error));
}

} // namespace ts::cli
