#pragma once
// The mail action page below its top panel: delete the marked mails or put
// "[DUPLICATE]" before their subjects.

#include <QGroupBox>

class QRadioButton;

namespace ts::gui {

// gbxMailActionClient with rbtMailActionDelete and rbtMailActionRename (ticked at start).
class TMailActionPage : public QGroupBox {
    Q_OBJECT
public:
    explicit TMailActionPage(QWidget* parent = nullptr);
    // 0 delete, 1 prefix the subject.
    int MailMode() const;

private:
    QRadioButton* rbtMailActionDelete_;
    QRadioButton* rbtMailActionRename_;
};

} // namespace ts::gui
