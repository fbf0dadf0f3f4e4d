#pragma once
// The display texts of the result list's cells, shared by the window's view, its
// exports and the command line, so all of them show a file the same way.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace ts {

class TUseFileList;

// The shown columns and rows, each cell its display text (UTF-8); every row has one
// cell per caption.
struct TResultTable {
    std::vector<std::string> Captions;
    std::vector<std::vector<std::string>> Rows;
};

// The engine's group numbers are sort positions (a search of /usr/share/doc numbers its
// groups from 2536 on); a method's groups are shown as 1, 2, 3 in the order of the
// method's rows, its duplicate folders after them in the engine's order.
class TShownGroupNumbers {
public:
    TShownGroupNumbers() = default;
    // rows: the method's rows as the grouping left them, group after group.
    TShownGroupNumbers(const TUseFileList& list, int method, const std::vector<std::int32_t>& rows);
    // The shown number of one of the method's groups; -1 for a number it does not know.
    std::int32_t Of(std::int32_t group) const;

private:
    void Add(std::int32_t group);
    std::unordered_map<std::int32_t, std::int32_t> shown_;
};

// File name, folder, size, group number (as shown), and an empty fifth column (the view draws
// pictures and music details there).
constexpr int kResultColumnCount = 5;

// An archive member's folder as "archive path -> member folder"; any other file's folder text.
std::string ResultFolderText(const TUseFileList& list, std::int32_t fileIndex);
// The text of one cell of a file's row while the method is shown.
std::string ResultCellText(const TUseFileList& list, int method, const TShownGroupNumbers& groups,
                           std::int32_t fileIndex, int column);
// One row per file, in the given order; captions one per column.
TResultTable ResultTableOf(const TUseFileList& list, int method, const TShownGroupNumbers& groups,
                           const std::vector<std::int32_t>& rows, std::vector<std::string> captions);

} // namespace ts
