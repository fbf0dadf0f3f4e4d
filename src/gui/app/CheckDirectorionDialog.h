#pragma once
// The warning before a search in system folders: search them or leave them out.

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace ts { class TLangList; }

namespace ts::gui {

class TfrmCheckDirectorionDialog : public QDialog {
    Q_OBJECT
public:
    // matchedFolders: the ticked system folders, one line each.
    TfrmCheckDirectorionDialog(const TLangList& texts, const std::vector<std::string>& matchedFolders,
                               QWidget* parent = nullptr);
    // After btnReturn: whether the user chose to search the system folders anyway.
    bool SearchSystemFolders() const;

private:
    void ApplyLanguage();
    void cbxNoShowAfterClick(bool checked);

    const TLangList& texts_;
    QLabel* lblTitle_ = nullptr;
    QLabel* lblDir_ = nullptr;
    QPlainTextEdit* memDir_ = nullptr;
    QRadioButton* rbtNo_ = nullptr;
    QRadioButton* rbtYes_ = nullptr;
    QCheckBox* cbxNoShowAfter_ = nullptr;
    QPushButton* btnReturn_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};

} // namespace ts::gui
