#pragma once
// The help window: the shipped HTML help page opened at a topic's anchor.

#include <QDialog>
#include <QString>

class QTextBrowser;

namespace ts::gui {

class TfrmHelpForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrmHelpForm(QWidget* parent = nullptr);
    QTextBrowser* brwMain() const { return brwMain_; }

private:
    QTextBrowser* brwMain_;
};

// The first existing of <executable dir>/Help/index.html and
// <executable dir>/../share/twinsifter/Help/index.html; the first when neither exists.
QString HelpFile();

// Shows the help modally at the anchor "m" + topic.
void ShowHelp(QWidget* parent, int topic);

} // namespace ts::gui
