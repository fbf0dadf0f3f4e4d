#pragma once
// The action page below its top panel: what to do with the marked files.

#include "results/FileActions.h"

#include <QGroupBox>

class QComboBox;
class QLabel;
class QRadioButton;

namespace ts {
class TLangList;
}

namespace ts::gui {

// boxActionClient with rbtActionDelete, rbtActionDeleteToRecicly (ticked at start),
// rbtActionMove, rbtActionCopy and rbtActionLink with its kind (cbxLinkKind), which
// lblLinkUnavailable explains when no marked file is in a same-content group.
class TActionPage : public QGroupBox {
    Q_OBJECT
public:
    explicit TActionPage(const TLangList& texts, QWidget* parent = nullptr);
    TFileAction Action() const;
    TLinkKind LinkKind() const;
    // Move and copy need a target folder first.
    bool NeedsTargetFolder() const;
    void ApplyLanguage();
    // Links replace files of same-content groups only: without such a marked file the
    // choice is greyed and says why.
    void SetLinkAvailable(bool available);

private:
    const TLangList& texts_;
    QRadioButton* rbtActionDelete_;
    QRadioButton* rbtActionDeleteToRecicly_;
    QRadioButton* rbtActionMove_;
    QRadioButton* rbtActionCopy_;
    QRadioButton* rbtActionLink_;
    QComboBox* cbxLinkKind_;
    QLabel* lblLinkUnavailable_;
};

} // namespace ts::gui
