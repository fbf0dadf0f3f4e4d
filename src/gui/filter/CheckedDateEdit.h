#pragma once
// A date picker with its own check box: ticked, the date is a bound; unticked, the
// bound is absent and the date cannot be edited. The value is a whole day.

#include <QDate>
#include <QWidget>

class QCheckBox;
class QDateEdit;

namespace ts::gui {

class TCheckedDateEdit : public QWidget {
    Q_OBJECT
public:
    explicit TCheckedDateEdit(const char* name, QWidget* parent = nullptr);

    bool IsChecked() const;
    void SetChecked(bool checked);
    QDate Date() const;
    void SetDate(QDate date);
    // The date-time value (days since 1899-12-30, local time) of the day's first and
    // last instant, and the day of such a value.
    double DayStart() const;
    double DayEnd() const;
    void SetDateTime(double value);

Q_SIGNALS:
    // The user ticked or unticked the box.
    void clicked();

private:
    QCheckBox* box_;
    QDateEdit* edit_;
};

} // namespace ts::gui
