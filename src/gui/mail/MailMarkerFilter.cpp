/*
 * Asks which end of each mail group to keep, and on Select applies the automatic marking to the
 * result model. The choice starts on rbtMax, and Cancel closes without touching the marks.
 */
#include "mail/MailMarkerFilter.h"

#include "mail/MailResultModel.h"
#include "shell/Language.h"
#include "widgets/DialogButtons.h"
#include "widgets/NamedWidget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ts::gui {

TfrmMailMarker::TfrmMailMarker(TMailResultModel& model, const TLangList& texts, QWidget* parent)
    : QDialog(parent), model_(model), rbtMax_(Named<QRadioButton>("rbtMax")), rbtMin_(Named<QRadioButton>("rbtMin"))
{
    setObjectName(QStringLiteral("frmMailMarker"));
    setWindowTitle(texts.GetText(QStringLiteral("2081")));
    rbtMax_->setText(texts.GetText(QStringLiteral("3715")));
    rbtMin_->setText(texts.GetText(QStringLiteral("3716")));
    rbtMax_->setChecked(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rbtMax_);
    layout->addWidget(rbtMin_);
    layout->addStretch(1);
    layout->addLayout(DialogButtonRow(this, {{&btnSelect_, "btnSelect"}, {&btnCancel_, "btnCancel"}}));
    btnSelect_->setText(texts.GetText(QStringLiteral("2082")));
    QFont bold = btnSelect_->font();
    bold.setBold(true);
    btnSelect_->setFont(bold);
    btnCancel_->setText(texts.GetText(QStringLiteral("2010")));
    connect(btnSelect_, &QPushButton::clicked, this, &TfrmMailMarker::btnSelectClick);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmMailMarker::btnSelectClick()
{
    // Marking the later mails keeps the oldest of each group, and the reverse.
    const TMailKeep keep = rbtMax_->isChecked() ? TMailKeep::Oldest : TMailKeep::Newest;
    // ChangeMarks runs the marking on the model's rows and then notifies the views and the
    // marksChanged listeners, so the grid and any mark counts update before the dialog closes.
    model_.ChangeMarks([keep](TMailRows& rows) { MarkMailsAutomatically(rows, keep); });
    accept();
}

} // namespace ts::gui
