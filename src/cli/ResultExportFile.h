#pragma once
// --export: the shown columns of every method's groups as one CSV, text or HTML table,
// the methods one after another in the grouping's order.

#include <string>

namespace ts {
class TGroupRows;
class TUseFileList;
}

namespace ts::cli {

// The kind by the name's extension (.csv, .txt, .html or .htm). Written through a
// temporary file renamed into place; throws std::runtime_error when that fails.
void ExportResult(const TUseFileList& list, const TGroupRows& rows, const std::string& path);

} // namespace ts::cli
