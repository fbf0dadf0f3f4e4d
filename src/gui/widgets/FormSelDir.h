#pragma once
// The folder chooser of the tuned folder list: a folder typed or browsed.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ts { class TLangList; }

namespace ts::gui {

class TfrmSelDir : public QDialog {
    Q_OBJECT
public:
    TfrmSelDir(const TLangList& texts, QString& lastBrowsedFolder, QWidget* parent = nullptr);
    // The trimmed edit text.
    QString Folder() const;

private:
    void ApplyLanguage();
    void edtFolderChange();
    void btnSelectClick();

    const TLangList& texts_;
    QString& lastBrowsedFolder_;
    QLabel* lblFolder_ = nullptr;
    QLineEdit* edtFolder_ = nullptr;
    QPushButton* btnSelect_ = nullptr;
    QPushButton* btnOk_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};

// Runs the chooser modally: the trimmed folder text when accepted, "" otherwise. A typed
// folder is taken as typed (not tested, no "/" added).
QString RunSelDir(QWidget* parent, const TLangList& texts, QString& lastBrowsedFolder);

} // namespace ts::gui
