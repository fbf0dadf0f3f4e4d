#include "app/Main.h"

#include "app/CopiesTask.h"
#include "app/DMMain.h"
#include "app/FileSearchTask.h"
#include "app/FoldersPage.h"
#include "app/IconAnimation.h"
#include "app/MailTask.h"
#include "app/OpenResultTask.h"
#include "app/RestoreTask.h"
#include "app/ResultSteps.h"
#include "app/SearchTray.h"
#include "app/StepStorage.h"
#include "engine/MediaReaders.h"
#include "results/ResultsPage.h"
#include "shell/Settings.h"
#include "widgets/DialogButtons.h"
#include "widgets/Icons.h"
#include "widgets/MessageBoxes.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace ts::gui {

namespace {

const QString kProductTitle = QStringLiteral("Quillbrook Twin Sifter");
const QString kVersion = QStringLiteral("3.8");
const QString kSearchOptionsValue = QStringLiteral("SearchOptions");

const QString kWindowGeometrySetting = QStringLiteral("WindowGeometry");

// Two thirds of a large screen; most of a small one, where two thirds would leave the
// file list too narrow for its paths.
QSize FirstWindowSize(const QSize& area)
{
    return (area * 2 / 3).expandedTo((area * 9 / 10).boundedTo(QSize(1100, 760)));
}

} // namespace

TfrmMain::TfrmMain(TdtmMain& dataModule, const QString& languageFolder, QWidget* parent)
    : QMainWindow(parent),
      dataModule_(dataModule),
      fileList_(searchFilter_, searchOptions_),
      langList_(languageFolder, ReadStringValue(QStringLiteral("Language"), QStringLiteral("English"))),
      fileGroups_(langList_, [] {
          // Without the media module no picture is decoded, and the program still starts.
          try {
              return MediaReaders().ImageExtensions();
          } catch (const EMediaUnavailable&) {
              return std::vector<std::string>();
          }
      })
{
    fileGroups_.Load();
    setObjectName(QStringLiteral("frmMain"));
    LoadSearchOptions();
    setWindowIcon(ApplicationIcon());
    resize(640, 520);
    pgcMain = new QStackedWidget;
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    CreatePages();
    CreateBottomPanel();
    foldersPage_->SetCreating(true);
    fileSearchTask_->LoadChoices();
    copiesTask_->LoadChoices();

    RestoreWindowGeometry();
    stepStorage_ = std::make_unique<TStepStorage>(*this, fileList_, groupRows_);
    searchTray_ = std::make_unique<TSearchTray>(dataModule_, this);
    fileList_.LibraryFile = MusicLibraryFile();

    connect(btnNext, &QPushButton::clicked, this, &TfrmMain::btnNextClick);
    connect(btnBack, &QPushButton::clicked, this, &TfrmMain::btnBackClick);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmMain::btnHelpClick);
    connect(btnOptions, &QPushButton::clicked, this, &TfrmMain::btnOptionsClick);
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this, &TfrmMain::btnHelpClick);
    ConnectPageControls();
    connect(pgcMain, &QStackedWidget::currentChanged, this, [this](int index) {
        if (shownPage_ != nullptr)
            PageHidden(shownPage_);
        shownPage_ = pgcMain->widget(index);
        PageShown(shownPage_);
    });

    SetMessageOwner(this);
    ApplyLanguage();
    // The desktop adds the display name to a window title that does not end with it:
    // the caption is the display name, so the name is shown once.
    QGuiApplication::setApplicationDisplayName(kProductTitle + QLatin1Char(' ') + kVersion);
    setWindowTitle(QGuiApplication::applicationDisplayName());
    lastBrowsedFolder_.clear();
    shownPage_ = tbsFirst;
    pgcMain->setCurrentWidget(tbsFirst);
    PageShown(tbsFirst);
    ResetProgress();
    foldersPage_->ResetForFileSearch();
    foldersPage_->SetCreating(false);
}

void TfrmMain::RestoreWindowGeometry()
{
    // Where the user left the window; at first centred on the screen.
    const QByteArray saved = QByteArray::fromBase64(ReadStringValue(kWindowGeometrySetting, QString()).toLatin1());
    if (!saved.isEmpty() && restoreGeometry(saved)) {
        FitIntoScreen();
        return;
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        resize(FirstWindowSize(area.size()).expandedTo(size()).boundedTo(area.size()));
        move(area.center() - rect().center());
        FitIntoScreen();
    }
}

void TfrmMain::FitIntoScreen()
{
    if (isMaximized() || isFullScreen())
        return;
    // Before the window is shown its frame is not known: room is kept for a title bar and borders.
    QMargins frame(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                   frameGeometry().right() - geometry().right(), frameGeometry().bottom() - geometry().bottom());
    if (frame.isNull()) {
        const int border = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
        frame = QMargins(border, style()->pixelMetric(QStyle::PM_TitleBarHeight) + border, border, border);
    }
    const QRect room = screen()->availableGeometry().marginsRemoved(frame);
    QRect fitted = geometry();
    fitted.setSize(fitted.size().boundedTo(room.size()));
    fitted.moveLeft(std::clamp(fitted.left(), room.left(), std::max(room.left(), room.right() + 1 - fitted.width())));
    fitted.moveTop(std::clamp(fitted.top(), room.top(), std::max(room.top(), room.bottom() + 1 - fitted.height())));
    setGeometry(fitted);
}

TfrmMain::~TfrmMain()
{
    WriteStringValue(kWindowGeometrySetting, QString::fromLatin1(saveGeometry().toBase64()));
    resultsPage_->StopThumbnails();
    mailTask_->StopWorkers();
    SetMessageOwner(nullptr);
    fileGroups_.Save();
    // The pages read the file list, the language list and the folders chosen: they
    // go before those members do, not with the base class after them.
    delete takeCentralWidget();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // A confirmed close during main-thread work comes back here once the work unwound.
    if (halt_) {
        event->accept();
        return;
    }
    if (!IsWorkingPage(CurrentPage())) {
        // Marks made on the results are lost with the window, as when Back leaves them.
        const bool resultPage = CurrentPage() == tbsResults || CurrentPage() == tbsAction
            || CurrentPage() == tbsOpenMoveFolder;
        if (resultPage && fileList_.AnyMarked() && !Confirm(Text("2097")))
            event->ignore();
        else
            event->accept();
        return;
    }
    TIconAnimation* animation = searchTray_->animation();
    bool finding = CurrentPage() == tbsFinding || CurrentPage() == mailTask_->FindingPage();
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
    // The mail workers run on their own threads: no tick of theirs sees the flag.
    if (mailTask_->IsWorking(CurrentPage()))
        QTimer::singleShot(0, this, &QWidget::close);
}

void TfrmMain::keyPressEvent(QKeyEvent* event)
{
    const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    QWidget* focus = focusWidget();
    if (!enter || (focus != nullptr && KeepsEnter(focus))) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    // A focused button takes Enter as it takes Space; elsewhere Next does.
    auto* button = qobject_cast<QPushButton*>(focus);
    if (button == nullptr || !button->isEnabled())
        button = btnNext;
    if (button->isVisible() && button->isEnabled())
        button->click();
}

void TfrmMain::LoadSearchOptions()
{
    const QString stored = ReadStringValue(kSearchOptionsValue, QString());
    if (stored.isEmpty())
        return;
    try {
        searchOptions_.ReadText(stored.toStdString());
    } catch (const std::exception&) {
        searchOptions_.SetDefaults(); // a damaged value is no reason not to start
    }
}

void TfrmMain::StoreSearchOptions() const
{
    WriteStringValue(kSearchOptionsValue, QString::fromStdString(searchOptions_.WriteText()));
}

bool TfrmMain::IsWorkingPage(QWidget* page) const
{
    if (page == tbsFinding || page == tbsDeleting)
        return true;
    const std::vector<TWizardSteps*> steps = AllSteps();
    return std::any_of(steps.begin(), steps.end(), [page](TWizardSteps* each) { return each->IsWorking(page); });
}

void TfrmMain::ShowPage(QWidget* page) { pgcMain->setCurrentWidget(page); }

QWidget* TfrmMain::CurrentPage() const { return pgcMain->currentWidget(); }

QWidget* TfrmMain::PageNamed(const char* name) const
{
    for (int i = 0; i < pgcMain->count(); ++i)
        if (pgcMain->widget(i)->objectName() == QLatin1String(name))
            return pgcMain->widget(i);
    return nullptr;
}

void TfrmMain::SetNavigationEnabled(bool enabled)
{
    btnNext->setEnabled(enabled);
    btnBack->setEnabled(enabled);
}

void TfrmMain::SetNextEnabled(bool enabled) { btnNext->setEnabled(enabled); }

} // namespace ts::gui
