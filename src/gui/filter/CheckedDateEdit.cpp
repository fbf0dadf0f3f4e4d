/*
 * Pairs a check box with a calendar date edit, the box enabling the edit, and converts the chosen
 * day to and from date-time values counted in days from kDayZero.
 */
#include "filter/CheckedDateEdit.h"

#include "shell/DateTime.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>

#include <cmath>

namespace ts::gui {

namespace {

const QDate kDayZero(1899, 12, 30);

double StartOf(QDate date)
{
    return MakeDateTime(date.year(), date.month(), date.day());
}

} // namespace

TCheckedDateEdit::TCheckedDateEdit(const char* name, QWidget* parent)
    : QWidget(parent), box_(new QCheckBox(this)), edit_(new QDateEdit(this))
{
    setObjectName(QString::fromLatin1(name));
    box_->setObjectName(objectName() + QStringLiteral("Checked"));
    edit_->setObjectName(objectName() + QStringLiteral("Date"));
    edit_->setCalendarPopup(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box_);
    layout->addWidget(edit_, 1);
    setFocusProxy(edit_);
    connect(box_, &QCheckBox::toggled, edit_, &QWidget::setEnabled);
    connect(box_, &QCheckBox::clicked, this, &TCheckedDateEdit::clicked);
}

bool TCheckedDateEdit::IsChecked() const { return box_->isChecked(); }

void TCheckedDateEdit::SetChecked(bool checked)
{
    box_->setChecked(checked);
    // Set here as well because toggled fires only on a change: with the box already in the given
    // state, the edit's enabled state would otherwise be left untouched.
    edit_->setEnabled(checked);
}

QDate TCheckedDateEdit::Date() const { return edit_->date(); }
void TCheckedDateEdit::SetDate(QDate date) { edit_->setDate(date); }

double TCheckedDateEdit::DayStart() const { return StartOf(Date()); }

double TCheckedDateEdit::DayEnd() const
{
    const QDate date = Date();
    return EndOfDay(date.year(), date.month(), date.day());
}

void TCheckedDateEdit::SetDateTime(double value)
{
    // floor drops the time of day and rounds negatives down: 2.75 gives the day two days after
    // kDayZero, and -0.5 the day before it.
    SetDate(kDayZero.addDays(static_cast<qint64>(std::floor(value))));
}

} // namespace ts::gui
