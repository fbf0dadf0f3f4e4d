#pragma once
// Putting moved files back: the moved-files folder, the files found there, the run
// on the main thread inside Next and its report.

#include "app/WizardTask.h"

#include <QString>

#include <string>
#include <vector>

class QLabel;
class QProgressBar;
class QStackedWidget;
class QString;

namespace ts {
class TLangList;
struct TRestoreEntry;
}

namespace ts::gui {

class TfrmMain;
class TReportLog;
class TRestorePage;
class TTargetFolderPage;

// The pages, made with the task on the wizard's page stack.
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
    // lastBrowsedFolder: the folder the folder dialogs of every page start in.
    TRestoreTask(TfrmMain& window, QStackedWidget& stack, TLangList& langList, QString& lastBrowsedFolder);

    void Start() override;
    QWidget* FirstPage() const override { return pages_.Folder; }
    bool Owns(QWidget* page) const override;
    void Next(QWidget* page) override;
    void Back(QWidget* page) override;
    void Shown(QWidget* page) override;
    void Hidden(QWidget* page) override;
    bool IsWorking(QWidget* page) const override { return page == pages_.Restoring; }
    int HelpTopic(QWidget* page) const override;
    TRunProgress RunProgress(QWidget* page) const override;
    void ApplyLanguage() override;
    const TReportLog& Report() const { return *pages_.Report; }

private:
    void NextOnFolder();
    // The question about files the moved-files folder's record does not name (or names
    // otherwise), then the progress page and the run.
    void RunRestore();
    // True when the user restores such files too; false when there are none.
    bool RestoreUnlisted(const std::vector<TRestoreEntry>& files) const;

    TfrmMain& window_;
    const TRestorePages pages_;
    TLangList& langList_;
    std::string folder_;
    QString lastLogName_;
};

} // namespace ts::gui
