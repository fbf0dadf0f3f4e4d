/*
 * Draws the result list: a tree view that paints group-line rows as one bold, full-width band, and
 * a proxy style for its header that swaps the sort arrow's direction. The model marks group lines
 * through TGroupLineModel::GroupLineRole; every other row and every other primitive goes to the
 * default painting.
 */
#include "results/ResultTree.h"

#include "results/GroupLineModel.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionHeader>

namespace ts::gui {

void TSortArrowStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const
{
    const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
    // Only a header sort arrow with an indicator set is changed; any other element, option or
    // widget passes through untouched.
    if (element != PE_IndicatorHeaderArrow || header == nullptr || header->sortIndicator == QStyleOptionHeader::None) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // The header view hands ascending over as SortDown; an arrow that points up says
    // "smallest first".
    QStyleOptionHeader flipped(*header);
    flipped.sortIndicator = header->sortIndicator == QStyleOptionHeader::SortDown ? QStyleOptionHeader::SortUp
                                                                                  : QStyleOptionHeader::SortDown;
    QProxyStyle::drawPrimitive(element, &flipped, painter, widget);
}

TResultTree::TResultTree(QWidget* parent) : QTreeView(parent)
{
    // The style is parented to the header so it is deleted with it; setStyle on its own does not
    // take ownership.
    auto* style = new TSortArrowStyle;
    style->setParent(header());
    header()->setStyle(style);
}

void TResultTree::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.data(TGroupLineModel::GroupLineRole).toBool()) {
        QTreeView::drawRow(painter, option, index);
        return;
    }
    // The band spans the viewport's full width instead of one column's cell, with the text inset 4
    // pixels on each side.
    const QRect row(0, option.rect.top(), viewport()->width(), option.rect.height());
    // Saving and restoring keeps the bold font and the pen from leaking into the painting of later
    // rows.
    painter->save();
    painter->fillRect(row, option.palette.alternateBase());
    QFont font = option.font;
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(index.data(Qt::ForegroundRole).value<QColor>());
    const QRect text = row.adjusted(4, 0, -4, 0);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    painter->restore();
}

} // namespace ts::gui
