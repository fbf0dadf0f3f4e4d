/*
 * Builds the system-folder warning: the matched folders listed read-only, a choice between leaving
 * them out and searching them, a "don't show again" box and two buttons. btnReturn accepts and
 * btnCancel rejects; after acceptance SearchSystemFolders reports the choice, and the box writes
 * its setting as soon as it is clicked.
 */
#include "app/CheckDirectorionDialog.h"

#include "shell/Language.h"
#include "shell/Settings.h"
#include "widgets/DialogButtons.h"
#include "widgets/NamedWidget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ts::gui {

TfrmCheckDirectorionDialog::TfrmCheckDirectorionDialog(const TLangList& texts,
                                                       const std::vector<std::string>& matchedFolders,
                                                       QWidget* parent)
    : QDialog(parent), texts_(texts)
{
    setObjectName(QStringLiteral("frmCheckDirectorionDialog"));
    lblTitle_ = Named<QLabel>("lblTitle", this);
    lblTitle_->setWordWrap(true);
    lblDir_ = Named<QLabel>("lblDir", this);
    memDir_ = Named<QPlainTextEdit>("memDir", this);
    memDir_->setReadOnly(true);
    // No frame and the window's background, so the list reads like a label; the user can still
    // select and copy it.
    memDir_->setFrameShape(QFrame::NoFrame);
    memDir_->setBackgroundRole(QPalette::Window);
    memDir_->viewport()->setBackgroundRole(QPalette::Window);
    for (const std::string& folder : matchedFolders)
        memDir_->appendPlainText(QString::fromStdString(folder));
    rbtNo_ = Named<QRadioButton>("rbtNo", this);
    // No is preselected, so accepting without a choice leaves the system folders out.
    rbtNo_->setChecked(true);
    rbtYes_ = Named<QRadioButton>("rbtYes", this);
    cbxNoShowAfter_ = Named<QCheckBox>("cbxNoShowAfter", this);
    QHBoxLayout* buttons = DialogButtonRow(this, {{&btnReturn_, "btnReturn"}, {&btnCancel_, "btnCancel"}});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle_);
    layout->addWidget(lblDir_);
    layout->addWidget(memDir_);
    layout->addWidget(rbtNo_);
    layout->addWidget(rbtYes_);
    layout->addWidget(cbxNoShowAfter_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // A fixed 400 by 80 area; a longer folder list scrolls inside it.
    memDir_->setFixedSize(400, 80);

    connect(cbxNoShowAfter_, &QCheckBox::clicked, this, &TfrmCheckDirectorionDialog::cbxNoShowAfterClick);
    connect(btnReturn_, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

    ApplyLanguage();
    // Focus on btnReturn, so Enter accepts with the preselected choice.
    btnReturn_->setFocus();
}

bool TfrmCheckDirectorionDialog::SearchSystemFolders() const { return rbtYes_->isChecked(); }

void TfrmCheckDirectorionDialog::ApplyLanguage()
{
    setWindowTitle(texts_.GetText(QStringLiteral("2045")));
    lblTitle_->setText(texts_.GetText(QStringLiteral("231")));
    lblDir_->setText(texts_.GetText(QStringLiteral("232")));
    rbtNo_->setText(texts_.GetText(QStringLiteral("233")));
    rbtYes_->setText(texts_.GetText(QStringLiteral("234")));
    cbxNoShowAfter_->setText(texts_.GetText(QStringLiteral("2049")));
    btnReturn_->setText(texts_.GetText(QStringLiteral("235")));
    btnCancel_->setText(texts_.GetText(QStringLiteral("236")));
}

void TfrmCheckDirectorionDialog::cbxNoShowAfterClick(bool checked)
{
    // Stored inverted: ticking the box saves false for showing the warning.
    WriteBoolValue(QStringLiteral("ShowDialogWarningSystemDirectory"), !checked);
}

} // namespace ts::gui
