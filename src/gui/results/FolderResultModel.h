#pragma once
// The folder grid: folders that hold duplicates of the method shown, with a check
// state derived from the marks of their rows.

#include "results/ResultSort.h"

#include <QAbstractTableModel>
#include <QRgb>
#include <QString>

#include <cstdint>
#include <vector>

namespace ts { class FolderTable; }

namespace ts::gui {

struct TResultFolderShow {
    std::int32_t FolderIndex = 0;
    QRgb TextColor = 0;
    Qt::CheckState Check = Qt::Unchecked;
};

class TFolderResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TFolderResultModel(const FolderTable& folders, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Folders with a group of the method, by group number, coloured starting with colour B.
    void Fill(int method);
    void Clear();
    const TResultFolderShow& Row(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    void SetCheck(int row, Qt::CheckState check);
    void SetTitle(const QString& title);
    void SetGroupColours(const TGroupColours& colours);

Q_SIGNALS:
    // The user clicked a folder's check box; the rows decide its state afterwards.
    void folderChecking(std::int32_t folderIndex, bool checked);

private:
    const FolderTable& folders_;
    std::vector<TResultFolderShow> rows_;
    QString title_;
    TGroupColours colours_;
};

} // namespace ts::gui
