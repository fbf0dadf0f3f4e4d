#pragma once
// The display texts of the result list's cells, shared by the window's view, its
// exports and the command line, so all of them show a file the same way.

#include <cstdint>
#include <string>
#include <vector>

namespace ts {

class TUseFileList;

// The shown columns and rows, each cell its display text (UTF-8); every row has one
// cell per caption.
struct TResultTable {
    std::vector<std::string> Captions;
    std::vector<std::vector<std::string>> Rows;
};

// File name, folder, size, group number, and an empty fifth column (the view draws
// pictures and music details there).
constexpr int kResultColumnCount = 5;

// An archive member's folder as "archive path -> member folder"; any other file's folder text.
std::string ResultFolderText(const TUseFileList& list, std::int32_t fileIndex);
// The text of one cell of a file's row while the method is shown.
std::string ResultCellText(const TUseFileList& list, int method, std::int32_t fileIndex, int column);
// One row per file, in the given order; captions one per column.
TResultTable ResultTableOf(const TUseFileList& list, int method, const std::vector<std::int32_t>& rows,
                           std::vector<std::string> captions);

} // namespace ts
