/*
 * Paints result rows. Every cell first goes through rowPainting_ and the check-frame painting;
 * only the last column then gets either a thumbnail with its pixel size or the music lines.
 * sizeHint gives picture and music rows a height that fits what paint draws.
 */
#include "results/ResultDelegate.h"

#include "results/ResultShow.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace ts::gui {

TResultDelegate::TResultDelegate(std::function<void(const QModelIndex& index)> rowPainting, QObject* parent)
    : TCheckFrameDelegate(parent), rowPainting_(std::move(rowPainting))
{
}

void TResultDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Called for each painted cell, before anything is drawn.
    rowPainting_(index);
    TCheckFrameDelegate::paint(painter, option, index);
    if (index.column() != TResultModel::kColumnCount - 1)
        return;

    const bool selected = option.state & QStyle::State_Selected;
    const QColor textColour = option.palette.color(selected ? QPalette::HighlightedText : QPalette::WindowText);
    const int left = option.rect.left();
    const int top = option.rect.top();
    // The pen changes stay inside save and restore, so later cells paint with the painter as they
    // received it.
    painter->save();
    painter->setPen(textColour);
    const QImage thumbnail = index.data(TResultModel::ThumbnailRole).value<QImage>();
    if (!thumbnail.isNull()) {
        painter->drawImage(left, top + 2, thumbnail);
        const QSize size = index.data(TResultModel::PictureSizeRole).toSize();
        const QString caption = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        // Centred under the picture, but not out into the next column when the picture is narrow.
        const int x = std::max(left, left + (thumbnail.width() - option.fontMetrics.horizontalAdvance(caption)) / 2);
        const int y = top + thumbnail.height() + 4;
        painter->drawText(QRect(x, y, option.rect.right() - x + 1, option.fontMetrics.height()), Qt::AlignLeft | Qt::AlignTop, caption);
    } else {
        int y = top + 2;
        for (const QString& line : index.data(TResultModel::MusicLinesRole).toStringList()) {
            // Each line is elided to the cell width. Lines start 2 pixels below the cell top and
            // are spaced 2 pixels apart.
            painter->drawText(QRect(left, y, option.rect.width(), option.fontMetrics.height()), Qt::AlignLeft | Qt::AlignTop,
                              option.fontMetrics.elidedText(line, Qt::ElideRight, option.rect.width()));
            y += option.fontMetrics.height() + 2;
        }
    }
    painter->restore();
}

void TCheckFrameDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    // Only cells with a check state on a dark base, with a grey value below 128, get the extra
    // frame.
    if (!index.data(Qt::CheckStateRole).isValid() || qGray(option.palette.color(QPalette::Base).rgb()) >= 128)
        return;
    QStyleOptionViewItem item = option;
    // initStyleOption fills in the check state and features, so the style returns the indicator's
    // real rectangle.
    initStyleOption(&item, index);
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &item, option.widget);
    painter->save();
    painter->setPen(option.palette.color(QPalette::Text));
    painter->setBrush(Qt::NoBrush);
    // Shrunk by one pixel because a one-pixel pen draws the right and bottom edges just outside
    // the rectangle.
    painter->drawRect(box.adjusted(0, 0, -1, -1));
    painter->restore();
}

QSize TResultDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const int textHeight = option.fontMetrics.height();
    switch (static_cast<TRowKind>(index.data(TResultModel::RowKindRole).toInt())) {
    case TRowKind::Picture: size.setHeight(textHeight + 64); break;
    // With a text height of 16, a music row is 74 tall, and four lines spaced 18 apart from 2 end
    // at 72. A picture row of 16 + 64 fits a thumbnail up to 60 tall together with its caption.
    case TRowKind::Music: size.setHeight(4 * textHeight + 10); break;
    case TRowKind::Plain: break;
    }
    return size;
}

} // namespace ts::gui
