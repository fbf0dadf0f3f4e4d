#pragma once
// The file-type groups dialog: one label and one mask box per group. OK stores the
// masks as typed (they are lower-cased when read back at the next start).

#include <QDialog>

#include <vector>

class QLineEdit;
class QPushButton;

namespace ts {
class TLangList;
class TListFileGroupExt;
} // namespace ts

namespace ts::gui {

class TfrmFilterGroupExt : public QDialog {
    Q_OBJECT
public:
    TfrmFilterGroupExt(TListFileGroupExt& groups, const TLangList& texts, QWidget* parent);

private:
    void btnOKClick();

    TListFileGroupExt& groups_;
    std::vector<QLineEdit*> edits_;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};

} // namespace ts::gui
