// The comfort pieces around the wizard: pictures, the icon animation, the tray
// around a file search, the indeterminate bar and the help window.

#include "app/DMMain.h"
#include "app/IconAnimation.h"
#include "app/SearchTray.h"
#include "app/ThreadProgressing.h"
#include "gui/GuiTestSupport.h"
#include "shell/Settings.h"
#include "widgets/HelpForm.h"
#include "widgets/Icons.h"

#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QTextBrowser>
#include <QWidget>
#include <QtTest>

using namespace ts;
using namespace ts::gui;

namespace {

// QIcon has no equality of its own, so icons are compared by their 16 by 16 pixel images.
QImage Picture(const QIcon& icon)
{
    return icon.pixmap(QSize(16, 16)).toImage();
}

// Counts the window icon changes, the animation's visible frames.
class IconChanges : public QObject {
public:
    // Watches the window's events through an event filter.
    explicit IconChanges(QWidget& window) { window.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowIconChange)
            ++count;
        // Returns false so the window still handles every event that is counted.
        return false;
    }
};

} // namespace

class ComfortTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each slot starts from reset settings, so values written by searchStartAndEnd do not leak
    // into the next row or slot.
    void init() { test::ResetSettings(); }

    void animationFramesDiffer()
    {
        const QList<QIcon> frames = AnimationFrames();
        // 13 frames, each compared with every earlier one: 78 pairs, all of them different.
        QCOMPARE(frames.size(), 13);
        for (int i = 0; i < frames.size(); ++i) {
            QVERIFY(!frames[i].isNull());
            for (int j = 0; j < i; ++j)
                QVERIFY2(Picture(frames[i]) != Picture(frames[j]), qPrintable(QStringLiteral("%1 %2").arg(i).arg(j)));
        }
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("exists");
        // Toolbar pictures 0 to 9, next/back glyphs 0 to 4 and page-top pictures 0 to 5 exist. One
        // past either end gives a null icon.
        for (int i = 0; i <= 9; ++i)
            QTest::addRow("toolbar %d", i) << "toolbar" << i << true;
        for (int i = 0; i <= 4; ++i)
            QTest::addRow("next/back %d", i) << "nextback" << i << true;
        for (int i = 0; i <= 5; ++i)
            QTest::addRow("page top %d", i) << "page" << i << true;
        QTest::newRow("toolbar past the end") << "toolbar" << 10 << false;
        QTest::newRow("next/back before the start") << "nextback" << -1 << false;
    }
    void pictures()
    {
        QFETCH(QString, kind);
        QFETCH(int, index);
        QFETCH(bool, exists);
        if (kind == QLatin1String("page")) {
            const QPixmap picture = PageTopPicture(index);
            // Page-top pictures are checked only for their 48 by 48 size in device-independent
            // pixels; exists is not used for them.
            QCOMPARE(picture.deviceIndependentSize().toSize(), QSize(48, 48));
            return;
        }
        const QIcon icon = kind == QLatin1String("toolbar") ? ToolbarIcon(index) : NextBackGlyph(index);
        QCOMPARE(!icon.isNull(), exists);
    }

    void applicationIconIsSharpAtDoubleScale()
    {
        // Asking for 32 by 32 at ratio 2.0 gives 64 by 64 real pixels marked with ratio 2.
        const QPixmap pixmap = ApplicationIcon().pixmap(QSize(32, 32), 2.0);
        QCOMPARE(pixmap.size(), QSize(64, 64));
        QCOMPARE(pixmap.devicePixelRatio(), 2.0);
    }

    void animationAdvancesAndFreezes()
    {
        QWidget window;
        IconChanges changes(window);
        // No tray is passed, so only the window icon changes.
        TIconAnimation animation(AnimationFrames(), &window, nullptr);
        animation.Start();
        // Start shows the first frame at once, one icon change, and Frame then gives 1, the index
        // of the frame shown next.
        QCOMPARE(changes.count, 1);
        QCOMPARE(animation.Frame(), 1);
        // QTRY waits for the timer to show at least two more frames.
        QTRY_VERIFY(changes.count >= 3);

        animation.Suspend();
        QVERIFY(animation.Suspended());
        const int frozenCount = changes.count;
        const int frozenFrame = animation.Frame();
        // 300 ms without a change shows that the timer is held while suspended.
        QTest::qWait(300);
        QCOMPARE(changes.count, frozenCount);
        QCOMPARE(animation.Frame(), frozenFrame);

        animation.Resume();
        QVERIFY(!animation.Suspended());
        QTRY_VERIFY(changes.count > frozenCount);

        // After Stop no further frame is shown.
        animation.Stop();
        const int stoppedCount = changes.count;
        QTest::qWait(300);
        QCOMPARE(changes.count, stoppedCount);
    }

    void animationWrapsAndFeedsTheTray()
    {
        QWidget window;
        QSystemTrayIcon tray;
        const QList<QIcon> frames{ToolbarIcon(0), ToolbarIcon(1)};
        TIconAnimation animation(frames, &window, &tray);
        animation.Start();
        // With two frames, Start shows frames[0] and sets Frame to 1. The next tick shows
        // frames[1] and wraps Frame to 0.
        QCOMPARE(animation.Frame(), 1);
        // The tray icon follows the window icon frame by frame.
        QCOMPARE(Picture(tray.icon()), Picture(frames[0]));
        QTRY_COMPARE(animation.Frame(), 0);
        QCOMPARE(Picture(tray.icon()), Picture(frames[1]));
        QCOMPARE(Picture(window.windowIcon()), Picture(frames[1]));
    }

    void searchStartAndEnd_data()
    {
        QTest::addColumn<QString>("tray");
        QTest::addColumn<QString>("animation");
        QTest::addColumn<bool>("trayShown");
        QTest::addColumn<bool>("animated");
        // An empty QString leaves the setting unset so its default applies. Only the string 1
        // turns a feature on; 2, 0 and yes turn it off.
        QTest::newRow("defaults") << QString() << QString() << true << true;
        QTest::newRow("tray only") << "1" << "2" << true << false;
        QTest::newRow("animation only") << "2" << "1" << false << true;
        QTest::newRow("neither") << "2" << "2" << false << false;
        QTest::newRow("only exactly 1 is on") << "0" << "yes" << false << false;
    }
    void searchStartAndEnd()
    {
        QFETCH(QString, tray);
        QFETCH(QString, animation);
        QFETCH(bool, trayShown);
        QFETCH(bool, animated);
        // A null string writes nothing, so the default is read.
        if (!tray.isNull())
            WriteStringValue(QStringLiteral("MinimizeToTrayOfFind"), tray);
        if (!animation.isNull())
            WriteStringValue(QStringLiteral("AnimationIcon"), animation);
        TdtmMain dataModule;
        QWidget window;
        window.show();
        // The tray icon belongs to the data module; the window is the one the search runs in.
        TSearchTray searchTray(dataModule, &window);
        // The tray icon is hidden until a search starts.
        QVERIFY(!dataModule.tryIcon()->isVisible());

        searchTray.SearchStart();
        // Checked only where the desktop has a system tray.
        if (QSystemTrayIcon::isSystemTrayAvailable())
            QCOMPARE(dataModule.tryIcon()->isVisible(), trayShown);
        QCOMPARE(searchTray.animation() != nullptr, animated);
        searchTray.SetHint(QStringLiteral("42%"), QStringLiteral("Reading"));
        // The two hint parts are joined with a line break in the tooltip.
        QCOMPARE(dataModule.tryIcon()->toolTip(), QStringLiteral("42%\nReading"));

        // Minimised before the end, so the next check shows whether SearchEnd restores the window.
        window.setWindowState(Qt::WindowMinimized);
        searchTray.SearchEnd();
        QVERIFY(!dataModule.tryIcon()->isVisible());
        QVERIFY(!searchTray.animation());
        // The window stays minimised only when neither the tray nor the animation was on.
        QCOMPARE(window.isMinimized(), !trayShown && !animated);
        // An animated search leaves the application icon on the window.
        if (animated)
            QCOMPARE(Picture(window.windowIcon()), Picture(ApplicationIcon()));
    }

    void minimisingHidesToTheTray()
    {
        TdtmMain dataModule;
        QWidget window;
        window.show();
        TSearchTray searchTray(dataModule, &window);
        searchTray.SearchStart();
        window.setWindowState(Qt::WindowMinimized);
        // With a tray, minimising hides the window; without one, the window stays visible.
        if (QSystemTrayIcon::isSystemTrayAvailable()) {
            QTRY_VERIFY(!window.isVisible());
        } else {
            QCoreApplication::processEvents();
            QVERIFY(window.isVisible());
        }
        searchTray.SearchEnd();
        // SearchEnd shows the window again and clears the minimised state.
        QVERIFY(window.isVisible());
        QVERIFY(!window.isMinimized());
    }

    void trayClickShowsTheWindow_data()
    {
        QTest::addColumn<int>("reason");
        QTest::newRow("left") << int(QSystemTrayIcon::Trigger);
        QTest::newRow("double") << int(QSystemTrayIcon::DoubleClick);
        QTest::newRow("middle") << int(QSystemTrayIcon::MiddleClick);
        QTest::newRow("right") << int(QSystemTrayIcon::Context);
    }
    void trayClickShowsTheWindow()
    {
        QFETCH(int, reason);
        TdtmMain dataModule;
        QWidget window;
        TSearchTray searchTray(dataModule, &window);
        // Minimised and maximised at once, so the click must clear minimised and keep maximised.
        window.setWindowState(Qt::WindowMinimized | Qt::WindowMaximized);
        // Emits the tray's activated signal as a click of that kind does.
        Q_EMIT dataModule.tryIcon()->activated(QSystemTrayIcon::ActivationReason(reason));
        QVERIFY(window.isVisible());
        QVERIFY(!window.isMinimized());
        QVERIFY(window.windowState() & Qt::WindowMaximized);
    }

    void barCreepsAndWraps()
    {
        QProgressBar bar;
        bar.setRange(0, 70);
        bar.setValue(60);
        // Range 0 to 70, starting at 60. The bar climbs through 62 and 68 and wraps to 0 at the
        // top of its range.
        TThreadProgressing progressing(&bar, nullptr);
        QTRY_COMPARE(bar.value(), 62);
        QTRY_COMPARE(bar.value(), 68);
        QTRY_COMPARE(bar.value(), 0);
        // After Stop the value holds for 400 ms.
        progressing.Stop();
        const int stopped = bar.value();
        QTest::qWait(400);
        QCOMPARE(bar.value(), stopped);
    }

    void helpHasEveryTopic_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("topic");
        // 21 topics in each of the two help files make 42 rows.
        for (const char* file : {"index.html", "index.ru.html"})
            for (int topic = 1; topic <= 21; ++topic)
                QTest::addRow("%s m%d", file, topic) << QString::fromLatin1(file) << topic;
    }
    void helpHasEveryTopic()
    {
        QFETCH(QString, file);
        QFETCH(int, topic);
        // TWINSIFTER_DATA_DIR is a compile-time macro joined to the literal that follows it.
        QFile help(QStringLiteral(TWINSIFTER_DATA_DIR "/Help/") + file);
        QVERIFY(help.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(help.readAll());
        // An anchor from m1 to m21 may be written with either name= or id=.
        const QRegularExpression anchor(QStringLiteral("(name|id)=\"m%1\"").arg(topic));
        QVERIFY(page.contains(anchor));
    }

    void showHelpOpensTheTopic()
    {
        QVERIFY2(QFile::exists(HelpFile()), qPrintable(HelpFile()));
        QVERIFY(HelpFile().startsWith(QCoreApplication::applicationDirPath()));
        QString title;
        QUrl source;
        // ShowHelp opens a modal dialog. The handler records its title and page and closes it so
        // that ShowHelp returns.
        test::OnNextModal([&](QWidget* dialog) {
            title = dialog->windowTitle();
            if (auto* browser = dialog->findChild<QTextBrowser*>(QStringLiteral("brwMain")))
                source = browser->source();
            dialog->close();
        });
        ShowHelp(nullptr, 7);
        QCOMPARE(title, QStringLiteral("Help"));
        QCOMPARE(source.fragment(), QStringLiteral("m7"));
        // The page is the file HelpFile names, with topic 7 as the fragment m7.
        QCOMPARE(source.toLocalFile(), HelpFile());
    }

    // The help page and the window title follow the language; a language without a
    // help page of its own gets the English one.
    void helpFollowsTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("page");
        QTest::newRow("Russian") << "Русский" << "index.ru.html";
        QTest::newRow("English") << "English" << "index.html";
        QTest::newRow("no help page") << "Deutsch" << "index.html";
    }
    void helpFollowsTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, page);
        // Sets the title and the language the help uses.
        SetHelpLanguage(QStringLiteral("Title of ") + language, language);
        QString title;
        QUrl source;
        test::OnNextModal([&](QWidget* dialog) {
            title = dialog->windowTitle();
            source = dialog->findChild<QTextBrowser*>(QStringLiteral("brwMain"))->source();
            dialog->close();
        });
        ShowHelp(nullptr, 3);
        // Reset before the checks, because a failing QCOMPARE returns from the slot and would
        // otherwise leave the language set for later slots.
        SetHelpLanguage(QStringLiteral("Help"), QString());
        QCOMPARE(title, QStringLiteral("Title of ") + language);
        // Deutsch has no help page of its own, so the English index.html is opened.
        QCOMPARE(QFileInfo(source.toLocalFile()).fileName(), page);
        QCOMPARE(source.fragment(), QStringLiteral("m3"));
    }
};

QTEST_MAIN(ComfortTest)
#include "ComfortTest.moc"
