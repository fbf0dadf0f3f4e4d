#pragma once
// The look of the result list: group lines drawn across the whole row, and a
// header whose sort arrow points up for ascending (smallest first) and down for
// descending, whatever the style's own habit.

#include <QProxyStyle>
#include <QTreeView>

namespace ts::gui {

class TSortArrowStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

class TResultTree : public QTreeView {
    Q_OBJECT
public:
    explicit TResultTree(QWidget* parent = nullptr);

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace ts::gui
