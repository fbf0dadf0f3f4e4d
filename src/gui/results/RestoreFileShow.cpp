/*
 * Serves a tree of restore entries to Qt views from flat vectors. Each row's node id is its index
 * in rows_, and every QModelIndex carries that id as its internalId. topRows_ and each row's
 * Children hold node ids in sibling order, positions_ holds each node's row among its siblings,
 * and an entry's Parent is read directly as a node id, so parents must be appended before their
 * children. Rows only grow at the end of their sibling list until Clear, which keeps stored
 * positions valid. Check marks exist on file rows only, and every change to them ends in
 * checksChanged.
 */
#include "results/RestoreFileShow.h"

#include <QApplication>
#include <QColor>
#include <QFileInfo>
#include <QPalette>

namespace ts::gui {

namespace {

QString EntryName(const TRestoreEntry& entry)
{
    // Drops one trailing slash so a folder path such as "a/b/" shows as "b". With no slash left,
    // rfind gives npos and npos + 1 wraps to 0, so the whole path becomes the name.
    std::string path = entry.EntryPath;
    if (!path.empty() && path.back() == '/')
        path.pop_back();
    return QString::fromUtf8(path.substr(path.rfind('/') + 1));
}

} // namespace

TRestoreFileModel::TRestoreFileModel(QObject* parent) : QAbstractItemModel(parent) {}

void TRestoreFileModel::Clear()
{
    beginResetModel();
    rows_.clear();
    topRows_.clear();
    positions_.clear();
    endResetModel();
}

const std::vector<std::int32_t>& TRestoreFileModel::ChildrenOf(std::int32_t node) const
{
    return node < 0 ? topRows_ : rows_[static_cast<std::size_t>(node)].Children;
}

QModelIndex TRestoreFileModel::IndexOf(std::int32_t node) const
{
    // The row number comes from positions_, which stays right because siblings are only ever
    // appended. A node of -1 maps to the invalid index that Qt uses for the root.
    return node < 0 ? QModelIndex() : createIndex(positions_[static_cast<std::size_t>(node)], 0, quintptr(node));
}

void TRestoreFileModel::Append(const std::vector<TRestoreEntry>& entries)
{
    // Entries of one batch often share a parent: insert each run of siblings at once.
    std::size_t start = 0;
    // Example: parents -1, -1, 0, 0, -1 form three runs and so three insert notices: two top rows,
    // then two children of node 0, then one more top row.
    while (start < entries.size()) {
        const std::int32_t parent = entries[start].Parent;
        std::size_t end = start + 1;
        while (end < entries.size() && entries[end].Parent == parent)
            ++end;
        // New rows go after the parent's current children, so for a parent with 3 children and a
        // run of 2, the notice covers rows 3 to 4.
        const int first = static_cast<int>(ChildrenOf(parent).size());
        beginInsertRows(IndexOf(parent), first, first + static_cast<int>(end - start) - 1);
        for (std::size_t i = start; i < end; ++i) {
            // Node ids continue across batches, so the Parent of a later entry, read as a node id,
            // names this row.
            const auto node = static_cast<std::int32_t>(rows_.size());
            // Fetched again for each entry because rows_.push_back below may reallocate, which
            // would move every Children vector.
            std::vector<std::int32_t>& siblings =
                parent < 0 ? topRows_ : rows_[static_cast<std::size_t>(parent)].Children;
            positions_.push_back(static_cast<std::int32_t>(siblings.size()));
            siblings.push_back(node);
            rows_.push_back(TRestoreFileShow{entries[i], {}, false});
        }
        endInsertRows();
        start = end;
    }
}

void TRestoreFileModel::CollectChecked(std::int32_t node, std::vector<TRestoreEntry>& out) const
{
    for (const std::int32_t child : ChildrenOf(node)) {
        const TRestoreFileShow& row = rows_[static_cast<std::size_t>(child)];
        if (row.Entry.IsFile && row.Checked)
            out.push_back(row.Entry);
        // Recurses into folders as well as files, giving pre-order: a row, then its subtree, then
        // its next sibling.
        CollectChecked(child, out);
    }
}

std::vector<TRestoreEntry> TRestoreFileModel::CheckedFiles() const
{
    std::vector<TRestoreEntry> files;
    CollectChecked(-1, files);
    return files;
}

void TRestoreFileModel::SetChecks(TCheckRule rule)
{
    // Every file row may change, so one layout change tells views to refresh everything instead of
    // sending one dataChanged per row.
    Q_EMIT layoutAboutToBeChanged();
    for (TRestoreFileShow& row : rows_)
        if (row.Entry.IsFile)
            row.Checked = rule == TCheckRule::All ? true : rule == TCheckRule::None ? false : !row.Checked;
    Q_EMIT layoutChanged();
    Q_EMIT checksChanged();
}

void TRestoreFileModel::ToggleCheck(const QModelIndex& index)
{
    // Goes through setData so that both the view and checksChanged hear of the change. Folders
    // have no check and are passed over.
    if (const TRestoreFileShow* row = Row(index); row && row->Entry.IsFile)
        setData(index, row->Checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

const TRestoreFileShow* TRestoreFileModel::Row(const QModelIndex& index) const
{
    return index.isValid() ? &rows_[static_cast<std::size_t>(index.internalId())] : nullptr;
}

TRestoreFileModel::TTotals TRestoreFileModel::Totals() const
{
    TTotals totals;
    for (const TRestoreFileShow& row : rows_) {
        if (!row.Entry.IsFile)
            continue;
        // Folder rows count toward neither total, so a folder's size never adds to Size.
        ++totals.Files;
        totals.Size += row.Entry.FileSize;
        if (row.Checked) {
            ++totals.CheckedFiles;
            totals.CheckedSize += row.Entry.FileSize;
        }
    }
    return totals;
}

QModelIndex TRestoreFileModel::index(int row, int column, const QModelIndex& parent) const
{
    const std::vector<std::int32_t>& children =
        ChildrenOf(parent.isValid() ? static_cast<std::int32_t>(parent.internalId()) : -1);
    if (column != 0 || row < 0 || row >= static_cast<int>(children.size()))
        return QModelIndex();
    return createIndex(row, 0, quintptr(children[static_cast<std::size_t>(row)]));
}

QModelIndex TRestoreFileModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return QModelIndex();
    return IndexOf(rows_[static_cast<std::size_t>(child.internalId())].Entry.Parent);
}

int TRestoreFileModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    return static_cast<int>(ChildrenOf(parent.isValid() ? static_cast<std::int32_t>(parent.internalId()) : -1).size());
}

int TRestoreFileModel::columnCount(const QModelIndex&) const { return 1; }

QVariant TRestoreFileModel::data(const QModelIndex& index, int role) const
{
    const TRestoreFileShow* row = Row(index);
    if (row == nullptr)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return EntryName(row->Entry);
    case Qt::ToolTipRole:
        return QString::fromUtf8(row->Entry.FormerPath);
    case Qt::DecorationRole:
        return row->Entry.IsFile ? icons_.icon(QFileInfo(QString::fromUtf8(row->Entry.EntryPath)))
                                 : icons_.icon(QFileIconProvider::Folder);
    case Qt::ForegroundRole:
        // Grey is the palette's disabled text colour, so it follows the current theme. Rows in any
        // other state keep the view's default colour.
        if (row->Entry.RowState == TRestoreRowState::FolderGone)
            return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
        if (row->Entry.RowState == TRestoreRowState::FileExists)
            return QColor(Qt::red);
        return QVariant();
    case Qt::CheckStateRole:
        // An invalid value for folders keeps the view from drawing a check box there.
        return row->Entry.IsFile ? QVariant(row->Checked ? Qt::Checked : Qt::Unchecked) : QVariant();
    default:
        return QVariant();
    }
}

bool TRestoreFileModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid())
        return false;
    TRestoreFileShow& row = rows_[static_cast<std::size_t>(index.internalId())];
    if (!row.Entry.IsFile)
        return false;
    // Any value other than Qt::Checked, including partly checked, clears the mark.
    row.Checked = value.toInt() == Qt::Checked;
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    Q_EMIT checksChanged();
    return true;
}

Qt::ItemFlags TRestoreFileModel::flags(const QModelIndex& index) const
{
    const TRestoreFileShow* row = Row(index);
    if (row == nullptr)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (row->Entry.IsFile)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

} // namespace ts::gui
