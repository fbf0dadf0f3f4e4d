#pragma once
// The rows of trvMailResult: one per duplicate mail, grouped, with a check box
// unless the mail was acted on. Columns: folder, subject, from, to, time.

#include "mail/MailMarks.h"
#include "results/ResultSort.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QDateTime>

#include <functional>

namespace ts::gui {

class TMailResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 5;
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void SetColumnTitles(const QStringList& titles);
    void Fill(TMailRows rows);
    void Clear();
    const TMailRows& Rows() const { return rows_; }
    const TMailRowResult& Row(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    int MarkedCount() const { return static_cast<int>(CountMarkedMails(rows_)); }

    // Runs a marking over all rows (the mark rules keep processed rows unmarked).
    void ChangeMarks(const std::function<void(TMailRows&)>& marking);
    // The row as an action left it: processed ones grey, unmarked, without a check box.
    void UpdateRow(int row, const TMailRowResult& done);

    // Rows alternate between the two group colours from group to group.
    QRgb RowColour(const TMailRowResult& row) const;
    void SetGroupColours(const TGroupColours& colours);
    static QDateTime ReceivedTime(const TMailRowResult& row); // invalid when unknown
    // The time column's text: the short date, then the time unless it is midnight.
    static QString TimeText(const QDateTime& time);

Q_SIGNALS:
    void marksChanged();

private:
    TMailRows rows_;
    QStringList titles_;
    TGroupColours colours_;
};

} // namespace ts::gui
