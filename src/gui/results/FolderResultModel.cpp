/*
 * A single-column table model of the folders that hold duplicates for one comparison method, read
 * from a FolderTable passed in by reference. Fill rebuilds the rows from the table, and Row maps a
 * grid row back to its folder index. A click on a check box only emits folderChecking; the shown
 * state comes back through SetCheck once the rows decide it. Text colours alternate per group and
 * are swapped in place when the group colours change.
 */
#include "results/FolderResultModel.h"

#include "results/ResultSort.h"

#include "engine/FolderTable.h"

#include <QColor>

#include <algorithm>

namespace ts::gui {

TFolderResultModel::TFolderResultModel(const FolderTable& folders, QObject* parent)
    : QAbstractTableModel(parent), folders_(folders)
{
}

int TFolderResultModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TFolderResultModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant TFolderResultModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const TResultFolderShow& row = Row(index.row());
    switch (role) {
    case Qt::DisplayRole: {
        // Folder text is held as UTF-8 in the table and converted on each call.
        const std::string& text = folders_.Text(row.FolderIndex);
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    case Qt::ForegroundRole: return QColor(row.TextColor);
    case Qt::CheckStateRole: return row.Check;
    default: return {};
    }
}

bool TFolderResultModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid())
        return false;
    // The check state is not stored here: the listener decides it and calls SetCheck.
    Q_EMIT folderChecking(Row(index.row()).FolderIndex, value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}

Qt::ItemFlags TFolderResultModel::flags(const QModelIndex& index) const
{
    return QAbstractTableModel::flags(index) | (index.isValid() ? Qt::ItemIsUserCheckable : Qt::NoItemFlags);
}

QVariant TFolderResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == 0)
        return title_;
    return QAbstractTableModel::headerData(section, orientation, role);
}

void TFolderResultModel::Fill(int method)
{
    beginResetModel();
    rows_.clear();
    std::vector<std::int32_t> folders;
    // A group number of -1 means the folder has no duplicates for this method, so the folder is
    // left out.
    for (std::int32_t folder = 0; folder < folders_.Count(); ++folder)
        if (folders_.Print(folder).GroupOf(method) != -1)
            folders.push_back(folder);
    // stable_sort keeps folders of one group in table order; e.g. folders 1 (group 2), 3 (group 0)
    // and 5 (group 2) become 3, 1, 5.
    std::stable_sort(folders.begin(), folders.end(), [&](std::int32_t a, std::int32_t b) {
        return folders_.Print(a).GroupOf(method) < folders_.Print(b).GroupOf(method);
    });
    std::vector<std::int32_t> groups(folders.size());
    std::transform(folders.begin(), folders.end(), groups.begin(), [&](std::int32_t folder) { return folders_.Print(folder).GroupOf(method); });
    // AlternateColours gets one group number per row, in row order, and starts with colour B.
    const std::vector<QRgb> colours = AlternateColours(groups, TFirstColour::B, colours_);
    rows_.reserve(folders.size());
    for (std::size_t i = 0; i < folders.size(); ++i)
        rows_.push_back({folders[i], colours[i], folders_.Print(folders[i]).ViewFlag ? Qt::Checked : Qt::Unchecked});
    endResetModel();
}

void TFolderResultModel::SetTitle(const QString& title)
{
    title_ = title;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, 0);
}

void TFolderResultModel::SetGroupColours(const TGroupColours& colours)
{
    if (colours == colours_)
        return;
    for (TResultFolderShow& row : rows_)
        row.TextColor = row.TextColor == colours_.A ? colours.A : colours.B;
    colours_ = colours;
    if (!rows_.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::ForegroundRole});
}

void TFolderResultModel::Clear()
{
    beginResetModel();
    rows_.clear();
    endResetModel();
}

void TFolderResultModel::SetCheck(int row, Qt::CheckState check)
{
    // row must lie within the current rows; an unchanged state emits nothing.
    TResultFolderShow& show = rows_[static_cast<std::size_t>(row)];
    if (show.Check == check)
        return;
    show.Check = check;
    const QModelIndex cell = index(row, 0);
    Q_EMIT dataChanged(cell, cell, {Qt::CheckStateRole});
}

} // namespace ts::gui
