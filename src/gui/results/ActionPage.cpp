/*
 * Builds the action page's radio buttons and link-kind combo, and turns their state into a
 * TFileAction and a TLinkKind. The constructor creates the combo's items empty, and ApplyLanguage
 * names them; both walk kLinkChoices in order, so an item's index matches the array.
 * SetLinkAvailable greys the link choice and moves the tick to the recycle-bin button when link
 * was ticked.
 */
#include "results/ActionPage.h"

#include "shell/Language.h"
#include "widgets/NamedWidget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ts::gui {

namespace {

// The kinds in the order of cbxLinkKind's items, with their texts.
struct TLinkChoice {
    TLinkKind Kind;
    const char* TextId;
};
// The order matters: LinkKind reads this array by the combo's current index.
constexpr TLinkChoice kLinkChoices[] = {
    {TLinkKind::SharedBlocks, "20511"},
    {TLinkKind::Hard, "20512"},
    {TLinkKind::Symbolic, "20513"},
    {TLinkKind::SymbolicRelative, "20514"},
};

} // namespace

TActionPage::TActionPage(const TLangList& texts, QWidget* parent)
    : QGroupBox(parent), texts_(texts), rbtActionDelete_(Named<QRadioButton>("rbtActionDelete")),
      rbtActionDeleteToRecicly_(Named<QRadioButton>("rbtActionDeleteToRecicly")),
      rbtActionMove_(Named<QRadioButton>("rbtActionMove")), rbtActionCopy_(Named<QRadioButton>("rbtActionCopy")),
      rbtActionLink_(Named<QRadioButton>("rbtActionLink")), cbxLinkKind_(Named<QComboBox>("cbxLinkKind")),
      lblLinkUnavailable_(Named<QLabel>("lblLinkUnavailable"))
{
    setObjectName(QStringLiteral("boxActionClient"));
    auto* layout = new QVBoxLayout(this);
    for (QRadioButton* button : {rbtActionDelete_, rbtActionDeleteToRecicly_, rbtActionMove_, rbtActionCopy_})
        layout->addWidget(button);
    auto* link = new QHBoxLayout;
    link->addWidget(rbtActionLink_);
    link->addWidget(cbxLinkKind_);
    link->addStretch(1);
    layout->addLayout(link);
    lblLinkUnavailable_->setWordWrap(true);
    lblLinkUnavailable_->setVisible(false);
    layout->addWidget(lblLinkUnavailable_);
    layout->addStretch(1);
    for (std::size_t i = 0; i < std::size(kLinkChoices); ++i)
        cbxLinkKind_->addItem(QString());
    cbxLinkKind_->setEnabled(false);
    // The kind combo is usable only while the link button is ticked; it starts disabled because
    // that button starts unticked.
    connect(rbtActionLink_, &QRadioButton::toggled, cbxLinkKind_, &QComboBox::setEnabled);
    rbtActionDeleteToRecicly_->setChecked(true);
}

void TActionPage::ApplyLanguage()
{
    rbtActionLink_->setText(texts_.GetText(QStringLiteral("20510")));
    for (int i = 0; i < static_cast<int>(std::size(kLinkChoices)); ++i)
        cbxLinkKind_->setItemText(i, texts_.GetText(QString::fromLatin1(kLinkChoices[i].TextId)));
    lblLinkUnavailable_->setText(texts_.GetText(QStringLiteral("20515")));
}

void TActionPage::SetLinkAvailable(bool available)
{
    rbtActionLink_->setEnabled(available);
    lblLinkUnavailable_->setVisible(!available);
    // Moving the tick off a disabled link button keeps Action from returning Link when no link can
    // be made.
    if (!available && rbtActionLink_->isChecked())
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
    if (rbtActionLink_->isChecked())
        return TFileAction::Link;
    // Trash is the fallback when none of the other four buttons is ticked, which is the case for
    // rbtActionDeleteToRecicly.
    return TFileAction::Trash;
}

TLinkKind TActionPage::LinkKind() const
{
    // currentIndex is -1 on an empty combo; clamping it to 0 then gives SharedBlocks.
    return kLinkChoices[std::max(cbxLinkKind_->currentIndex(), 0)].Kind;
}

bool TActionPage::NeedsTargetFolder() const
{
    return Action() == TFileAction::Move || Action() == TFileAction::Copy;
}

} // namespace ts::gui
