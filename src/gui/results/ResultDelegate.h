#pragma once
// Paints column 4 of the result list (a thumbnail with its size, or four lines of
// music details), gives picture and music rows their height, and reports every
// painted row so its thumbnail can be made first. Check boxes get a frame in the
// text colour on dark palettes, where the style's own frame hardly shows.

#include <QStyledItemDelegate>

#include <functional>

namespace ts::gui {

class TResultDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TResultDelegate(std::function<void(const QModelIndex& index)> rowPainting, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The part of a fitted thumbnail that the picture covers (the rest is fill).
    static QSize CoveredSize(QSize picture, QSize thumbnail);

private:
    void paintCheckFrame(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    std::function<void(const QModelIndex& index)> rowPainting_;
};

} // namespace ts::gui
