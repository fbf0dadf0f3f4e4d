/*
 * Helpers for the GUI tests: they record and answer message boxes through the gui answerer hook,
 * set named controls as a user would, and wait for modal dialogs by polling. They also save
 * screenshots, pick file rows out of the result list, and empty the settings store.
 * TMainWindowFixture owns a data module and a main window built over it, so the window must be
 * destroyed first. Its navigation helpers assume the page order first, methods, folders, results.
 * TResultsPageFixture builds a results page over a file list it owns, and the page must go before
 * the list is replaced.
 */
#include "gui/GuiTestSupport.h"

#include "app/FoldersPage.h"
#include "results/GroupLineModel.h"
#include "shell/Settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QSpinBox>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QElapsedTimer>
#include <QLabel>
#include <QStatusBar>
#include <QSettings>
#include <QTimer>

namespace ts::test {

MessageLog::MessageLog()
{
    // The lambda captures this, so the destructor clears the hook before the log is gone.
    // Non-confirmation messages, and confirmations met with an empty queue, are answered false.
    gui::SetMessageAnswerer([this](gui::TMessageKind kind, const QString& text) {
        Texts << text;
        Kinds << kind;
        if (kind != gui::TMessageKind::Confirm || answers_.empty())
            return false;
        bool answer = answers_.front();
        answers_.pop_front();
        return answer;
    });
}

MessageLog::~MessageLog() { gui::SetMessageAnswerer(nullptr); }

void SetControls(QWidget& parent, const QStringList& steps)
{
    for (const QString& step : steps) {
        // Everything after the first '=' is the value, so a value may itself contain '='. A step
        // with no '=' gets an empty value.
        const QString name = step.section(QLatin1Char('='), 0, 0);
        const QString value = step.section(QLatin1Char('='), 1);
        QWidget* control = parent.findChild<QWidget*>(name);
        if (control == nullptr)
            qFatal("no control %s", qPrintable(name));
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            // The button is clicked only when its state differs, so its click handlers run as for
            // a user. "1" means checked; any other value means unchecked.
            if (button->isChecked() != (value == QLatin1String("1")))
                button->click();
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            if (combo->isEditable())
                combo->setEditText(value);
            else
                combo->setCurrentIndex(value.toInt());
        } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
            spin->setValue(value.toInt());
        } else if (auto* date = qobject_cast<QDateEdit*>(control)) {
            // The value is an offset in days, so "date=-3" sets three days before today.
            date->setDate(QDate::currentDate().addDays(value.toInt()));
        } else {
            qFatal("cannot set %s", qPrintable(name));
        }
    }
}

void OnNextModal(std::function<void(QWidget* dialog)> action, int timeoutMs)
{
    // The timer is parented to the application so it outlives this call, and it polls every 10 ms.
    // The lambda owns the clock and deletes it when polling ends.
    auto* timer = new QTimer(qApp);
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, action, timeoutMs] {
        QWidget* dialog = QApplication::activeModalWidget();
        // Polling continues until a modal widget appears or the timeout passes. On timeout the
        // timer is removed without running the action.
        if (dialog == nullptr && clock->elapsed() < timeoutMs)
            return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (dialog != nullptr)
            action(dialog);
    });
    timer->start();
}

void SaveShot(QWidget& window, const QString& name)
{
    const QString shots = qEnvironmentVariable("TWINSIFTER_SCREENSHOTS");
    const QPixmap picture = window.grab();
    // The grab is checked on every run, even when no folder is set. On failure QVERIFY returns
    // from this function.
    QVERIFY(!picture.isNull());
    if (shots.isEmpty())
        return;
    QDir().mkpath(shots);
    picture.save(QStringLiteral("%1/%2.png").arg(shots, name));
}

QModelIndexList ResultFileRows(const QAbstractItemModel& view)
{
    QModelIndexList rows;
    // Only top-level rows are scanned, and rows whose GroupLineRole is true are skipped.
    for (int row = 0; row < view.rowCount(); ++row)
        if (!view.index(row, 0).data(gui::TGroupLineModel::GroupLineRole).toBool())
            rows << view.index(row, 0);
    return rows;
}

void ResetSettings()
{
    // sync() writes the cleared store out before a window is built on it.
    QSettings store(QStringLiteral("Quillbrook"), QStringLiteral("Twin Sifter 3.8"));
    store.clear();
    store.sync();
}

QString LanguageFolderOfSources() { return QStringLiteral(TWINSIFTER_DATA_DIR "/Language"); }

TLangList ShippedLanguages(const QString& language) { return TLangList(LanguageFolderOfSources(), language); }

void TMainWindowFixture::OpenWindow(const QString& language)
{
    ResetSettings();
    dataModule_ = std::make_unique<gui::TdtmMain>();
    ReopenWindow(language);
}

void TMainWindowFixture::CloseWindow()
{
    // The window is built over *dataModule_, so it is destroyed first.
    window_.reset();
    dataModule_.reset();
}

void TMainWindowFixture::ReopenWindow(const QString& language)
{
    window_.reset();
    // The language is written to the settings before the new window is constructed.
    if (!language.isEmpty())
        WriteStringValue(QStringLiteral("Language"), language);
    window_ = std::make_unique<gui::TfrmMain>(*dataModule_, LanguageFolderOfSources());
    window_->show();
}

void TMainWindowFixture::Next() const { Control<QPushButton>("btnNext")->click(); }

void TMainWindowFixture::Back() const { Control<QPushButton>("btnBack")->click(); }

QWidget* TMainWindowFixture::Page() const { return window_->CurrentPage(); }

void TMainWindowFixture::GoToFolders(const QString& folder, std::initializer_list<const char*> methods)
{
    window_->ShowPage(window_->PageNamed("tbsFirst"));
    Next();
    // All five method boxes are cleared first, so only those in methods end up ticked.
    for (const char* box : {"cbxSearchMethodCrc", "cbxSearchMethodImage", "cbxSearchMethodMp3",
                            "cbxSearchMethodProperty", "cbxSearchMethodZero"})
        Control<QAbstractButton>(box)->setChecked(false);
    for (const char* box : methods)
        Control<QAbstractButton>(box)->setChecked(true);
    ChooseFolder(folder);
}

void TMainWindowFixture::ChooseFolder(const QString& folder)
{
    Next();
    QCOMPARE(Page(), window_->PageNamed("tbsFolders"));
    Control<QCheckBox>("cbxFolderSelectType")->setChecked(false);
    if (!folder.isEmpty())
        window_->findChild<gui::TFoldersPage*>()->AddTunedFolder(folder);
}

void TMainWindowFixture::SearchFolder(const QString& folder)
{
    GoToFolders(folder, {"cbxSearchMethodCrc"});
    Next();
    QCOMPARE(Page(), window_->PageNamed("tbsResults"));
}

void TResultsPageFixture::NewList()
{
    page_.reset();
    // The page holds a reference to *list_, so it is reset before the list is replaced.
    list_ = std::make_unique<TUseFileList>(filter_, options_);
    rows_.clear();
}

void TResultsPageFixture::OpenPage()
{
    page_ = std::make_unique<gui::TResultsPage>(*list_, *texts_);
    page_->resize(800, 600);
    page_->show();
}

QString TResultsPageFixture::Status() const
{
    return Child<QStatusBar>(*page_, "barResult")->findChild<QLabel*>()->text();
}

} // namespace ts::test
