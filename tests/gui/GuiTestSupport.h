#pragma once
// Shared pieces of the GUI tests: answering message boxes and modal dialogs,
// a clean settings store, the shipped language files, and the main window.

#include "app/DMMain.h"
#include "app/Main.h"
#include "engine/SearchOptions.h"
#include "engine/UsePropertyFile.h"
#include "filter/SearchFilter.h"
#include "results/ResultsPage.h"
#include "shell/Language.h"
#include "widgets/MessageBoxes.h"

#include <QAbstractItemModel>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace ts::test {

// Records every message box and answers confirmations from a queue (default "No").
class MessageLog {
public:
    MessageLog();
    ~MessageLog();
    void AnswerNext(bool yes) { answers_.push_back(yes); }
    QStringList Texts;
    QList<gui::TMessageKind> Kinds;

private:
    std::deque<bool> answers_;
};

// The control of that name below parent; the test program stops when there is none.
template <typename T>
T* Child(const QObject& parent, const char* name)
{
    T* child = parent.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr)
        qFatal("no control %s", name);
    return child;
}

// Sets controls below parent as a user would, by steps "name=value": buttons are
// clicked into the state (1 or 0), editable boxes get the text, lists and spin fields
// the number, date fields today plus that many days.
void SetControls(QWidget& parent, const QStringList& steps);

// Runs the action on the next modal dialog as soon as it is shown (within the
// timeout), so the test can fill it in and close it.
void OnNextModal(std::function<void(QWidget* dialog)> action, int timeoutMs = 5000);

// Renders the window; with TWINSIFTER_SCREENSHOTS set to a folder, saves it there as
// NAME.png for a look by eye.
void SaveShot(QWidget& window, const QString& name);

// The rows of the result list that show files, top to bottom (column 0 of each): the
// lines that sum up each group are left out, so row n is the n-th file shown.
QModelIndexList ResultFileRows(const QAbstractItemModel& view);

// Empties the program's settings store.
void ResetSettings();

// The shipped language files, in the given language.
QString LanguageFolderOfSources();
TLangList ShippedLanguages(const QString& language = QStringLiteral("English"));

// The main window on a clean settings store, for the test classes that drive it:
// OpenWindow() from init(), CloseWindow() from cleanup().
class TMainWindowFixture {
protected:
    std::unique_ptr<gui::TdtmMain> dataModule_;
    std::unique_ptr<gui::TfrmMain> window_;

    // A new data module and window on emptied settings, shown; in that language when given.
    void OpenWindow(const QString& language = QString());
    void CloseWindow();
    // The window built anew on the same data module, in that language when given.
    void ReopenWindow(const QString& language);

    template <typename T>
    T* Control(const char* name) const
    {
        return Child<T>(*window_, name);
    }
    void Next() const;
    void Back() const;
    QWidget* Page() const;

    // From the first page to the folder page, with just these search methods ticked
    // and the folder, when given, in the tuned list.
    void GoToFolders(const QString& folder, std::initializer_list<const char*> methods);
    // From the methods page to the folder page, with the folder in the tuned list.
    void ChooseFolder(const QString& folder);
    // A content search of the folder, run to the results page.
    void SearchFolder(const QString& folder);
};

// A results page alone, over a file list that the test fills: NewList() and add the
// files to list_ and rows_, then OpenPage().
class TResultsPageFixture {
protected:
    TSearchFilter filter_;
    TSearchOptions options_;
    std::unique_ptr<TUseFileList> list_;
    std::unique_ptr<TLangList> texts_ = std::make_unique<TLangList>(ShippedLanguages());
    std::unique_ptr<gui::TResultsPage> page_;
    std::vector<std::int32_t> rows_;

    // An empty file list and no rows; the page over the old list goes first.
    void NewList();
    // A page over the list at 800x600, shown.
    void OpenPage();
    // The text of the page's status bar.
    QString Status() const;
};

} // namespace ts::test
