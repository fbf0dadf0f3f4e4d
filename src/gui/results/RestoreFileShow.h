#pragma once
// The tree of a moved-files folder (trvRestoreFiles): folders with their subfolders
// and files, file rows with a check box, grey rows for folders that no longer exist
// at their former place, red rows for files whose former place is taken.

#include "results/MovedFiles.h"

#include <QAbstractItemModel>
#include <QFileIconProvider>

#include <cstdint>
#include <vector>

namespace ts::gui {

// One row's payload.
struct TRestoreFileShow {
    TRestoreEntry Entry;
    std::vector<std::int32_t> Children;
    bool Checked = false;
};

class TRestoreFileModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TRestoreFileModel(QObject* parent = nullptr);

    void Clear();
    // Entries in listing order: each one's Parent is an earlier entry or -1.
    void Append(const std::vector<TRestoreEntry>& entries);

    // The checked files in tree order (a row before its children, then its next sibling).
    std::vector<TRestoreEntry> CheckedFiles() const;
    enum class TCheckRule { All, None, Invert };
    void SetChecks(TCheckRule rule);
    void ToggleCheck(const QModelIndex& index);
    const TRestoreFileShow* Row(const QModelIndex& index) const;
    std::size_t EntryCount() const { return rows_.size(); }

    struct TTotals {
        std::int64_t Files = 0, Size = 0, CheckedFiles = 0, CheckedSize = 0;
    };
    TTotals Totals() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    void checksChanged();

private:
    const std::vector<std::int32_t>& ChildrenOf(std::int32_t node) const;
    QModelIndex IndexOf(std::int32_t node) const;
    void CollectChecked(std::int32_t node, std::vector<TRestoreEntry>& out) const;

    std::vector<TRestoreFileShow> rows_;
    std::vector<std::int32_t> topRows_;
    std::vector<std::int32_t> positions_; // per row: its position among its siblings
    QFileIconProvider icons_;
};

} // namespace ts::gui
