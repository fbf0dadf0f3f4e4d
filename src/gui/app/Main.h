#pragma once
// The wizard window: one page of pgcMain at a time, Next and Back below. What Next
// and Back do on a page is up to the task whose page it is (WizardTask.h); the window
// keeps the frame, the state the tasks share, the first page and the order of the
// tasks. Searches, result loading and file runs go on the main thread inside Next
// and keep the window alive through the progress ticks (MainProgress.cpp).

#include "engine/GroupRows.h"
#include "engine/SearchOptions.h"
#include "engine/UsePropertyFile.h"
#include "filter/FileGroupExt.h"
#include "filter/SearchFilter.h"
#include "shell/Language.h"

#include <QMainWindow>

#include <exception>
#include <functional>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QStatusBar;
class QToolBar;
class QTreeView;

#include "results/FileActions.h"

namespace ts {
struct TRestoreEntry;
}

namespace ts::gui {

class TActionPage;
class TChosenFilesPage;
class TCopiesTask;
class TdtmMain;
class TFileSearchTask;
class TFoldersPage;
class TMailTask;
class TOpenResultTask;
class TReportLog;
class TRestoreTask;
class TResultSteps;
class TTargetFolderPage;
class TResultsPage;
class TSearchTray;
class TStepStorage;
class TWizardSteps;
class TWizardTask;
struct TWizardPage;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // languageFolder: where the *.qbl files are (LanguageFolder() for the program).
    TfrmMain(TdtmMain& dataModule, const QString& languageFolder, QWidget* parent = nullptr);
    ~TfrmMain() override;

    void ApplyLanguage();
    QString Text(const char* id) const;
    // Text id with its count filled in and its words in the count's form.
    QString CountedText(const char* id, std::int64_t count) const;

    // Long work: the ticks show the progress, pump events, wait while paused and
    // throw EMyStop after a confirmed Stop (EMyHalt when the window closes).
    void ProgressTick(const QString& suffix);
    void ActionProgressTick();
    void ResetProgress();
    void TogglePause();
    void RequestStop();
    void SetWorkButtons();
    void SetNormalButtons();
    void SetStepText(int textId);
    // The time the step has run, the time it still needs (-1: no estimate) and the file
    // being read, below the search's bar.
    void ShowProgressDetails(qint64 elapsedMs, qint64 remainingMs, const QString& file, qint64 fromStore);
    bool Paused() const { return paused_; }

    void ShowPage(QWidget* page);
    QWidget* CurrentPage() const;
    // Opens a saved result as the open-result task does (a file given on the command line).
    void OpenResult(const QString& path);
    void SetNavigationEnabled(bool enabled);
    void SetNextEnabled(bool enabled);
    QWidget* WorkStartPage() const { return workStartPage_; }
    QString KindCaption(int method) const;
    void UpdateHelpButton();
    int HelpTopic() const; // 0 on pages without help
    // The search options dialog at a tab (-1 the general tab).
    void ShowSearchOptions(int tab);
    // Work runs while these pages are shown.
    bool IsWorkingPage(QWidget* page) const;

    // The pause before a file action or a restore starts: the user's chance to stop it.
    void SetActionGraceMs(int milliseconds) { actionGraceMs_ = milliseconds; }
    // Write the restore report or the mail report as rich text; false after saying
    // why it failed.
    bool SaveRestoreLog(const QString& name);
    bool SaveMailLog(const QString& name);
    // Asks for a file name (lastName offered and kept) and saves the report there.
    void SaveReportAs(const TReportLog& log, QString& lastName);
    // The work the tasks run on the main thread (MainActions.cpp). A search or the
    // loading of a result on the progress page, with the buttons of work (and Options
    // off if lockOptions); then the results' first method, or `from` again when
    // nothing was grouped or the work stopped or failed.
    void FindGroups(QWidget* from, bool lockOptions, const std::function<void(TProgress& progress)>& work);
    // What the file action and the restore share: the buttons, the bar, the log, the
    // grace, the ticks. The error that ended the run, if any; a stop during the grace
    // says so in the log.
    std::exception_ptr RunOnActionPage(QProgressBar& bar, QLabel& percent, QLabel& countdown, TReportLog& log,
                                       const std::function<void(TProgress& progress)>& run);
    // After a stopped, halted or failed run; true when the window is closing.
    bool FinishAction(std::exception_ptr failure);

    // The state the tasks share.
    TUseFileList& FileList() { return fileList_; }
    TStepStorage& StepStorage() { return *stepStorage_; }
    TResultsPage& ResultsPage() { return *resultsPage_; }
    TGroupRows& GroupRows() { return groupRows_; }
    TSearchTray& SearchTray() { return *searchTray_; }
    TLangList& LangList() { return langList_; }
    // The music library the iTunes box searches; the setting names another one.
    std::string MusicLibraryFile() const;

    // The choice of tasks, where a task's last page returns.
    QWidget* FirstPage() const { return tbsFirst; }
    // A page of the stack by its objectName, for the tests.
    QWidget* PageNamed(const char* name) const;

    // The pages, for the step history.
    QWidget* tbsFirst = nullptr;
    QWidget* tbsWhat = nullptr;
    QWidget* tbsFolders = nullptr;
    QWidget* tbsFinding = nullptr;
    QWidget* tbsResults = nullptr;
    QWidget* tbsAction = nullptr;
    QWidget* tbsDeleting = nullptr;
    QWidget* tbsOpenMoveFolder = nullptr;
    QWidget* tbsLog = nullptr;
    QWidget* tbsFindOneFilesSelect = nullptr;
    QWidget* tbsOneWhat = nullptr;

    // What the mail workers report (kMailWorkMessage, kMailFolderMessage), queued
    // from their threads; the mail task moves on.
    Q_INVOKABLE void WorkerMessage(int message, int parameter);

    // What the tasks share. The whole-group question of files and of mails: the heading,
    // an example block for each of the first groups that would be lost, then 20129; false
    // when the user says No.
    bool ConfirmLosingGroups(const QString& heading, std::size_t groups,
                             const std::function<QString(std::size_t)>& example);
    // The first names of a group, indented, with "..." when there are more.
    static QString NamedMembers(const QStringList& names);

protected:
    void closeEvent(QCloseEvent* event) override;
    // Enter that no control took presses Next, the default button, on every page.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The size and place of the last run, or at first most of the screen.
    void RestoreWindowGeometry();
    // Shrinks and moves the window until all of it is on its screen.
    void FitIntoScreen();

    // MainPages.cpp: the controls of every page.
    void CreatePages();
    TWizardPage AddPage(const char* name, const char* top, const char* client, int picture,
                        bool pictureRight = false);
    void CreateBottomPanel();
    void CreateFirstPage();
    void CreateWhatPage();
    void CreateFoldersPage();
    void CreateFindingPage();
    void CreateResultsPage();
    void CreateActionPages();
    void CreateCopiesPages();
    // The tasks on the pages, in the order of the first page's choices.
    void CreateTasks();

    // MainNavigation.cpp: Next and Back go to the task whose page is shown; the
    // page-show rules, help and the dialogs of the bottom buttons.
    void btnNextClick();
    void btnBackClick();
    void btnHelpClick();
    void btnOptionsClick();
    void btnSelectAutomaticallyClick();
    void NextOnFirst();
    // The steps whose page it is; null for the first page.
    TWizardSteps* StepsOf(QWidget* page) const;
    // Every task and the steps they share.
    std::vector<TWizardSteps*> AllSteps() const;
    void PageShown(QWidget* page);
    void PageHidden(QWidget* page);
    void ConnectPageControls();
    // The music-library box: the notice, then the library must be readable to stay ticked.
    void cbxFoldersITunesClick(bool checked);

    // MainActions.cpp.
    // After a stopped, halted or failed search or loading.
    void FinishWork(QWidget* stopPage, std::exception_ptr failure);
    // The 3-second pause before a run, its seconds counted down on the page, ticking so
    // that Stop acts at once.
    void ActionGrace(QLabel& countdown);
    bool SaveReport(const TReportLog& log, const QString& name);
    // Alt keys for the bottom buttons and the controls of the page shown.
    void AssignPageMnemonics();
    // The search options are kept in the settings between runs.
    void LoadSearchOptions();
    void StoreSearchOptions() const;
    void SetButtonFaces(const char* nextText, int nextGlyph, bool nextBold, const char* backText, int backGlyph,
                        bool backGlyphRight);
    void ApplyPageLanguage();

    TdtmMain& dataModule_;
    TSearchFilter searchFilter_;
    TSearchOptions searchOptions_;
    TUseFileList fileList_;
    TGroupRows groupRows_;
    TLangList langList_;
    TListFileGroupExt fileGroups_;
    std::unique_ptr<TStepStorage> stepStorage_;
    std::unique_ptr<TSearchTray> searchTray_;

    QWidget* workStartPage_ = nullptr;
    int actionGraceMs_ = 3000;
    QString lastBrowsedFolder_;
    bool stopRequest_ = false;
    bool paused_ = false;
    bool halt_ = false;
    QWidget* shownPage_ = nullptr;
    QString kindCaptions_[6];

    // Controls named as the pages' controls; the rest are found by objectName.
    QStackedWidget* pgcMain = nullptr;
    QPushButton* btnOptions = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnExit = nullptr;
    QPushButton* btnBack = nullptr;
    QPushButton* btnNext = nullptr;
    QRadioButton* rbtFirstFind = nullptr;
    QRadioButton* rbtFirstFindOne = nullptr;
    QRadioButton* rbtFirstRecovery = nullptr;
    QRadioButton* rbtFirstOpen = nullptr;
    QRadioButton* rbtFirstMail = nullptr;
    QCheckBox* cbxSearchMethod[5] = {}; // Crc, Image, Mp3, Property, Zero
    QCheckBox* cbxOneSearchMethod[4] = {}; // Crc, Image, Mp3, Property
    QPushButton* btnFilter = nullptr;
    TFoldersPage* foldersPage_ = nullptr;
    QLabel* lblStep = nullptr;
    QLabel* lblPercent = nullptr;
    QProgressBar* pbrFind = nullptr;
    QLabel* lblFindingTime = nullptr;
    QLabel* lblFindingFile = nullptr;
    TResultsPage* resultsPage_ = nullptr;
    TActionPage* actionPage_ = nullptr;
    TTargetFolderPage* targetFolderPage_ = nullptr;
    TReportLog* actionLog_ = nullptr;
    QProgressBar* pbrDeleting = nullptr;
    QLabel* lblDeletingPercent = nullptr;
    QLabel* lblDeletingGrace = nullptr;
    TChosenFilesPage* chosenFilesPage_ = nullptr;

    // The tasks with pages of their own, in the order of the first page's choices.
    struct TTaskChoice {
        QRadioButton* Choice;
        TWizardTask* Task;
    };
    std::unique_ptr<TFileSearchTask> fileSearchTask_;
    std::unique_ptr<TCopiesTask> copiesTask_;
    std::unique_ptr<TOpenResultTask> openResultTask_;
    std::unique_ptr<TRestoreTask> restoreTask_;
    std::unique_ptr<TMailTask> mailTask_;
    std::vector<TTaskChoice> tasks_;
    // The task chosen on the first page: a page that two tasks share is its.
    TWizardTask* chosenTask_ = nullptr;
    // Where the file search, the copies search and a loaded result lead.
    std::unique_ptr<TResultSteps> resultSteps_;
};

} // namespace ts::gui
