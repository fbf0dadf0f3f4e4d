// What Next and Back do: the page of a task with an object of its own (TWizardTask)
// goes to that task; here the rest, the page-show rules and the work that Next
// starts: a file search from the folder page, loading a saved result.

#include "app/FoldersPage.h"
#include "app/GuiProgress.h"
#include "app/IconAnimation.h"
#include "app/MailTask.h"
#include "app/Main.h"
#include "app/Options.h"
#include "app/SearchTray.h"
#include "app/StepStorage.h"
#include "app/WizardTask.h"
#include "engine/AdditionOptions.h"
#include "engine/ChosenFilesPage.h"
#include "engine/ITunesInformation.h"
#include "engine/ITunesInformationForm.h"
#include "engine/SearchSequence.h"
#include "filter/Filter.h"
#include "results/ActionPage.h"
#include "results/Marker.h"
#include "results/RestorePage.h"
#include "results/ResultsPage.h"
#include "results/SaveResult.h"
#include "results/TargetFolderPage.h"
#include "shell/Diverse.h"
#include "shell/FolderChoice.h"
#include "shell/Settings.h"
#include "widgets/ErrorTexts.h"
#include "widgets/HelpForm.h"
#include "widgets/LinkLabel.h"
#include "widgets/MessageBoxes.h"
#include "widgets/Mnemonics.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace ts::gui {

namespace {

// Restores the normal buttons (and Options) however the work ends.
class TWorkButtons {
public:
    explicit TWorkButtons(std::function<void()> restore) : restore_(std::move(restore)) {}
    ~TWorkButtons() { restore_(); }

private:
    std::function<void()> restore_;
};

// Paths the message names; the rest are counted.
constexpr std::size_t kSkippedNamed = 5;

// After a search that could not look everywhere: how much it left out and where.
QString SkippedMessage(TfrmMain& main, const TSkippedPaths& skipped)
{
    QString text = main.CountedText("20160", skipped.Count()) + QStringLiteral("\n");
    const std::vector<TSkippedPath>& kept = skipped.Kept();
    for (std::size_t k = 0; k < std::min(kept.size(), kSkippedNamed); ++k)
        text += QStringLiteral("\n") + QString::fromUtf8(kept[k].Path) + QStringLiteral(" (")
            + ErrorText(main.LangList(), kept[k].Reason()) + QLatin1Char(')');
    if (skipped.Count() > static_cast<std::int64_t>(kSkippedNamed))
        text += QStringLiteral("\n")
            + FormatText(main.Text("20161"), {QString::number(skipped.Count() - static_cast<std::int64_t>(kSkippedNamed))});
    return text;
}

} // namespace

void TfrmMain::ConnectPageControls()
{
    connect(findChild<QPushButton*>(QStringLiteral("btnRestoreLogSave")), &QPushButton::clicked, this,
            &TfrmMain::btnRestoreLogSaveClick);
    connect(findChild<QPushButton*>(QStringLiteral("btnMailLogSave")), &QPushButton::clicked, this,
            &TfrmMain::btnMailLogSaveClick);
    // Next waits for the restore listing.
    connect(restorePage_, &TRestorePage::listingRunning, this, [this](bool running) {
        if (CurrentPage() == tbsRestoreFiles)
            btnNext->setEnabled(!running);
    });
    connect(findChild<QPushButton*>(QStringLiteral("btnResultOpen")), &QPushButton::clicked, this,
            &TfrmMain::btnResultOpenClick);
    connect(foldersPage_->iTunesBox(), &QCheckBox::clicked, this, &TfrmMain::cbxFoldersITunesClick);
    // The search cannot start while a folder's files are still being listed.
    connect(chosenFilesPage_, &TChosenFilesPage::addingFolder, this,
            [this](bool running) { SetNavigationEnabled(!running); });
    const std::pair<const char*, int> optionLinks[] = {{"lblSearchMethodMp3Options", 0},
                                                       {"lblOneSearchMethodMp3Options", 0},
                                                       {"lblSearchMethodPropertyOptions", 1},
                                                       {"lblOneSearchMethodPropertyOptions", 1}};
    for (const auto& [name, tab] : optionLinks)
        connect(findChild<TLinkLabel*>(QString::fromLatin1(name)), &TLinkLabel::clicked, this,
                [this, tab = tab] { ShowSearchOptions(tab); });
    connect(resultsPage_, &TResultsPage::saveResultRequested, this,
            [this] { TSaveResult(fileList_, *resultsPage_, langList_).btnSaveResultClick(this); });
    connect(resultsPage_, &TResultsPage::selectAutomaticallyRequested, this, &TfrmMain::btnSelectAutomaticallyClick);
    connect(btnFilter, &QPushButton::clicked, this, &TfrmMain::btnFilterClick);
}

void TfrmMain::btnNextClick()
{
    QWidget* page = CurrentPage();
    for (TWizardTask* task : tasks_)
        if (task->Owns(page)) {
            task->Next(page);
            return;
        }
    if (page == tbsFirst)
        NextOnFirst();
    else if ((page == tbsWhat || page == tbsOneWhat) && !AnyMethodTicked(page))
        ShowInfo(Text("20240"));
    else if (page == tbsWhat) {
        foldersPage_->ResetForFileSearch();
        foldersPage_->archiveBox()->setVisible(true);
        ShowPage(tbsFolders);
    } else if (page == tbsFindOneFilesSelect) {
        if (!chosenFilesPage_->IsEmpty())
            ShowPage(tbsOneWhat);
        else
            ShowInfo(Text("357"));
    } else if (page == tbsOneWhat) {
        foldersPage_->archiveBox()->setVisible(false);
        ShowPage(tbsFolders);
    } else if (page == tbsFolders)
        NextOnFolders();
    else if (page == tbsOpenResult)
        NextOnOpenResult();
    else if (page == tbsResults)
        stepStorage_->Next();
    else if (page == tbsAction)
        NextOnAction();
    else if (page == tbsOpenMoveFolder)
        NextOnOpenMoveFolder();
    else if (page == tbsOpenRestoreFolder)
        NextOnOpenRestoreFolder();
    else if (page == tbsRestoreFiles)
        RunRestore();
    else if (page == tbsFinding || page == tbsDeleting || page == tbsRestoring)
        TogglePause();
}

void TfrmMain::NextOnFirst()
{
    if (rbtFirstFind->isChecked())
        ShowPage(tbsWhat);
    else if (rbtFirstFindOne->isChecked()) {
        chosenFilesPage_->Clear();
        ShowPage(tbsFindOneFilesSelect);
    } else if (rbtFirstOpen->isChecked())
        ShowPage(tbsOpenResult);
    else if (rbtFirstRecovery->isChecked())
        ShowPage(tbsOpenRestoreFolder);
    else if (rbtFirstMail->isChecked())
        mailTask_->Start();
    taskPage_ = CurrentPage();
    foldersPage_->iTunesBox()->setChecked(false);
}

bool TfrmMain::AnyMethodTicked(QWidget* page) const
{
    const auto ticked = [](QCheckBox* box) { return box->isChecked(); };
    return page == tbsOneWhat ? std::any_of(std::begin(cbxOneSearchMethod), std::end(cbxOneSearchMethod), ticked)
                              : std::any_of(std::begin(cbxSearchMethod), std::end(cbxSearchMethod), ticked);
}

TMethodSet TfrmMain::RequestedMethods() const
{
    TMethodSet methods;
    if (CopiesTask()) {
        for (int i = 0; i < 4; ++i)
            if (cbxOneSearchMethod[i]->isChecked())
                methods.Include(i + 1);
        methods.Include(smEmpty);
    } else {
        for (int i = 0; i < 5; ++i)
            if (cbxSearchMethod[i]->isChecked())
                methods.Include(i + 1);
    }
    return methods;
}

void TfrmMain::NextOnFolders()
{
    excludedFolders_.clear();
    if (!foldersPage_->CheckListedFoldersExist() || !foldersPage_->CheckSystemFolders(excludedFolders_))
        return;
    std::vector<std::string> folders = foldersPage_->ChosenFolders();
    if (folders.empty() && !foldersPage_->iTunesBox()->isChecked()) {
        ShowInfo(Text("2038"));
        return;
    }
    // Every folder chosen left out as a system folder: the search would find nothing.
    if (FoldersLeft(folders, excludedFolders_).empty() && !foldersPage_->iTunesBox()->isChecked()) {
        ShowInfo(Text("20650"));
        return;
    }
    StoreSearchChoices();
    btnOptions->setEnabled(false);
    SetWorkButtons();
    workStartPage_ = tbsFolders;
    ShowPage(tbsFinding);
    try {
        TWorkButtons restore([this] {
            SetNormalButtons();
            btnOptions->setEnabled(true);
        });
        RunSearch(folders);
        if (!fileList_.Skipped.Empty())
            ShowWarning(SkippedMessage(*this, fileList_.Skipped));
        if (fileList_.AnyGrouped()) {
            stepStorage_->Next();
        } else {
            ShowInfo(Text("2039"));
            ShowPage(workStartPage_);
        }
    } catch (...) {
        FinishWork(tbsFolders, std::current_exception());
    }
}

void TfrmMain::RunSearch(const std::vector<std::string>& folders)
{
    searchTray_->SearchStart();
    TWorkButtons end([this] { searchTray_->SearchEnd(); });
    halt_ = false;
    TMethodSet methods = RequestedMethods();
    fileList_.Clear();
    fileList_.SetRequest(methods, folders, foldersPage_->iTunesBox()->isChecked(),
                         foldersPage_->archiveBox()->isChecked() ? "zr" : "", excludedFolders_);
    fileList_.LibraryFile = MusicLibraryFile();
    fileList_.Fingerprints = FingerprintSettings();
    std::vector<std::string> chosenPaths;
    if (CopiesTask()) {
        // The copies are looked for among every file of the folders: no user filter.
        searchFilter_.Clear();
        const std::vector<TChosenFile> chosen = chosenFilesPage_->ChosenFiles();
        BuildAlternativeList(searchFilter_.Alternatives, chosen, methods);
        for (const TChosenFile& file : chosen)
            chosenPaths.push_back(file.Path);
    }
    stepStorage_->Init(methods);
    TGuiProgress progress(*this, *pbrFind);
    RunFileSearch(fileList_, CopiesTask() ? &chosenPaths : nullptr, groupRows_, progress);
}

void TfrmMain::OpenResult(const QString& path)
{
    rbtFirstOpen->setChecked(true);
    NextOnFirst();
    edtResultOpen->setText(path);
    NextOnOpenResult();
}

void TfrmMain::NextOnOpenResult()
{
    QString path = edtResultOpen->text().trimmed();
    if (!QFileInfo(path).isFile()) {
        ShowInfo(Text("2074"));
        return;
    }
    SetWorkButtons();
    workStartPage_ = tbsOpenResult;
    ShowPage(tbsFinding);
    try {
        TWorkButtons restore([this] { SetNormalButtons(); });
        halt_ = false;
        TGuiProgress progress(*this, *pbrFind);
        OpenResultFile(fileList_, path.toStdString(), groupRows_, progress);
        stepStorage_->Init(fileList_.Request.WhatFind);
        // A result that names no method or groups nothing has no page to show.
        if (fileList_.AnyGrouped()) {
            stepStorage_->Next();
        } else {
            ShowInfo(Text("2039"));
            ShowPage(tbsOpenResult);
        }
    } catch (...) {
        FinishWork(tbsOpenResult, std::current_exception());
    }
}

void TfrmMain::FinishWork(QWidget* stopPage, std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const EMyHalt&) {
        fileList_.Clear();
        QTimer::singleShot(0, this, &QWidget::close);
    } catch (const EMyStop&) {
        fileList_.Clear();
        ShowPage(stopPage);
    } catch (const std::exception& error) {
        // Leaving the user on a progress page that no work drives would strand the wizard.
        ShowError(ErrorText(langList_, error));
        ShowPage(stopPage);
    }
}

void TfrmMain::NextOnAction()
{
    if (actionPage_->NeedsTargetFolder()) {
        UpdateTargetFolderHeading();
        ShowPage(tbsOpenMoveFolder);
    } else {
        StartFileAction();
    }
}

void TfrmMain::UpdateTargetFolderHeading()
{
    findChild<QLabel*>(QStringLiteral("lblOpenMoveFolderTop"))
        ->setText(Text(actionPage_->Action() == TFileAction::Copy ? "20243" : "20114"));
}

void TfrmMain::NextOnOpenMoveFolder()
{
    const std::optional<std::string> folder = targetFolderPage_->AcceptedFolder(
        fileList_.GetTotals().MarkedSize, actionPage_->Action() == TFileAction::Move ? &fileList_ : nullptr);
    if (!folder)
        return;
    targetFolder_ = *folder;
    StartFileAction();
}

void TfrmMain::NextOnOpenRestoreFolder()
{
    const std::optional<std::string> folder = restoreFolderPage_->AcceptedFolder();
    if (!folder)
        return;
    targetFolder_ = *folder;
    ShowPage(tbsRestoreFiles);
    restorePage_->StartListing(targetFolder_);
}

void TfrmMain::btnBackClick()
{
    QWidget* page = CurrentPage();
    for (TWizardTask* task : tasks_)
        if (task->Owns(page)) {
            if (page == task->FirstPage())
                ShowPage(tbsFirst);
            else
                task->Back(page);
            return;
        }
    if (page == tbsWhat || page == tbsOpenResult || page == tbsFindOneFilesSelect ||
        page == tbsOpenRestoreFolder || page == tbsRestoreLog)
        ShowPage(tbsFirst);
    else if (page == tbsFolders)
        ShowPage(CopiesTask() ? tbsOneWhat : tbsWhat);
    else if (page == tbsOneWhat)
        ShowPage(tbsFindOneFilesSelect);
    else if (page == tbsFinding || page == tbsDeleting || page == tbsRestoring)
        RequestStop();
    else if (page == tbsResults || page == tbsAction)
        stepStorage_->Back();
    else if (page == tbsOpenMoveFolder)
        ShowPage(tbsAction);
    else if (page == tbsLog)
        BackOnLog();
    else if (page == tbsRestoreFiles) {
        restorePage_->StopListing();
        ShowPage(tbsOpenRestoreFolder);
    }
}

void TfrmMain::WorkerMessage(int message, int parameter) { mailTask_->WorkerMessage(message, parameter); }

void TfrmMain::BackOnLog()
{
    if (fileList_.AnyGroupedLeft()) {
        stepStorage_->Back();
        ShowPage(tbsResults);
    } else {
        ShowPage(tbsFirst);
    }
}

void TfrmMain::PageShown(QWidget* page)
{
    if (page == tbsFirst) {
        btnNext->setEnabled(true);
        btnBack->setEnabled(false);
        searchFilter_.Clear();
    } else if (page == tbsWhat) {
        ShowFilterState();
    } else if (page == tbsLog || page == tbsRestoreLog || page == tbsMailLog) {
        btnNext->setEnabled(false);
        btnBack->setEnabled(true);
    } else if (page == tbsMailResult) {
        SetNavigationEnabled(true);
    }
    UpdateHelpButton();
    AssignPageMnemonics();
}

void TfrmMain::AssignPageMnemonics()
{
    QList<QWidget*> controls{btnNext, btnBack, btnExit, btnOptions, btnHelp};
    if (QWidget* page = CurrentPage())
        controls += page->findChildren<QWidget*>();
    AssignMnemonics(controls);
}

void TfrmMain::PageHidden(QWidget* page)
{
    if (page == tbsFirst || page == tbsLog || page == tbsRestoreLog)
        SetNavigationEnabled(true);
}

namespace {

struct THelpTopic {
    QWidget* TfrmMain::*Page;
    int Topic;
};

} // namespace

int TfrmMain::HelpTopic() const
{
    static const THelpTopic topics[] = {
        {&TfrmMain::tbsFirst, 1},       {&TfrmMain::tbsWhat, 2},
        {&TfrmMain::tbsFolders, 5},     {&TfrmMain::tbsResults, 6},
        {&TfrmMain::tbsAction, 8},      {&TfrmMain::tbsLog, 9},
        {&TfrmMain::tbsOpenResult, 10}, {&TfrmMain::tbsOpenRestoreFolder, 11},
        {&TfrmMain::tbsRestoreFiles, 12}, {&TfrmMain::tbsFindOneFilesSelect, 13},
        {&TfrmMain::tbsOneWhat, 14},    {&TfrmMain::tbsMailWhat, 16},
        {&TfrmMain::tbsMailResult, 17}, {&TfrmMain::tbsMailAction, 18},
        {&TfrmMain::tbsMailLog, 18},    {&TfrmMain::tbsOpenMoveFolder, 19},
        {&TfrmMain::tbsRestoreLog, 20},
    };
    QWidget* page = CurrentPage();
    if (page == tbsFolders && CopiesTask())
        return 15;
    for (const THelpTopic& topic : topics)
        if (this->*topic.Page == page)
            return topic.Topic;
    return 0;
}

void TfrmMain::UpdateHelpButton() { btnHelp->setVisible(HelpTopic() != 0); }

void TfrmMain::btnHelpClick()
{
    if (int topic = HelpTopic(); topic != 0)
        ShowHelp(this, topic);
}

void TfrmMain::btnOptionsClick()
{
    TfrmOptions options(langList_, this);
    connect(&options, &TfrmOptions::languageChanged, this, &TfrmMain::ApplyLanguage);
    options.exec();
}

void TfrmMain::ShowSearchOptions(int tab)
{
    TfrmAdditionOptions options(searchOptions_, langList_, CurrentPage() != tbsOneWhat, this);
    options.SelectTab(tab);
    if (options.exec() == QDialog::Accepted)
        StoreSearchOptions();
}

void TfrmMain::btnSelectAutomaticallyClick()
{
    TfrmMarker marker(fileList_, *resultsPage_, langList_, this);
    marker.exec();
}

void TfrmMain::btnFilterClick()
{
    TfrmFilter dialog(searchFilter_, fileGroups_, langList_, this);
    dialog.exec();
    ShowFilterState();
}

void TfrmMain::ShowFilterState()
{
    const bool filtered = !searchFilter_.IsEmpty();
    btnFilter->setChecked(filtered);
    QFont font = btnFilter->font();
    font.setBold(filtered);
    btnFilter->setFont(font);
}

void TfrmMain::btnResultOpenClick()
{
    QString file = QFileDialog::getOpenFileName(this, QString(), edtResultOpen->text().trimmed(),
                                                FileFilter(langList_, "20751", "*.qbr") + QStringLiteral(";;")
                                                    + FileFilter(langList_, "20756", "*"));
    if (!file.isEmpty())
        edtResultOpen->setText(file);
}

void TfrmMain::cbxFoldersITunesClick(bool checked)
{
    if (!checked)
        return;
    TfrmITunesInformation notice(langList_, QString::fromStdString(MusicLibraryFile()), this);
    notice.exec();
    const QString file = notice.LibraryFile();
    if (file.toStdString() != MusicLibraryFile())
        WriteStringValue(QStringLiteral("MusicLibraryFile"), file);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TCodedText problem = ConnectITunes(file.toStdString());
    QApplication::restoreOverrideCursor();
    foldersPage_->iTunesBox()->setChecked(problem.Empty());
    if (!problem.Empty())
        ShowError(FormatText(Text("334"), {file}) + QStringLiteral("\n\n") + ErrorText(langList_, problem));
}

// The music library the iTunes box searches; the setting names another one.
std::string TfrmMain::MusicLibraryFile() const
{
    QString fallback = QDir::homePath() + QStringLiteral("/Music/iTunes/iTunes Music Library.xml");
    return ReadStringValue(QStringLiteral("MusicLibraryFile"), fallback).toStdString();
}

} // namespace ts::gui
