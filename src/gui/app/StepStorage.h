#pragma once
// The step history of the results page: the methods of the current result, shown
// one at a time. Next walks to the next method that found something and after the
// last one to the action page; Back walks the other way and, from the first
// method, leaves the result after a confirmation.

#include "engine/SearchMethods.h"

#include <vector>

namespace ts {
class TGroupRows;
class TUseFileList;
} // namespace ts

namespace ts::gui {

class TfrmMain;

class TStepStorage {
public:
    // rows: the grouping's rows per method, filled by the engine.
    TStepStorage(TfrmMain& main, TUseFileList& fileList, TGroupRows& rows);

    void Clear();
    void Init(const TMethodSet& methods);
    int Count() const { return static_cast<int>(steps_.size()); }
    int MethodAt(int position) const { return steps_[static_cast<std::size_t>(position)]; }
    int IndexOfMethod(int method) const;
    // -1 while no method is shown.
    int ShownMethod() const { return shownMethod_; }

    void ShowMethod(int method);
    void Next();
    void Back();

private:
    // Shows the method on the results page; false when it has no rows.
    bool ShowStep(int method, bool lockNavigation);

    TfrmMain& main_;
    TUseFileList& fileList_;
    TGroupRows& rows_;
    std::vector<int> steps_;
    int shownMethod_ = -1;
};

} // namespace ts::gui
