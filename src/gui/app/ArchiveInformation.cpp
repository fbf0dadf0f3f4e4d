/*
 * Builds the archive notice dialog: a wrapped comment, a "don't show again" box and OK, laid out
 * at a fixed size, with its texts taken from the language list after the widgets exist.
 */
#include "app/ArchiveInformation.h"

#include "shell/Language.h"
#include "shell/Settings.h"
#include "widgets/DialogButtons.h"
#include "widgets/NamedWidget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ts::gui {

TfrmArchiveInformation::TfrmArchiveInformation(const TLangList& texts, QWidget* parent)
    : QDialog(parent), texts_(texts)
{
    setObjectName(QStringLiteral("frmArchiveInformation"));
    lblComment_ = Named<QLabel>("lblComment", this);
    lblComment_->setWordWrap(true);
    cbxNoShowAfter_ = Named<QCheckBox>("cbxNoShowAfter", this);
    QHBoxLayout* buttons = DialogButtonRow(this, {{&btnOK_, "btnOK"}});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblComment_);
    layout->addWidget(cbxNoShowAfter_);
    layout->addLayout(buttons);
    // The dialog takes the layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cbxNoShowAfter_, &QCheckBox::clicked, this, &TfrmArchiveInformation::cbxNoShowAfterClick);
    connect(btnOK_, &QPushButton::clicked, this, &QDialog::accept);

    ApplyLanguage();
}

void TfrmArchiveInformation::ApplyLanguage()
{
    setWindowTitle(texts_.GetText(QStringLiteral("2045")));
    // Blanks around the language text are cut so the label does not grow.
    lblComment_->setText(texts_.GetText(QStringLiteral("2048")).trimmed());
    cbxNoShowAfter_->setText(texts_.GetText(QStringLiteral("2049")));
    btnOK_->setText(texts_.GetText(QStringLiteral("209")));
}

void TfrmArchiveInformation::cbxNoShowAfterClick(bool checked)
{
    // Stored inverted: ticking the box saves false for showing the notice.
    WriteBoolValue(QStringLiteral("ShowDialogWarningArchive"), !checked);
}

} // namespace ts::gui
