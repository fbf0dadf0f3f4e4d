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

// The help's window title and language, set by the main window with every language
// change; until then the title is "Help" and the help English.
void SetHelpLanguage(const QString& title, const QString& languageName);

// The help page of the help language: index.<language code>.html beside index.html
// when there is one ("index.ru.html"), else index.html, in the first existing of
// <executable dir>/Help and <executable dir>/../share/twinsifter/Help.
QString HelpFile();

// Shows the help modally at the anchor "m" + topic.
void ShowHelp(QWidget* parent, int topic);

} // namespace ts::gui
