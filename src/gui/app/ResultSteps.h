#pragma once
// What a file search, a copies search and a loaded result lead to: the progress of
// the search or the loading, the results one method at a time, the action, its
// target folder, the run and its report. The run goes on the main thread inside Next.

#include "app/WizardTask.h"

#include "results/FileActions.h"

#include <QString>

#include <string>
#include <vector>

class QLabel;
class QProgressBar;

namespace ts::gui {

class TActionPage;
class TfrmMain;
class TReportLog;
class TTargetFolderPage;

// The pages, made by the window with all the others.
struct TResultPages {
    QWidget* Finding = nullptr;
    QWidget* Results = nullptr;
    QWidget* Action = nullptr;
    QWidget* Deleting = nullptr;
    QWidget* Target = nullptr;
    QWidget* Log = nullptr;
    TActionPage* ActionPage = nullptr;
    TTargetFolderPage* TargetPage = nullptr;
    TReportLog* Report = nullptr;
    QProgressBar* DeletingBar = nullptr;
    QLabel* DeletingPercent = nullptr;
    QLabel* DeletingGrace = nullptr;
};

class TResultSteps final : public TWizardSteps {
public:
    TResultSteps(TfrmMain& window, const TResultPages& pages);

    bool Owns(QWidget* page) const override;
    void Next(QWidget* page) override;
    void Back(QWidget* page) override;
    void Shown(QWidget* page) override;
    // The target page names a copy or a move, in the language chosen.
    void UpdateTargetHeading();

private:
    void NextOnAction();
    void NextOnTarget();
    void BackOnLog();
    // False (after saying why) when the user keeps every copy of some group.
    bool ConfirmWholeGroups();
    // The line under a lost group's names when only copies inside archives would
    // remain of it; empty otherwise.
    QString ArchiveCopiesNote(const TWholeGroup& group) const;
    // After the whole-group question, the progress page and the run.
    void StartFileAction();
    void RunFileAction();

    TfrmMain& window_;
    const TResultPages pages_;
    std::string targetFolder_;
    // The groups the user agreed to lose whole in the action being started.
    std::vector<TWholeGroup> confirmedWholeGroups_;
};

} // namespace ts::gui
