/*
 * Sends every message box through one shared state: an optional answerer, the owner window and the
 * caption. Show asks the answerer first and, when one is set, opens no dialog and returns its
 * answer. Otherwise it picks an owner and opens the QMessageBox of that kind. The setters only
 * change the state, so each later call sees the latest owner and caption.
 */
#include "widgets/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace ts::gui {

namespace {

// Owner is a QPointer: once that window is destroyed it reads as null, and Show falls back to the
// active window.
struct TMessageState {
    TMessageAnswerer answerer;
    QPointer<QWidget> owner;
    QString caption;
};

TMessageState& State()
{
    static TMessageState state;
    return state;
}

bool Show(TMessageKind kind, const QString& text, QWidget* over = nullptr)
{
    TMessageState& state = State();
    if (state.answerer)
        return state.answerer(kind, text);
    // Owner order: the dialog passed as over, then the stored owner while it lives, then the
    // active window.
    QWidget* owner = over != nullptr ? over : state.owner ? state.owner.data() : QApplication::activeWindow();
    switch (kind) {
    case TMessageKind::Info:
        QMessageBox::information(owner, state.caption, text);
        return true;
    case TMessageKind::Warning:
        QMessageBox::warning(owner, state.caption, text);
        return true;
    case TMessageKind::Error:
        QMessageBox::critical(owner, state.caption, text);
        return true;
    case TMessageKind::Confirm:
        // No is the default, so Enter with no choice made answers No; only an explicit Yes returns
        // true.
        return QMessageBox::question(owner, state.caption, text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    }
    return false;
}

} // namespace

void SetMessageAnswerer(TMessageAnswerer answerer) { State().answerer = std::move(answerer); }
void SetMessageOwner(QWidget* owner) { State().owner = owner; }
void SetMessageCaption(const QString& caption) { State().caption = caption; }

void ShowInfo(const QString& text, QWidget* over) { Show(TMessageKind::Info, text, over); }
void ShowWarning(const QString& text) { Show(TMessageKind::Warning, text); }
void ShowError(const QString& text) { Show(TMessageKind::Error, text); }
bool Confirm(const QString& text) { return Show(TMessageKind::Confirm, text); }

void Beep() { QApplication::beep(); }

} // namespace ts::gui
