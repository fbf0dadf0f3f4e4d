#pragma once
// The action page below its top panel: what to do with the marked files.

#include "results/FileActions.h"

#include <QGroupBox>

class QRadioButton;

namespace ts::gui {

// boxActionClient with rbtActionDelete, rbtActionDeleteToRecicly (ticked at start),
// rbtActionMove and rbtActionCopy.
class TActionPage : public QGroupBox {
    Q_OBJECT
public:
    explicit TActionPage(QWidget* parent = nullptr);
    TFileAction Action() const;
    // Move and copy need a target folder first.
    bool NeedsTargetFolder() const;

private:
    QRadioButton* rbtActionDelete_;
    QRadioButton* rbtActionDeleteToRecicly_;
    QRadioButton* rbtActionMove_;
    QRadioButton* rbtActionCopy_;
};

} // namespace ts::gui
