#pragma once
// The notice shown when the search of the music library is switched on: what the
// library is here (a "Library.xml" file), and which file that is.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ts {
class TLangList;
} // namespace ts

namespace ts::gui {

class TfrmITunesInformation : public QDialog {
    Q_OBJECT
public:
    TfrmITunesInformation(const TLangList& texts, const QString& libraryFile, QWidget* parent = nullptr);
    // The trimmed edit text.
    QString LibraryFile() const;

private:
    void ApplyLanguage();
    void btnLibraryFileSelectClick();

    const TLangList& texts_;
    QLabel* lblComment_ = nullptr;
    QLabel* lblLibraryFile_ = nullptr;
    QLineEdit* edtLibraryFile_ = nullptr;
    QPushButton* btnLibraryFileSelect_ = nullptr;
    QPushButton* btnOK_ = nullptr;
};

} // namespace ts::gui
