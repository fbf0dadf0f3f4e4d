/*
 * Edits the masks of each file-type group in one dialog. The constructor builds a label and a line
 * edit per group in the list's order and keeps the edits in edits_, so edit i belongs to group i.
 * OK copies every edit back into its group and saves the list, while Cancel leaves the groups
 * untouched.
 */
#include "filter/FilterGroupExt.h"

#include "filter/FileGroupExt.h"
#include "shell/Language.h"
#include "widgets/DialogButtons.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ts::gui {

TfrmFilterGroupExt::TfrmFilterGroupExt(TListFileGroupExt& groups, const TLangList& texts, QWidget* parent)
    : QDialog(parent), groups_(groups)
{
    setObjectName(QStringLiteral("frmFilterGroupExt"));
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < groups_.Count(); ++i) {
        const TFileGroupExtItem& group = groups_.Item(i);
        auto* label = new QLabel(group.GroupName + QLatin1Char(':'), this);
        auto* edit = new QLineEdit(group.GroupMasks, this);
        edit->setObjectName(QStringLiteral("edtExt%1").arg(i));
        // Puts the cursor at the start so that a long list shows its first masks rather than its
        // end.
        edit->setCursorPosition(0);
        // Mask lists run long: room for a good part of one.
        edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 70);
        label->setBuddy(edit);
        layout->addWidget(label);
        layout->addWidget(edit);
        layout->addSpacing(4);
        edits_.push_back(edit);
    }
    layout->addStretch(1);
    layout->addLayout(DialogButtonRow(this, {{&btnOK_, "btnOK"}, {&btnCancel_, "btnCancel"}}));

    setWindowTitle(texts.GetText(QStringLiteral("2652")));
    btnOK_->setText(texts.GetText(QStringLiteral("209")));
    btnCancel_->setText(texts.GetText(QStringLiteral("2010")));

    connect(btnOK_, &QPushButton::clicked, this, &TfrmFilterGroupExt::btnOKClick);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmFilterGroupExt::btnOKClick()
{
    // The text is trimmed so stray spaces are not stored; the group count must still match edits_,
    // which was filled when the dialog was built.
    for (int i = 0; i < groups_.Count(); ++i)
        groups_.Item(i).GroupMasks = edits_[static_cast<std::size_t>(i)]->text().trimmed();
    groups_.Save();
    accept();
}

} // namespace ts::gui
