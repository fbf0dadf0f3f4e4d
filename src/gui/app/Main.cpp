#include "app/Main.h"

#include "app/DMMain.h"
#include "app/FoldersPage.h"
#include "app/IconAnimation.h"
#include "app/Icons.h"
#include "app/MessageBoxes.h"
#include "app/SearchTray.h"
#include "app/StepStorage.h"
#include "results/ResultsPage.h"
#include "shell/Settings.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>

namespace ts::gui {

namespace {

const QString kProductTitle = QStringLiteral("Quillbrook Twin Sifter");
const QString kVersion = QStringLiteral("3.8");

class TCreatingFlag {
public:
    explicit TCreatingFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~TCreatingFlag() { flag_ = false; }

private:
    bool& flag_;
};

} // namespace

TfrmMain::TfrmMain(TdtmMain& dataModule, const QString& languageFolder, QWidget* parent)
    : QMainWindow(parent),
      dataModule_(dataModule),
      fileList_(searchFilter_, searchOptions_),
      langList_(languageFolder, ReadStringValue(QStringLiteral("Language"), QStringLiteral("English")))
{
    TCreatingFlag creating(creating_);
    setObjectName(QStringLiteral("frmMain"));
    setWindowIcon(ApplicationIcon());
    resize(640, 520);
    pgcMain = new QStackedWidget;
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    CreatePages();
    CreateBottomPanel();
    foldersPage_->SetCreating(true);

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    stepStorage_ = std::make_unique<TStepStorage>(*this, fileList_, groupRows_);
    searchTray_ = std::make_unique<TSearchTray>(dataModule_, this);
    fileList_.LibraryFile = MusicLibraryFile();

    connect(btnNext, &QPushButton::clicked, this, &TfrmMain::btnNextClick);
    connect(btnBack, &QPushButton::clicked, this, &TfrmMain::btnBackClick);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmMain::btnHelpClick);
    connect(btnOptions, &QPushButton::clicked, this, &TfrmMain::btnOptionsClick);
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    ConnectPageControls();
    connect(pgcMain, &QStackedWidget::currentChanged, this, [this](int index) {
        if (shownPage_ != nullptr)
            PageHidden(shownPage_);
        shownPage_ = pgcMain->widget(index);
        PageShown(shownPage_);
    });

    SetMessageOwner(this);
    ApplyLanguage();
    setWindowTitle(kProductTitle + QLatin1Char(' ') + kVersion);
    QGuiApplication::setApplicationDisplayName(kProductTitle);
    lastBrowsedFolder_.clear();
    shownPage_ = tbsFirst;
    pgcMain->setCurrentWidget(tbsFirst);
    PageShown(tbsFirst);
    ResetProgress();
    foldersPage_->ResetForFileSearch();
    foldersPage_->SetCreating(false);
}

TfrmMain::~TfrmMain()
{
    resultsPage_->StopThumbnails();
    StopMailWorkers();
    SetMessageOwner(nullptr);
    // The pages read the file list, the language list and the folders chosen: they
    // go before those members do, not with the base class after them.
    delete takeCentralWidget();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // A confirmed close during main-thread work comes back here once the work unwound.
    if (halt_ || !IsWorkingPage(CurrentPage())) {
        event->accept();
        return;
    }
    TIconAnimation* animation = searchTray_->animation();
    bool finding = CurrentPage() == tbsFinding || CurrentPage() == tbsMailFinding;
    bool suspend = finding && animation && !animation->Suspended();
    if (suspend)
        animation->Suspend();
    bool yes = Confirm(Text("2047"));
    if (suspend && searchTray_->animation())
        searchTray_->animation()->Resume();
    event->ignore();
    if (!yes)
        return;
    // The work sees the flag at its next tick, unwinds and closes the window.
    halt_ = true;
    bool workerPage = CurrentPage() == tbsMailFinding || CurrentPage() == tbsMailDeleting;
    if (workerPage)
        QTimer::singleShot(0, this, &QWidget::close);
}

bool TfrmMain::IsWorkingPage(QWidget* page) const
{
    return page == tbsFinding || page == tbsDeleting || page == tbsRestoring || page == tbsMailFinding ||
           page == tbsMailDeleting;
}

void TfrmMain::ShowPage(QWidget* page) { pgcMain->setCurrentWidget(page); }

QWidget* TfrmMain::CurrentPage() const { return pgcMain->currentWidget(); }

void TfrmMain::SetNavigationEnabled(bool enabled)
{
    btnNext->setEnabled(enabled);
    btnBack->setEnabled(enabled);
}

} // namespace ts::gui
