#pragma once
// The result list as the view shows it: the file rows of TResultModel with, when
// wanted, one line above each group that sums it up (files, size, space to free).
// Group lines take no selection, no mark and no part in sorting.

#include "results/GroupSummary.h"

#include <QAbstractProxyModel>
#include <QPersistentModelIndex>

#include <cstdint>
#include <vector>

namespace ts { class TLangList; }

namespace ts::gui {

class TResultModel;

class TGroupLineModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    static constexpr int GroupLineRole = Qt::UserRole + 20; // bool: the row is a group line

    TGroupLineModel(TResultModel& source, const TLangList& texts, QObject* parent = nullptr);

    void SetLinesShown(bool shown);
    bool LinesShown() const { return shown_; }
    bool IsGroupLine(int row) const { return proxyRows_[static_cast<std::size_t>(row)] < 0; }

    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override; // a flat list: rows have none
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void rebuild();
    void sourceLayoutAboutToBeChanged(QAbstractItemModel::LayoutChangeHint hint);
    void sourceLayoutChanged(QAbstractItemModel::LayoutChangeHint hint);
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);
    QString lineText(const TGroupSummary& group) const;

    TResultModel& source_;
    const TLangList& texts_;
    bool shown_ = true;
    std::vector<TGroupSummary> groups_;
    std::vector<std::int32_t> proxyRows_;     // the source row, or -1 - group for a group line
    std::vector<std::int32_t> sourceToProxy_;
    // Kept across a sort of the source: where the view's persistent indexes point.
    QModelIndexList layoutProxy_;
    QList<QPersistentModelIndex> layoutSource_;
};

} // namespace ts::gui
