/*
 * Shows a notice about the music library search, with an editable path to the library file that
 * the caller reads back through LibraryFile once the dialog closes. The path can be typed or
 * picked with a file dialog; OK is the only button and accepts. Every caption comes from the
 * language list in ApplyLanguage, which is called at the end of construction because it needs
 * every widget it sets to exist.
 */
#include "engine/ITunesInformationForm.h"

#include "shell/Language.h"
#include "widgets/DialogButtons.h"
#include "widgets/NamedWidget.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ts::gui {

TfrmITunesInformation::TfrmITunesInformation(const TLangList& texts, const QString& libraryFile, QWidget* parent)
    : QDialog(parent), texts_(texts)
{
    setObjectName(QStringLiteral("frmITunesInformation"));
    lblComment_ = Named<QLabel>("lblComment", this);
    lblComment_->setWordWrap(true);
    lblLibraryFile_ = Named<QLabel>("lblLibraryFile", this);
    edtLibraryFile_ = Named<QLineEdit>("edtLibraryFile", this);
    edtLibraryFile_->setText(libraryFile);
    edtLibraryFile_->setMinimumWidth(360);
    lblLibraryFile_->setBuddy(edtLibraryFile_);
    btnLibraryFileSelect_ = Named<QPushButton>("btnLibraryFileSelect", this);
    // Not auto-default, so having focus does not make it the button that Enter presses.
    btnLibraryFileSelect_->setAutoDefault(false);
    QHBoxLayout* buttons = DialogButtonRow(this, {{&btnOK_, "btnOK"}});

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(edtLibraryFile_, 1);
    fileRow->addWidget(btnLibraryFileSelect_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblComment_);
    layout->addWidget(lblLibraryFile_);
    layout->addLayout(fileRow);
    layout->addLayout(buttons);

    connect(btnLibraryFileSelect_, &QPushButton::clicked, this, &TfrmITunesInformation::btnLibraryFileSelectClick);
    connect(btnOK_, &QPushButton::clicked, this, &QDialog::accept);

    ApplyLanguage();
}

// Callers get the path without surrounding spaces; an entry of only spaces gives an empty string.
QString TfrmITunesInformation::LibraryFile() const { return edtLibraryFile_->text().trimmed(); }

void TfrmITunesInformation::ApplyLanguage()
{
    setWindowTitle(texts_.GetText(QStringLiteral("2045")));
    lblComment_->setText(texts_.GetText(QStringLiteral("333")).trimmed());
    lblLibraryFile_->setText(texts_.GetText(QStringLiteral("362")));
    btnLibraryFileSelect_->setText(texts_.GetText(QStringLiteral("20112")));
    btnOK_->setText(texts_.GetText(QStringLiteral("209")));
}

void TfrmITunesInformation::btnLibraryFileSelectClick()
{
    // The dialog opens in the folder of the current entry and offers xml files first, then all
    // files, the filter's caption coming from the language list.
    const QString file = QFileDialog::getOpenFileName(this, QString(), QFileInfo(LibraryFile()).path(),
                                                      texts_.GetText(QStringLiteral("363")) + QStringLiteral(" (*.xml);;* (*)"));
    // Cancel returns an empty name, so the entry is left as it was.
    if (!file.isEmpty())
        edtLibraryFile_->setText(file);
}

} // namespace ts::gui
