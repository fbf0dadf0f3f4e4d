#pragma once
// The closing buttons of the program's dialogs: named, right-aligned, the first
// the default button, the others never taking Enter.

#include <initializer_list>
#include <utility>

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace ts::gui {

// Creates each button into its field with its objectName and returns their row.
QHBoxLayout* DialogButtonRow(QWidget* dialog, std::initializer_list<std::pair<QPushButton**, const char*>> buttons);

// A control that acts on Enter itself: the main window's default button leaves Enter to it.
void KeepEnter(QWidget* control);
bool KeepsEnter(const QWidget* control);

} // namespace ts::gui
