#pragma once
// Every message box of the program goes through these functions: an information
// box, a warning box, an error box and a Yes/No question with "No" as default, all with the
// caption text 2045 over the main window. Tests install an answerer instead.

#include <QString>

#include <functional>

class QWidget;

namespace ts::gui {

enum class TMessageKind { Info, Warning, Error, Confirm };

// Returns the answer of a confirmation (true for "Yes"); ignored for the others.
using TMessageAnswerer = std::function<bool(TMessageKind kind, const QString& text)>;

// Replaces the real boxes (pass nullptr to restore them).
void SetMessageAnswerer(TMessageAnswerer answerer);

// The owner window and the caption, set by the main window (the caption on every
// language change).
void SetMessageOwner(QWidget* owner);
void SetMessageCaption(const QString& caption);

// over: a dialog the box belongs to instead of the main window.
void ShowInfo(const QString& text, QWidget* over = nullptr);
// Work that went on, but not all of it: what was left out.
void ShowWarning(const QString& text);
void ShowError(const QString& text);
bool Confirm(const QString& text);

// A command that needs a selected row and has none.
void Beep();

} // namespace ts::gui
