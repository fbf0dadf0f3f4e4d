/*
 * Offers the choice between deleting and renaming the marked mails as two radio buttons in one
 * group box, with rename ticked at start; MailMode reads that choice.
 */
#include "mail/MailActionPage.h"

#include "widgets/NamedWidget.h"

#include <QRadioButton>
#include <QVBoxLayout>

namespace ts::gui {

TMailActionPage::TMailActionPage(QWidget* parent)
    : QGroupBox(parent), rbtMailActionDelete_(Named<QRadioButton>("rbtMailActionDelete")),
      rbtMailActionRename_(Named<QRadioButton>("rbtMailActionRename"))
{
    setObjectName(QStringLiteral("gbxMailActionClient"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rbtMailActionDelete_);
    layout->addWidget(rbtMailActionRename_);
    layout->addStretch(1);
    rbtMailActionRename_->setChecked(true);
}

// Only a ticked delete button gives 0; every other state gives 1.
int TMailActionPage::MailMode() const { return rbtMailActionDelete_->isChecked() ? 0 : 1; }

} // namespace ts::gui
