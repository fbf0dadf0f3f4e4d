#pragma once
// The automatic selection of mails: in every group all unprocessed mails but one
// are marked, the one kept being the oldest (rbtMax: mark the later ones) or the
// newest (rbtMin: mark the earlier ones).

#include <QDialog>

class QPushButton;
class QRadioButton;

namespace ts { class TLangList; }

namespace ts::gui {

class TMailResultModel;

class TfrmMailMarker : public QDialog {
    Q_OBJECT
public:
    TfrmMailMarker(TMailResultModel& model, const TLangList& texts, QWidget* parent = nullptr);

private:
    void btnSelectClick();

    TMailResultModel& model_;
    QRadioButton* rbtMax_;
    QRadioButton* rbtMin_;
    QPushButton* btnSelect_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};

} // namespace ts::gui
