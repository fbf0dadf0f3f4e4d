#include "results/ResultTable.h"

#include "engine/UsePropertyFile.h"
#include "shell/Diverse.h"

namespace ts {

std::string ResultFolderText(const TUseFileList& list, std::int32_t fileIndex)
{
    const TUseFileProperty& file = list[fileIndex];
    const std::string& folder = list.Folders.Text(file.Item.PathIndex);
    if (!file.IsArchiveMember(fileIndex))
        return folder;
    return list.FullPath(file.ArchiveLink) + " -> " + folder;
}

std::string ResultCellText(const TUseFileList& list, int method, std::int32_t fileIndex, int column)
{
    const TUseFileProperty& file = list[fileIndex];
    switch (column) {
    case 0: return std::string(file.Item.FileName.View());
    case 1: return ResultFolderText(list, fileIndex);
    case 2: return FormatSizeKb(file.Item.Size);
    case 3: return std::to_string(file.Viewed.GroupOf(method));
    default: return {};
    }
}

TResultTable ResultTableOf(const TUseFileList& list, int method, const std::vector<std::int32_t>& rows,
                           std::vector<std::string> captions)
{
    TResultTable table;
    table.Captions = std::move(captions);
    table.Rows.reserve(rows.size());
    for (const std::int32_t fileIndex : rows) {
        std::vector<std::string>& cells = table.Rows.emplace_back();
        cells.reserve(table.Captions.size());
        for (int column = 0; column < static_cast<int>(table.Captions.size()); ++column)
            cells.push_back(ResultCellText(list, method, fileIndex, column));
    }
    return table;
}

} // namespace ts
