// Next and Back go to the task whose page is shown (WizardTask.h); a page two tasks
// share is the chosen task's. Here also the page-show rules, the help topics and the
// dialogs the window's own buttons open.

#include "app/CopiesTask.h"
#include "app/FoldersPage.h"
#include "app/MailTask.h"
#include "app/Main.h"
#include "app/OpenResultTask.h"
#include "app/Options.h"
#include "app/ResultSteps.h"
#include "app/WizardTask.h"
#include "engine/AdditionOptions.h"
#include "engine/ITunesInformation.h"
#include "engine/ITunesInformationForm.h"
#include "results/Marker.h"
#include "results/ResultsPage.h"
#include "results/SaveResult.h"
#include "shell/Settings.h"
#include "widgets/ErrorTexts.h"
#include "widgets/HelpForm.h"
#include "widgets/LinkLabel.h"
#include "widgets/MessageBoxes.h"
#include "widgets/Mnemonics.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace ts::gui {

// The four option links open tab 0 for MP3 and tab 1 for the property method, from both the What
// page and the OneWhat page. They are found by objectName among the window's children, so the
// pages must exist before this runs. Saving builds a fresh TSaveResult on each request.
void TfrmMain::ConnectPageControls()
{
    connect(foldersPage_->iTunesBox(), &QCheckBox::clicked, this, &TfrmMain::cbxFoldersITunesClick);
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
}

// The first page chooses a task. Any other page goes to the steps that own it, and a page that no
// steps own ignores Next.
void TfrmMain::btnNextClick()
{
    QWidget* page = CurrentPage();
    if (page == tbsFirst)
        NextOnFirst();
    else if (TWizardSteps* steps = StepsOf(page))
        steps->Next(page);
}

// Each ticked choice starts its task, and the radio column lets only one be ticked. The iTunes box
// is cleared so a new task never starts with it ticked.
void TfrmMain::NextOnFirst()
{
    chosenTask_ = nullptr;
    for (const TTaskChoice& choice : tasks_)
        if (choice.Choice->isChecked()) {
            chosenTask_ = choice.Task;
            chosenTask_->Start();
        }
    foldersPage_->iTunesBox()->setChecked(false);
}

// Opens a result file as if the user had chosen Open on the first page and pressed Next, then
// hands the path to the open-result task.
void TfrmMain::OpenResult(const QString& path)
{
    rbtFirstOpen->setChecked(true);
    NextOnFirst();
    openResultTask_->Open(path);
}

void TfrmMain::btnBackClick()
{
    QWidget* page = CurrentPage();
    // On any other page, StepsOf picks the owner, and a page no steps own ignores Back.
    const auto firstPage = [page](const TTaskChoice& choice) { return choice.Task->FirstPage() == page; };
    // Back on a task's first page returns to the choice of tasks.
    if (std::any_of(tasks_.begin(), tasks_.end(), firstPage))
        ShowPage(tbsFirst);
    else if (TWizardSteps* steps = StepsOf(page))
        steps->Back(page);
}

// Worker messages go only to the mail task.
void TfrmMain::WorkerMessage(int message, int parameter) { mailTask_->WorkerMessage(message, parameter); }

// The chosen task is asked first, so a page two tasks share, such as tbsFolders for the file
// search and the copies task, goes to the task in use. Then each task is asked in tasks_ order,
// then the result steps. Returns null when nothing owns the page.
TWizardSteps* TfrmMain::StepsOf(QWidget* page) const
{
    if (chosenTask_ != nullptr && chosenTask_->Owns(page))
        return chosenTask_;
    for (const TTaskChoice& choice : tasks_)
        if (choice.Task->Owns(page))
            return choice.Task;
    return resultSteps_->Owns(page) ? resultSteps_.get() : nullptr;
}

// Returns the tasks in tasks_ order, with the result steps last.
std::vector<TWizardSteps*> TfrmMain::AllSteps() const
{
    std::vector<TWizardSteps*> steps;
    for (const TTaskChoice& choice : tasks_)
        steps.push_back(choice.Task);
    steps.push_back(resultSteps_.get());
    return steps;
}

// The owning steps hear of the page first; then the window sets Next and Back for the first page
// and the log page. The first page also clears the search filter. Help and mnemonics are redone
// because the visible controls changed.
void TfrmMain::PageShown(QWidget* page)
{
    if (TWizardSteps* steps = StepsOf(page))
        steps->Shown(page);
    if (page == tbsFirst) {
        btnNext->setEnabled(true);
        btnBack->setEnabled(false);
        searchFilter_.Clear();
    } else if (page == tbsLog) {
        btnNext->setEnabled(false);
        btnBack->setEnabled(true);
    }
    UpdateHelpButton();
    AssignPageMnemonics();
}

// Letters are shared out among the bottom buttons and the current page's controls only, so hidden
// pages take none.
void TfrmMain::AssignPageMnemonics()
{
    QList<QWidget*> controls{btnNext, btnBack, btnExit, btnOptions, btnHelp};
    if (QWidget* page = CurrentPage())
        controls += page->findChildren<QWidget*>();
    AssignMnemonics(controls);
}

// Navigation that was disabled on the first page or the log page comes back when either page is
// left.
void TfrmMain::PageHidden(QWidget* page)
{
    if (TWizardSteps* steps = StepsOf(page))
        steps->Hidden(page);
    if (page == tbsFirst || page == tbsLog)
        SetNavigationEnabled(true);
}

namespace {

// Holds a pointer to one of the window's page fields, so the static table reads the current page
// pointer through this->* on each call.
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
        {&TfrmMain::tbsFindOneFilesSelect, 13},
        {&TfrmMain::tbsOneWhat, 14},    {&TfrmMain::tbsOpenMoveFolder, 19},
    };
    QWidget* page = CurrentPage();
    // The folders page is shared; under the copies task it takes topic 15 instead of the table's
    // 5.
    if (page == tbsFolders && chosenTask_ == copiesTask_.get())
        return 15;
    for (const THelpTopic& topic : topics)
        if (this->*topic.Page == page)
            return topic.Topic;
    // Pages not in the table take their topic from their owning steps. A topic of 0 means no help
    // and hides the help button.
    TWizardSteps* steps = StepsOf(page);
    return steps != nullptr ? steps->HelpTopic(page) : 0;
}

void TfrmMain::UpdateHelpButton() { btnHelp->setVisible(HelpTopic() != 0); }

void TfrmMain::btnHelpClick()
{
    if (int topic = HelpTopic(); topic != 0)
        ShowHelp(this, topic);
}

void TfrmMain::btnOptionsClick()
{
    // The dialog is modal, and a language change is applied to the window while the dialog is
    // still open.
    TfrmOptions options(langList_, this);
    connect(&options, &TfrmOptions::languageChanged, this, &TfrmMain::ApplyLanguage);
    options.exec();
}

void TfrmMain::ShowSearchOptions(int tab)
{
    // The third argument is false only on the OneWhat page. Settings are stored only when the
    // dialog is accepted.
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

// Only ticking acts. The chosen library file is saved first, and only when it differs from the
// stored one, so it is kept even when connecting fails. The box stays ticked only when
// ConnectITunes reports no problem.
void TfrmMain::cbxFoldersITunesClick(bool checked)
{
    if (!checked)
        return;
    TfrmITunesInformation notice(langList_, QString::fromStdString(MusicLibraryFile()), this);
    notice.exec();
    const QString file = notice.LibraryFile();
    if (file.toStdString() != MusicLibraryFile())
        WriteStringValue(QStringLiteral("MusicLibraryFile"), file);
    // The wait cursor covers only the blocking connection attempt.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TCodedText problem = ConnectITunes(file.toStdString());
    QApplication::restoreOverrideCursor();
    foldersPage_->iTunesBox()->setChecked(problem.Empty());
    if (!problem.Empty())
        ShowError(FormatText(Text("334"), {file}) + QStringLiteral("\n\n") + ErrorText(langList_, problem));
}

// Returns the stored setting, or a library file under the home music folder when no setting is
// stored.
std::string TfrmMain::MusicLibraryFile() const
{
    QString fallback = QDir::homePath() + QStringLiteral("/Music/iTunes/iTunes Music Library.xml");
    return ReadStringValue(QStringLiteral("MusicLibraryFile"), fallback).toStdString();
}

} // namespace ts::gui
