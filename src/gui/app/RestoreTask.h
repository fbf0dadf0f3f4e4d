#pragma once
// Putting moved files back: the moved-files folder, the files found there, the run
// on the main thread inside Next and its report.

#include "app/WizardTask.h"

#include <string>
#include <vector>

class QLabel;
class QProgressBar;

namespace ts {
struct TRestoreEntry;
}

namespace ts::gui {

class TfrmMain;
class TReportLog;
class TRestorePage;
class TTargetFolderPage;

// The pages, made by the window with all the others.
struct TRestorePages {
    QWidget* Folder = nullptr;
    QWidget* Files = nullptr;
    QWidget* Restoring = nullptr;
    QWidget* Log = nullptr;
    TTargetFolderPage* FolderPage = nullptr;
    TRestorePage* FilesPage = nullptr;
    TReportLog* Report = nullptr;
    QProgressBar* RestoringBar = nullptr;
    QLabel* RestoringPercent = nullptr;
    QLabel* RestoringGrace = nullptr;
};

class TRestoreTask final : public TWizardTask {
public:
    TRestoreTask(TfrmMain& window, const TRestorePages& pages);

    void Start() override;
    QWidget* FirstPage() const override { return pages_.Folder; }
    bool Owns(QWidget* page) const override;
    void Next(QWidget* page) override;
    void Back(QWidget* page) override;

private:
    void NextOnFolder();
    // The question about files the moved-files folder's record does not name (or names
    // otherwise), then the progress page and the run.
    void RunRestore();
    // True when the user restores such files too; false when there are none.
    bool RestoreUnlisted(const std::vector<TRestoreEntry>& files) const;

    TfrmMain& window_;
    const TRestorePages pages_;
    std::string folder_;
};

} // namespace ts::gui
