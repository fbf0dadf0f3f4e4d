/*
 * Serves the mail result rows as a flat table: each row is one mail, coloured by group, with a
 * check box in column 0 for its mark. Fill replaces the rows, ChangeMarks and setData change
 * marks, and UpdateRow puts back a row the action has handled. Each of these emits marksChanged so
 * listeners can recount. Processed rows are greyed and lose their check box.
 */
#include "mail/MailResultModel.h"

#include "results/ResultSort.h"

#include <QBrush>
#include <QGuiApplication>
#include <QLocale>
#include <QPalette>

namespace ts::gui {

namespace {

QString Utf8(const std::string& text) { return QString::fromUtf8(text); }

QString CellText(const TMailRowResult& row, int column)
{
    switch (column) {
    case 0: return Utf8(row.FolderPath);
    case 1: return Utf8(row.Subject);
    case 2: return Utf8(row.SenderAddress);
    case 3: return Utf8(row.RecipientAddress);
    // Every column past the fourth shows the received time.
    default: return TMailResultModel::TimeText(TMailResultModel::ReceivedTime(row));
    }
}

} // namespace

int TMailResultModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TMailResultModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QRgb TMailResultModel::RowColour(const TMailRowResult& row) const
{
    // Groups are numbered 1, 2, 3 ... in row order, so odd and even groups alternate.
    return row.Group % 2 != 0 ? colours_.A : colours_.B;
}

void TMailResultModel::SetGroupColours(const TGroupColours& colours)
{
    if (colours == colours_)
        return;
    colours_ = colours;
    // An empty table has nothing to repaint, and index(-1, ...) would be invalid. Only the
    // foreground role is named, since colour is all that changed.
    if (!rows_.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole});
}

QDateTime TMailResultModel::ReceivedTime(const TMailRowResult& row)
{
    // A zero time means no time is known and gives an invalid QDateTime, which TimeText turns into
    // an empty cell.
    return row.ReceivedTime == 0 ? QDateTime() : QDateTime::fromSecsSinceEpoch(row.ReceivedTime);
}

QString TMailResultModel::TimeText(const QDateTime& time)
{
    if (!time.isValid())
        return {};
    const QLocale locale;
    QString text = locale.toString(time.date(), QLocale::ShortFormat);
    // Midnight is treated as no time of day, so a mail received at 00:00 shows only its date.
    if (time.time() != QTime(0, 0))
        text += QLatin1Char(' ') + locale.toString(time.time(), QLocale::ShortFormat);
    return text;
}

QVariant TMailResultModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TMailRowResult& row = Row(index.row());
    switch (role) {
    case Qt::DisplayRole: return CellText(row, index.column());
    case Qt::ForegroundRole:
        if (row.Processed)
            return QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text);
        return QColor(RowColour(row));
    case Qt::CheckStateRole:
        if (index.column() != 0 || row.Processed)
            return {};
        return row.Marked ? Qt::Checked : Qt::Unchecked;
    default: return {};
    }
}

bool TMailResultModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != 0 || Row(index.row()).Processed)
        return false;
    // Only Qt::Checked sets the mark; Unchecked or PartiallyChecked clear it.
    SetMailMark(rows_[static_cast<std::size_t>(index.row())], value.toInt() == Qt::Checked);
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    Q_EMIT marksChanged();
    return true;
}

Qt::ItemFlags TMailResultModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.isValid() && index.column() == 0 && !Row(index.row()).Processed)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant TMailResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Sections without a title, including every section when no titles were set, return an empty
    // variant.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < titles_.size())
        return titles_[section];
    return {};
}

void TMailResultModel::SetColumnTitles(const QStringList& titles)
{
    titles_ = titles;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

void TMailResultModel::Fill(TMailRows rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    Q_EMIT marksChanged();
}

void TMailResultModel::Clear() { Fill({}); }

void TMailResultModel::ChangeMarks(const std::function<void(TMailRows&)>& marking)
{
    marking(rows_);
    if (!rows_.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
    Q_EMIT marksChanged();
}

void TMailResultModel::UpdateRow(int row, const TMailRowResult& done)
{
    rows_[static_cast<std::size_t>(row)] = done;
    // No role list is given, so views refresh every role of the row, including the colour and the
    // check box that a processed row drops.
    Q_EMIT dataChanged(index(row, 0), index(row, kColumnCount - 1));
    Q_EMIT marksChanged();
}

} // namespace ts::gui
