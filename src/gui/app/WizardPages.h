#pragma once
// What the wizard's pages are made of: a page with its top panel on the page stack,
// and the bars, labels and rows several pages share. Each control carries its given
// objectName; its text comes from the language files.

#include <QString>

#include <initializer_list>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

namespace ts {
class TLangList;
}

namespace ts::gui {

class TReportLog;

// A page of the wizard with its top panel and the group box below it.
struct TWizardPage {
    QWidget* Page = nullptr;
    QLabel* Top = nullptr;
    QGroupBox* Client = nullptr;
};

// The page joins the stack, which owns it; client null: no group box (the page's own
// class goes below the top panel).
TWizardPage AddWizardPage(QStackedWidget& stack, const char* name, const char* top, const char* client, int picture,
                          bool pictureRight = false);
// A page's client made by its own class, below the top panel.
void PlaceClient(const TWizardPage& page, QWidget* client);
// The results-like pages keep little of the top panel: the list needs the room.
void LowerTopPanel(const TWizardPage& page);

QProgressBar* Bar(const char* name);
// The mail workers' bars: wide enough that each of TThreadProgressing's steps moves them.
QProgressBar* AnimatedBar(const char* name);
QLabel* CentredLabel(const char* name);
QLabel* PercentLabel(const char* name);
// A working page: its bar (and percent label) in the upper middle of the group box.
void ProgressLayout(QGroupBox* client, std::initializer_list<QWidget*> widgets);
// A log page: the report filling the group box and its save button below, at the right.
TReportLog* ReportLayout(QGroupBox* client, TLangList& langList, const char* report, const char* saveButton);
// A row of a label, an edit and a browse button, as on the folder and file pages.
QLineEdit* EditRow(QVBoxLayout* layout, const char* label, const char* edit, const char* button);

// A control's text by text ID: a caption or a hint.
struct TControlText {
    enum class TKind { Caption, Hint };
    const char* Control;
    const char* Id;
    TKind Kind = TKind::Caption;
};

// Sets the texts of the controls under root that the table names.
void ApplyControlTexts(QWidget& root, std::initializer_list<TControlText> texts, const TLangList& langList);
// The same for the controls on any of the pages.
void ApplyControlTexts(std::initializer_list<QWidget*> pages, std::initializer_list<TControlText> texts,
                       const TLangList& langList);

} // namespace ts::gui
