/*
 * A small modal dialog where a folder is typed or browsed for. OK is enabled only while the
 * trimmed text is not empty, and RunSelDir returns that text when the dialog is accepted.
 */
#include "widgets/FormSelDir.h"

#include "shell/Language.h"
#include "widgets/DialogButtons.h"
#include "widgets/NamedWidget.h"
#include "widgets/SelectFolder.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ts::gui {

TfrmSelDir::TfrmSelDir(const TLangList& texts, QString& lastBrowsedFolder, QWidget* parent)
    : QDialog(parent), texts_(texts), lastBrowsedFolder_(lastBrowsedFolder)
{
    setObjectName(QStringLiteral("frmSelDir"));
    lblFolder_ = Named<QLabel>("lblFolder", this);
    edtFolder_ = Named<QLineEdit>("edtFolder", this);
    edtFolder_->setMinimumWidth(320);
    lblFolder_->setBuddy(edtFolder_);
    btnSelect_ = Named<QPushButton>("btnSelect", this);
    // Without this the browse button, when it has focus, could become the button that Enter
    // presses; this way Enter stays with OK.
    btnSelect_->setAutoDefault(false);
    // OK is the default button. Both pointers are filled here, before the texts and the enable
    // state use them.
    QHBoxLayout* buttons = DialogButtonRow(this, {{&btnOk_, "btnOk"}, {&btnCancel_, "btnCancel"}});
    auto* layout = new QGridLayout(this);
    layout->addWidget(lblFolder_, 0, 0, 1, 2);
    layout->addWidget(edtFolder_, 1, 0);
    layout->addWidget(btnSelect_, 1, 1);
    layout->addLayout(buttons, 2, 0, 1, 2);

    connect(edtFolder_, &QLineEdit::textChanged, this, &TfrmSelDir::edtFolderChange);
    connect(btnSelect_, &QPushButton::clicked, this, &TfrmSelDir::btnSelectClick);
    connect(btnOk_, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

    // The texts and OK's state are set once here; edtFolderChange then runs with an empty edit, so
    // OK starts disabled.
    ApplyLanguage();
    edtFolderChange();
}

QString TfrmSelDir::Folder() const { return edtFolder_->text().trimmed(); }

void TfrmSelDir::ApplyLanguage()
{
    setWindowTitle(texts_.GetText(QStringLiteral("20115")));
    lblFolder_->setText(texts_.GetText(QStringLiteral("20116")));
    btnSelect_->setText(texts_.GetText(QStringLiteral("20112")));
    btnOk_->setText(texts_.GetText(QStringLiteral("209")));
    btnCancel_->setText(texts_.GetText(QStringLiteral("2010")));
}

// This uses Folder(), so spaces alone leave OK disabled.
void TfrmSelDir::edtFolderChange() { btnOk_->setEnabled(!Folder().isEmpty()); }

void TfrmSelDir::btnSelectClick()
{
    const QString folder = SelectFolder(this, lastBrowsedFolder_);
    if (!folder.isEmpty())
        edtFolder_->setText(folder);
}

QString RunSelDir(QWidget* parent, const TLangList& texts, QString& lastBrowsedFolder)
{
    TfrmSelDir dialog(texts, lastBrowsedFolder, parent);
    // The dialog lives on the stack for this call only; any result other than Accepted gives an
    // empty string.
    return dialog.exec() == QDialog::Accepted ? dialog.Folder() : QString();
}

} // namespace ts::gui
