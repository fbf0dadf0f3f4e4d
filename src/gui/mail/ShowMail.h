#pragma once
// A mail's text: the subject as caption, the body in memMain.

#include <QDialog>

class QPlainTextEdit;

namespace ts::gui {

class TfrmShowMail : public QDialog {
    Q_OBJECT
public:
    TfrmShowMail(const QString& subject, const QString& body, QWidget* parent = nullptr);

private:
    QPlainTextEdit* memMain_ = nullptr;
};

} // namespace ts::gui
