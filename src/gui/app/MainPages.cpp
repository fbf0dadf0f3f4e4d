// The first page, the pages the window still makes for the searches and the results,
// the bottom panel and the tasks, which make their own pages. Each control carries its
// given objectName; its text comes from the language files (MainLanguage.cpp).

#include "app/CopiesTask.h"
#include "app/FileSearchTask.h"
#include "app/FoldersPage.h"
#include "app/MailTask.h"
#include "app/Main.h"
#include "app/OpenResultTask.h"
#include "app/RestoreTask.h"
#include "app/ResultSteps.h"
#include "app/WizardPages.h"
#include "engine/ChosenFilesPage.h"
#include "results/ActionPage.h"
#include "results/ReportLog.h"
#include "results/ResultsPage.h"
#include "results/TargetFolderPage.h"
#include "widgets/Icons.h"
#include "widgets/LinkLabel.h"
#include "widgets/NamedWidget.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ts::gui {

namespace {

// A column of radio buttons, the first one ticked unless another is named.
void RadioColumn(QGroupBox* client, std::initializer_list<QRadioButton**> buttons, std::initializer_list<const char*> names,
                 int ticked = 0)
{
    // Names are taken in step with the buttons, so both lists need the same length. ticked indexes
    // buttons and is 0 by default.
    auto* layout = new QVBoxLayout(client);
    auto name = names.begin();
    for (QRadioButton** field : buttons) {
        *field = Named<QRadioButton>(*name++);
        layout->addWidget(*field);
    }
    // The stretch keeps the buttons at the top of the box.
    layout->addStretch(1);
    (*buttons.begin()[ticked])->setChecked(true);
}

} // namespace

TWizardPage TfrmMain::AddPage(const char* name, const char* top, const char* client, int picture, bool pictureRight)
{
    // Every page is added to pgcMain.
    return AddWizardPage(*pgcMain, name, top, client, picture, pictureRight);
}

// The order matters. CreateActionPages hands tbsFinding and tbsResults to the result steps.
// CreateTasks needs the first page's radio buttons, both check box arrays, foldersPage_ and
// chosenFilesPage_, so the tasks come last. The size grips are turned off only after every page
// exists, the tasks' own pages included.
void TfrmMain::CreatePages()
{
    CreateFirstPage();
    CreateWhatPage();
    CreateFoldersPage();
    CreateFindingPage();
    CreateResultsPage();
    CreateActionPages();
    CreateCopiesPages();
    CreateTasks();
    // The window's corner has the size grip; a status bar inside a page would show another.
    for (QStatusBar* bar : pgcMain->findChildren<QStatusBar*>())
        bar->setSizeGripEnabled(false);
}

// Options and Help sit on the left; Back and Next sit on the right, followed by a 12 pixel gap and
// Exit. pgcMain must already exist, since it takes all spare height above the panel.
void TfrmMain::CreateBottomPanel()
{
    QWidget* panel = Named<QWidget>("pnlBottom");
    auto* layout = new QHBoxLayout(panel);
    btnOptions = Named<QPushButton>("btnOptions");
    btnHelp = Named<QPushButton>("btnHelp");
    btnExit = Named<QPushButton>("btnExit");
    btnBack = Named<QPushButton>("btnBack");
    btnNext = Named<QPushButton>("btnNext");
    btnNext->setLayoutDirection(Qt::RightToLeft); // the glyph right of the caption
    // As the default button, Next is pressed by Enter on a page.
    btnNext->setDefault(true);
    layout->addWidget(btnOptions);
    layout->addWidget(btnHelp);
    layout->addStretch(1);
    layout->addWidget(btnBack);
    layout->addWidget(btnNext);
    layout->addSpacing(12);
    layout->addWidget(btnExit);

    auto* central = new QWidget;
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->addWidget(pgcMain, 1);
    centralLayout->addWidget(panel);
    setCentralWidget(central);
}

void TfrmMain::CreateFirstPage()
{
    // The radio order matches tasks_ in CreateTasks, and the first one, the file search, is ticked
    // by default.
    TWizardPage page = AddPage("tbsFirst", "lblFirstTop", "gbxFirstClient", 0);
    tbsFirst = page.Page;
    RadioColumn(page.Client, {&rbtFirstFind, &rbtFirstFindOne, &rbtFirstRecovery, &rbtFirstOpen, &rbtFirstMail},
                {"rbtFirstFind", "rbtFirstFindOne", "rbtFirstRecovery", "rbtFirstOpen", "rbtFirstMail"});
}

void TfrmMain::CreateWhatPage()
{
    TWizardPage page = AddPage("tbsWhat", "lblWhatTop", "gbxWhatClient", 1);
    tbsWhat = page.Page;
    auto* layout = new QVBoxLayout(page.Client);
    // Every method except the property one (index 3) starts ticked. MP3 (2) and property (3) share
    // a row with a link to their options tab; the link names are the ones ConnectPageControls
    // looks up.
    const char* names[5] = {"cbxSearchMethodCrc", "cbxSearchMethodImage", "cbxSearchMethodMp3",
                            "cbxSearchMethodProperty", "cbxSearchMethodZero"};
    for (int i = 0; i < 5; ++i) {
        cbxSearchMethod[i] = Named<QCheckBox>(names[i]);
        cbxSearchMethod[i]->setChecked(i != 3);
        if (i == 2 || i == 3) {
            auto* row = new QHBoxLayout;
            row->addWidget(cbxSearchMethod[i]);
            QLabel* link = new TLinkLabel(i == 2 ? "lblSearchMethodMp3Options" : "lblSearchMethodPropertyOptions");
            row->addWidget(link);
            row->addStretch(1);
            layout->addLayout(row);
        } else {
            layout->addWidget(cbxSearchMethod[i]);
        }
    }
    layout->addStretch(1);
    btnFilter = Named<QPushButton>("btnFilter");
    // Checkable, so the filter button stays down while it is on.
    btnFilter->setCheckable(true);
    auto* row = new QHBoxLayout;
    row->addWidget(btnFilter);
    row->addStretch(1);
    layout->addLayout(row);
}

void TfrmMain::CreateFoldersPage()
{
    // There is no client box: the folders widget goes straight into the page layout and takes all
    // spare height. The cast assumes AddWizardPage gives the page a QVBoxLayout.
    TWizardPage page = AddPage("tbsFolders", "lblFoldersTop", nullptr, 1);
    tbsFolders = page.Page;
    foldersPage_ = new TFoldersPage(langList_, lastBrowsedFolder_);
    page.Page->layout()->addWidget(foldersPage_);
    static_cast<QVBoxLayout*>(page.Page->layout())->setStretchFactor(foldersPage_, 1);
}

void TfrmMain::CreateFindingPage()
{
    TWizardPage page = AddPage("tbsFinding", "lblFindingTop", "boxFindingClient", 1);
    tbsFinding = page.Page;
    lblStep = Named<QLabel>("lblStep");
    // This initial text stays until SetStepText sets the step from the language files.
    lblStep->setText(QStringLiteral("Шаг 0 из 4: настройка параметров поиска"));
    lblPercent = PercentLabel("lblPercent");
    pbrFind = Bar("pbrFind");
    lblFindingTime = Named<QLabel>("lblFindingTime");
    lblFindingTime->setAlignment(Qt::AlignCenter);
    // Elided to the width there is: a long path must not widen the window.
    lblFindingFile = Named<QLabel>("lblFindingFile");
    lblFindingFile->setAlignment(Qt::AlignCenter);
    lblFindingFile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // ProgressLayout stacks the widgets in the given order.
    ProgressLayout(page.Client, {lblStep, pbrFind, lblPercent, lblFindingTime, lblFindingFile});
}

void TfrmMain::CreateResultsPage()
{
    // Toolbar icon i goes to the i-th action name. A name not found among the results page's
    // actions gets no icon, and each later index still matches its own name.
    TWizardPage page = AddPage("tbsResults", "lblResultsTop", nullptr, 2, true);
    tbsResults = page.Page;
    resultsPage_ = new TResultsPage(fileList_, langList_);
    page.Page->layout()->addWidget(resultsPage_);
    static_cast<QVBoxLayout*>(page.Page->layout())->setStretchFactor(resultsPage_, 1);
    const char* buttons[] = {"btnRun", "btnSelect", "btnSelectCopies", "btnSelectAutomatically",
                             "btnSelectAll", "btnSelectNone", "btnSelectInvert", "btnSaveResult"};
    for (int i = 0; i < 8; ++i)
        if (QAction* action = resultsPage_->findChild<QAction*>(QString::fromLatin1(buttons[i])))
            action->setIcon(ToolbarIcon(i));
    // The results page keeps little of the top panel: the list needs the room.
    LowerTopPanel(page);
}

// Each of the four action pages is made here with picture 3; this runs after CreateFindingPage and
// CreateResultsPage so their pages can be handed on.
void TfrmMain::CreateActionPages()
{
    TWizardPage action = AddPage("tbsAction", "lblActionTop", nullptr, 3);
    tbsAction = action.Page;
    actionPage_ = new TActionPage(langList_);
    PlaceClient(action, actionPage_);

    TWizardPage deleting = AddPage("tbsDeleting", "lblDeletingTop", "boxDeletingClient", 3);
    tbsDeleting = deleting.Page;
    pbrDeleting = Bar("pbrDeleting");
    lblDeletingPercent = PercentLabel("lblDeletingPercent");
    lblDeletingGrace = CentredLabel("lblDeletingGrace");
    ProgressLayout(deleting.Client, {pbrDeleting, lblDeletingPercent, lblDeletingGrace});

    TWizardPage target = AddPage("tbsOpenMoveFolder", "lblOpenMoveFolderTop", nullptr, 3);
    tbsOpenMoveFolder = target.Page;
    targetFolderPage_ = new TTargetFolderPage(TTargetFolderPage::TKind::MoveTarget, langList_, lastBrowsedFolder_);
    PlaceClient(target, targetFolderPage_);

    TWizardPage log = AddPage("tbsLog", "lblLogTop", "boxLogClient", 3);
    tbsLog = log.Page;
    auto* layout = new QVBoxLayout(log.Client);
    actionLog_ = new TReportLog(langList_, "memLog");
    layout->addWidget(actionLog_);

    // The result steps get every page and widget they drive, including the finding and results
    // pages made earlier.
    resultSteps_ = std::make_unique<TResultSteps>(
        *this, TResultPages{tbsFinding, tbsResults, tbsAction, tbsDeleting, tbsOpenMoveFolder, tbsLog, actionPage_,
                            targetFolderPage_, actionLog_, pbrDeleting, lblDeletingPercent, lblDeletingGrace});
}

void TfrmMain::CreateCopiesPages()
{
    // The copies task's pages: a file chooser, then its own method boxes.
    TWizardPage select = AddPage("tbsFindOneFilesSelect", "lblFindOneFilesSelect", "boxFindOneFilesSelect", 1);
    tbsFindOneFilesSelect = select.Page;
    auto* layout = new QHBoxLayout(select.Client);
    chosenFilesPage_ = new TChosenFilesPage(lastBrowsedFolder_, langList_);
    layout->addWidget(chosenFilesPage_);

    TWizardPage what = AddPage("tbsOneWhat", "lblOneWhatTop", "boxOneWhatClient", 1);
    tbsOneWhat = what.Page;
    auto* whatLayout = new QVBoxLayout(what.Client);
    // There are four methods and no zero method. 0 and 1 are plain; MP3 and property come with
    // their option links, and property starts unticked as on the What page.
    const char* names[4] = {"cbxOneSearchMethodCrc", "cbxOneSearchMethodImage", "cbxOneSearchMethodMp3",
                            "cbxOneSearchMethodProperty"};
    for (int i = 0; i < 4; ++i) {
        cbxOneSearchMethod[i] = Named<QCheckBox>(names[i]);
        cbxOneSearchMethod[i]->setChecked(i != 3);
        if (i < 2) {
            whatLayout->addWidget(cbxOneSearchMethod[i]);
            continue;
        }
        auto* row = new QHBoxLayout;
        row->addWidget(cbxOneSearchMethod[i]);
        row->addWidget(new TLinkLabel(i == 2 ? "lblOneSearchMethodMp3Options" : "lblOneSearchMethodPropertyOptions"));
        row->addStretch(1);
        whatLayout->addLayout(row);
    }
    whatLayout->addStretch(1);
}

void TfrmMain::CreateTasks()
{
    // The file search and the copies task both get tbsFolders, foldersPage_ and searchFilter_,
    // which is why StepsOf asks the chosen task first.
    fileSearchTask_ = std::make_unique<TFileSearchTask>(
        *this, tbsWhat, std::vector<QCheckBox*>(std::begin(cbxSearchMethod), std::end(cbxSearchMethod)), btnFilter,
        tbsFolders, *foldersPage_, searchFilter_, fileGroups_, langList_);
    copiesTask_ = std::make_unique<TCopiesTask>(
        *this, tbsFindOneFilesSelect, *chosenFilesPage_, tbsOneWhat,
        std::vector<QCheckBox*>(std::begin(cbxOneSearchMethod), std::end(cbxOneSearchMethod)), tbsFolders,
        *foldersPage_, searchFilter_);
    openResultTask_ = std::make_unique<TOpenResultTask>(*this, *pgcMain, langList_);
    restoreTask_ = std::make_unique<TRestoreTask>(*this, *pgcMain, langList_, lastBrowsedFolder_);
    mailTask_ = std::make_unique<TMailTask>(*this, *pgcMain, langList_, lastBrowsedFolder_);
    // Each first-page radio button is paired with its task. NextOnFirst, StepsOf, AllSteps and
    // btnBackClick all walk this list in this order.
    tasks_ = {{rbtFirstFind, fileSearchTask_.get()},
              {rbtFirstFindOne, copiesTask_.get()},
              {rbtFirstRecovery, restoreTask_.get()},
              {rbtFirstOpen, openResultTask_.get()},
              {rbtFirstMail, mailTask_.get()}};
}

} // namespace ts::gui
