/*
 * A proxy over TResultModel that inserts a summary line above each group of duplicates. rebuild
 * derives everything from the source's file order: proxyRows_ maps each proxy row to a source row
 * or a negative group code, and sourceToProxy_ maps back. Each reset and each sort of the source
 * leads to a rebuild, and persistent indexes are carried across a sort through their source rows.
 * Group lines reach nothing in the source and supply their own text, colour and GroupLineRole.
 */
#include "results/GroupLineModel.h"

#include "results/ResultShow.h"

#include "shell/Language.h"
#include "widgets/SizeText.h"

namespace ts::gui {

TGroupLineModel::TGroupLineModel(TResultModel& source, const TLangList& texts, QObject* parent)
    : QAbstractProxyModel(parent), source_(source), texts_(texts)
{
    QAbstractProxyModel::setSourceModel(&source_);
    // The proxy's reset brackets the source's, so rebuild runs only after the source holds its new
    // rows.
    connect(&source_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(&source_, &QAbstractItemModel::modelReset, this, [this] {
        rebuild();
        endResetModel();
    });
    connect(&source_, &QAbstractItemModel::layoutAboutToBeChanged, this,
            [this](const QList<QPersistentModelIndex>&, LayoutChangeHint hint) { sourceLayoutAboutToBeChanged(hint); });
    connect(&source_, &QAbstractItemModel::layoutChanged, this,
            [this](const QList<QPersistentModelIndex>&, LayoutChangeHint hint) { sourceLayoutChanged(hint); });
    connect(&source_, &QAbstractItemModel::dataChanged, this, &TGroupLineModel::sourceDataChanged);
    connect(&source_, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    rebuild();
}

void TGroupLineModel::SetLinesShown(bool shown)
{
    if (shown == shown_)
        return;
    beginResetModel();
    // Turning the lines on or off shifts every row position, hence a full reset.
    shown_ = shown;
    rebuild();
    endResetModel();
}

void TGroupLineModel::rebuild()
{
    const std::vector<std::int32_t> files = source_.FileIndexes();
    // With the lines hidden, groups_ is empty, so proxy rows equal source rows one to one.
    groups_ = shown_ ? SummariseGroups(source_.FileList(), source_.Method(), files) : std::vector<TGroupSummary>();
    proxyRows_.clear();
    proxyRows_.reserve(files.size() + groups_.size());
    sourceToProxy_.resize(files.size());
    std::size_t group = 0;
    for (std::int32_t row = 0; row < static_cast<std::int32_t>(files.size()); ++row) {
        // groups_ is walked in step with the rows, putting one group line before each group's
        // first row; e.g. groups starting at source rows 0 and 3, over five files, give proxyRows_
        // -1, 0, 1, 2, -2, 3, 4 and sourceToProxy_ 1, 2, 3, 5, 6.
        if (group < groups_.size() && groups_[group].FirstRow == row)
            proxyRows_.push_back(-1 - static_cast<std::int32_t>(group++));
        sourceToProxy_[static_cast<std::size_t>(row)] = static_cast<std::int32_t>(proxyRows_.size());
        proxyRows_.push_back(row);
    }
}

void TGroupLineModel::sourceLayoutAboutToBeChanged(LayoutChangeHint hint)
{
    Q_EMIT layoutAboutToBeChanged({}, hint);
    // Only a new order moves rows; a change of marks leaves every row in place.
    if (hint != VerticalSortHint)
        return;
    // Before a sort, each persistent proxy index is paired with its source index, which the source
    // model then moves to the new position.
    layoutProxy_ = persistentIndexList();
    layoutSource_.clear();
    for (const QModelIndex& proxy : std::as_const(layoutProxy_))
        layoutSource_ << QPersistentModelIndex(mapToSource(proxy));
}

void TGroupLineModel::sourceLayoutChanged(LayoutChangeHint hint)
{
    if (hint == VerticalSortHint) {
        // After the sort, the maps are rebuilt and each saved proxy index is pointed at the new
        // proxy row of its moved source index; one on a group line had an invalid source index and
        // so becomes invalid.
        rebuild();
        QModelIndexList after;
        after.reserve(layoutSource_.size());
        for (const QPersistentModelIndex& source : std::as_const(layoutSource_))
            after << mapFromSource(source);
        changePersistentIndexList(layoutProxy_, after);
        layoutProxy_.clear();
        layoutSource_.clear();
    }
    Q_EMIT layoutChanged({}, hint);
}

void TGroupLineModel::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // Rows keep their order, so the span maps to one span (group lines inside it included).
    Q_EMIT dataChanged(mapFromSource(topLeft), mapFromSource(bottomRight), roles);
}

QModelIndex TGroupLineModel::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!proxyIndex.isValid() || IsGroupLine(proxyIndex.row()))
        return {};
    return source_.index(proxyRows_[static_cast<std::size_t>(proxyIndex.row())], proxyIndex.column());
}

QModelIndex TGroupLineModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    // This is valid only after rebuild has run for the source's current rows.
    return index(sourceToProxy_[static_cast<std::size_t>(sourceIndex.row())], sourceIndex.column());
}

QModelIndex TGroupLineModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex TGroupLineModel::parent(const QModelIndex&) const
{
    return {};
}

int TGroupLineModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(proxyRows_.size());
}

int TGroupLineModel::columnCount(const QModelIndex& parent) const
{
    return source_.columnCount(parent);
}

bool TGroupLineModel::hasChildren(const QModelIndex& parent) const
{
    return !parent.isValid() && !proxyRows_.empty();
}

QString TGroupLineModel::lineText(const TGroupSummary& group) const
{
    // The parameters of text 20211 are the file count, the group size and the freeable size; the
    // linked and shared parts are appended only when non-zero.
    QString text = FormatText(texts_.GetText(QStringLiteral("20211")),
                              {QString::number(group.Files), SizeText(texts_, group.Size),
                               SizeText(texts_, group.Freeable)});
    // Says why less can be freed than the copies take.
    if (group.Linked > 0)
        text += FormatText(texts_.GetText(QStringLiteral("20218")), {QString::number(group.Linked)});
    if (group.Shared > 0)
        text += FormatText(texts_.GetText(QStringLiteral("20821")), {QString::number(group.Shared)});
    return text;
}

QVariant TGroupLineModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // File rows answer GroupLineRole with false and pass every other role to the source through
    // mapToSource.
    if (!IsGroupLine(index.row()))
        return role == GroupLineRole ? QVariant(false) : QAbstractProxyModel::data(index, role);
    // Decodes the negative code: -1 is group 0, -2 is group 1.
    const TGroupSummary& group = groups_[static_cast<std::size_t>(-1 - proxyRows_[static_cast<std::size_t>(index.row())])];
    switch (role) {
    case GroupLineRole: return true;
    case Qt::DisplayRole: return index.column() == 0 ? QVariant(lineText(group)) : QVariant();
    // A group line takes the text colour of its first file, read from column 1 of the source.
    case Qt::ForegroundRole: return source_.index(group.FirstRow, 1).data(Qt::ForegroundRole);
    default: return {};
    }
}

Qt::ItemFlags TGroupLineModel::flags(const QModelIndex& index) const
{
    // Neither enabled nor selectable: the keyboard steps over a group line.
    if (index.isValid() && IsGroupLine(index.row()))
        return Qt::NoItemFlags;
    return QAbstractProxyModel::flags(index);
}

QVariant TGroupLineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return source_.headerData(section, orientation, role);
}

} // namespace ts::gui
