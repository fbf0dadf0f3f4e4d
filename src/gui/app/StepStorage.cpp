/*
 * Walks the results page through the methods of the current result, in ascending method order.
 * Next and Back choose the neighbouring method and ShowStep fills the page and records it as
 * shown. A method without rows makes them call themselves again to move one further. The action
 * and log pages come after the last method, and the work start page before the first.
 */
#include "app/StepStorage.h"

#include "app/Main.h"
#include "engine/GroupRows.h"
#include "engine/UsePropertyFile.h"
#include "results/ResultsPage.h"
#include "widgets/MessageBoxes.h"

#include <algorithm>

namespace ts::gui {

namespace {

// Enables Next and Back again whatever happens while a method is filled.
class TNavigationLock {
public:
    TNavigationLock(TfrmMain& main, bool lock) : main_(main), locked_(lock)
    {
        if (locked_)
            main_.SetNavigationEnabled(false);
    }
    // Navigation is enabled again whether or not the constructor disabled it, so an exception
    // while filling still leaves Next and Back usable.
    ~TNavigationLock() { main_.SetNavigationEnabled(true); }

private:
    TfrmMain& main_;
    bool locked_;
};

} // namespace

TStepStorage::TStepStorage(TfrmMain& main, TUseFileList& fileList, TGroupRows& rows)
    : main_(main), fileList_(fileList), rows_(rows)
{
}

void TStepStorage::Clear()
{
    steps_.clear();
    rows_.Clear();
}

void TStepStorage::Init(const TMethodSet& methods)
{
    // The rows stay: the engine fills them, before or after this call.
    steps_.clear();
    shownMethod_ = -1;
    for (int method = kFirstMethod; method <= kLastMethod; ++method)
        if (methods.Contains(method))
            steps_.push_back(method);
}

int TStepStorage::IndexOfMethod(int method) const
{
    auto found = std::find(steps_.begin(), steps_.end(), method);
    return found == steps_.end() ? -1 : static_cast<int>(found - steps_.begin());
}

void TStepStorage::ShowMethod(int method) { main_.ResultsPage().ShowMethod(method, rows_.Rows(method)); }

void TStepStorage::Next()
{
    TResultsPage& view = main_.ResultsPage();
    if (steps_.empty())
        return; // a loaded result that names no method: nothing to show
    // At the last method, go on to the action page only when files are marked. Otherwise, if this
    // method is empty too, step back to one with rows, then tell the user.
    if (shownMethod_ == steps_.back()) {
        if (fileList_.AnyMarked()) {
            main_.ShowPage(main_.tbsAction);
            return;
        }
        if (view.IsEmpty())
            Back();
        ShowInfo(main_.Text("20105"));
        return;
    }
    // With steps {2, 5, 7} and 5 shown, next is 7; if 7 had no rows, the call below would come
    // back here at the last method.
    int next = shownMethod_ < kFirstMethod ? steps_.front() : steps_[static_cast<std::size_t>(IndexOfMethod(shownMethod_) + 1)];
    // A method without rows is skipped.
    if (!ShowStep(next, next != steps_.front()))
        Next();
}

void TStepStorage::Back()
{
    if (steps_.empty())
        return;
    QWidget* page = main_.CurrentPage();
    bool fromAfterResults = page == main_.tbsAction || page == main_.tbsLog;
    // Also true while no method is shown (-1), so Back then asks whether to leave the result.
    if (!fromAfterResults && steps_.front() >= shownMethod_) {
        if (Confirm(main_.Text("2097"))) {
            main_.ResultsPage().ClearResult();
            main_.ShowPage(main_.WorkStartPage());
        }
        return;
    }
    int prev = fromAfterResults ? steps_.back() : steps_[static_cast<std::size_t>(IndexOfMethod(shownMethod_) - 1)];
    if (!ShowStep(prev, true))
        Back();
}

bool TStepStorage::ShowStep(int method, bool lockNavigation)
{
    TResultsPage& view = main_.ResultsPage();
    {
        // The lock covers only the filling; navigation is enabled again before the page switch.
        TNavigationLock lock(main_, lockNavigation);
        ShowMethod(method);
    }
    // Recorded even when the method has no rows, so the retry in Next or Back moves on from it.
    shownMethod_ = method;
    main_.ShowPage(main_.tbsResults);
    view.SetMethodCaption(main_.KindCaption(method));
    if (view.IsEmpty())
        return false;
    view.ReapplySort();
    return true;
}

} // namespace ts::gui
