#pragma once
// Alt keys for the controls of a page in every language: the language files carry
// no "&", so each control gets the first letter of its text that no control
// before it took.

#include <QList>
#include <QString>

class QWidget;

namespace ts::gui {

// The text without its mnemonic marks ("&&" stays a literal "&").
QString WithoutMnemonic(const QString& text);

// Buttons, and labels that have a buddy, in order of precedence; other widgets are
// passed over. A control left without a free letter gets no key.
void AssignMnemonics(const QList<QWidget*>& controls);

} // namespace ts::gui
