#include "results/ActionPage.h"

#include "app/NamedWidget.h"

#include <QRadioButton>
#include <QVBoxLayout>

namespace ts::gui {

TActionPage::TActionPage(QWidget* parent)
    : QGroupBox(parent), rbtActionDelete_(Named<QRadioButton>("rbtActionDelete")),
      rbtActionDeleteToRecicly_(Named<QRadioButton>("rbtActionDeleteToRecicly")),
      rbtActionMove_(Named<QRadioButton>("rbtActionMove")), rbtActionCopy_(Named<QRadioButton>("rbtActionCopy"))
{
    setObjectName(QStringLiteral("boxActionClient"));
    auto* layout = new QVBoxLayout(this);
    for (QRadioButton* button : {rbtActionDelete_, rbtActionDeleteToRecicly_, rbtActionMove_, rbtActionCopy_})
        layout->addWidget(button);
    layout->addStretch(1);
    rbtActionDeleteToRecicly_->setChecked(true);
}

TFileAction TActionPage::Action() const
{
    if (rbtActionDelete_->isChecked())
        return TFileAction::Delete;
    if (rbtActionMove_->isChecked())
        return TFileAction::Move;
    if (rbtActionCopy_->isChecked())
        return TFileAction::Copy;
    return TFileAction::Trash;
}

bool TActionPage::NeedsTargetFolder() const
{
    return Action() == TFileAction::Move || Action() == TFileAction::Copy;
}

} // namespace ts::gui
