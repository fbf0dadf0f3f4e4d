#pragma once
// The notice shown when archive search is switched on.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace ts { class TLangList; }

namespace ts::gui {

class TfrmArchiveInformation : public QDialog {
    Q_OBJECT
public:
    explicit TfrmArchiveInformation(const TLangList& texts, QWidget* parent = nullptr);

private:
    void ApplyLanguage();
    void cbxNoShowAfterClick(bool checked);

    const TLangList& texts_;
    QLabel* lblComment_ = nullptr;
    QCheckBox* cbxNoShowAfter_ = nullptr;
    QPushButton* btnOK_ = nullptr;
};

} // namespace ts::gui
