#pragma once
// Paints column 4 of the result list (a thumbnail with its size, or four lines of
// music details), gives picture and music rows their height, and reports every
// painted row so its thumbnail can be made first.

#include <QStyledItemDelegate>

#include <functional>

namespace ts::gui {

// Check boxes framed in the text colour on a dark base, where the style's own frame
// hardly shows against it.
class TCheckFrameDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class TResultDelegate : public TCheckFrameDelegate {
    Q_OBJECT
public:
    TResultDelegate(std::function<void(const QModelIndex& index)> rowPainting, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::function<void(const QModelIndex& index)> rowPainting_;
};

} // namespace ts::gui
