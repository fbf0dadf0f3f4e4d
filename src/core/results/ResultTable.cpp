/*
 * Turns a file list into display texts. TShownGroupNumbers renumbers the engine's group numbers as
 * 1, 2, 3 in the order they are first met. ResultCellText gives one cell's text by column.
 * ResultTableOf fills one row per file index by calling ResultCellText for each caption's column.
 */
#include "results/ResultTable.h"

#include "engine/UsePropertyFile.h"
#include "shell/Diverse.h"

#include <algorithm>

namespace ts {

TShownGroupNumbers::TShownGroupNumbers(const TUseFileList& list, int method, const std::vector<std::int32_t>& rows)
{
    // File groups are numbered first, in row order, so they take the low numbers; duplicate-folder
    // groups follow, sorted by their engine number.
    for (const std::int32_t index : rows)
        Add(list[index].Viewed.GroupOf(method));
    std::vector<std::int32_t> folderGroups;
    for (std::int32_t folder = 0; folder < list.Folders.Count(); ++folder)
        if (const std::int32_t group = list.Folders.Print(folder).GroupOf(method); group != -1)
            folderGroups.push_back(group);
    std::sort(folderGroups.begin(), folderGroups.end());
    for (const std::int32_t group : folderGroups)
        Add(group);
}

void TShownGroupNumbers::Add(std::int32_t group)
{
    if (group != -1)
        shown_.try_emplace(group, static_cast<std::int32_t>(shown_.size()) + 1);
}

std::int32_t TShownGroupNumbers::Of(std::int32_t group) const
{
    const auto found = shown_.find(group);
    return found == shown_.end() ? -1 : found->second;
}

std::string ResultFolderText(const TUseFileList& list, std::int32_t fileIndex)
{
    const TUseFileProperty& file = list[fileIndex];
    const std::string& folder = list.Folders.Text(file.Item.PathIndex);
    // Only archive members get the archive's full path in front of their folder.
    if (!file.IsArchiveMember(fileIndex))
        return folder;
    return list.FullPath(file.ArchiveLink) + " -> " + folder;
}

std::string ResultCellText(const TUseFileList& list, int method, const TShownGroupNumbers& groups,
                           std::int32_t fileIndex, int column)
{
    const TUseFileProperty& file = list[fileIndex];
    switch (column) {
    case 0: return std::string(file.Item.FileName.View());
    case 1: return ResultFolderText(list, fileIndex);
    case 2: return FormatSizeKb(file.Item.Size);
    // A group that the numbering never saw is shown as -1.
    case 3: return std::to_string(groups.Of(file.Viewed.GroupOf(method)));
    default: return {};
    }
}

TResultTable ResultTableOf(const TUseFileList& list, int method, const TShownGroupNumbers& groups,
                           const std::vector<std::int32_t>& rows, std::vector<std::string> captions)
{
    TResultTable table;
    table.Captions = std::move(captions);
    table.Rows.reserve(rows.size());
    for (const std::int32_t fileIndex : rows) {
        std::vector<std::string>& cells = table.Rows.emplace_back();
        cells.reserve(table.Captions.size());
        // Column numbers follow the captions' positions, so captions beyond the fourth get empty
        // cells.
        for (int column = 0; column < static_cast<int>(table.Captions.size()); ++column)
            cells.push_back(ResultCellText(list, method, groups, fileIndex, column));
    }
    return table;
}

} // namespace ts
