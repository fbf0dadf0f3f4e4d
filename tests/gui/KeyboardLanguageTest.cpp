// The window by keyboard and in each language: F1 and the Alt keys, the list keys
// that must keep working, Qt's own texts in the chosen language, headings that
// name the Next button as it reads, the title, and what is kept between runs.

#include "app/DMMain.h"
#include "app/GuiProgress.h"
#include "app/Main.h"
#include "fixtures/TempTree.h"
#include "gui/GuiTestSupport.h"
#include "widgets/Mnemonics.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTreeView>

#include <memory>

using namespace ts;
using namespace ts::gui;

namespace {

// The Alt key of a text, lower case; a null character when it has none.
QChar MnemonicOf(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] != u'&')
            return text[i + 1].toLower();
        ++i;
    }
    return {};
}

} // namespace

class KeyboardLanguageTest : public QObject, private test::TMainWindowFixture {
    Q_OBJECT

private:
    // Keys go to the active window only.
    void Activate()
    {
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }
    QList<QWidget*> Pages() const
    {
        auto* pages = Control<QStackedWidget>("pgcMain");
        QList<QWidget*> list;
        for (int i = 0; i < pages->count(); ++i)
            list << pages->widget(i);
        return list;
    }

private Q_SLOTS:
    void init()
    {
        OpenWindow(QStringLiteral("English"));
        Activate();
    }
    void cleanup() { CloseWindow(); }

    void f1OpensTheTopicOfThePage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("topic");
        QTest::newRow("first") << "tbsFirst" << 1;
        QTest::newRow("methods") << "tbsWhat" << 2;
        QTest::newRow("folders") << "tbsFolders" << 5;
        QTest::newRow("saved result") << "tbsOpenResult" << 10;
        QTest::newRow("moved files folder") << "tbsOpenRestoreFolder" << 11;
        QTest::newRow("chosen files") << "tbsFindOneFilesSelect" << 13;
    }
    void f1OpensTheTopicOfThePage()
    {
        QFETCH(QString, page);
        QFETCH(int, topic);
        window_->ShowPage(window_->findChild<QWidget*>(page));
        QString fragment;
        test::OnNextModal([&](QWidget* dialog) {
            fragment = dialog->findChild<QTextBrowser*>(QStringLiteral("brwMain"))->source().fragment();
            dialog->close();
        });
        QTest::keyClick(window_.get(), Qt::Key_F1);
        QCOMPARE(fragment, QStringLiteral("m%1").arg(topic));
    }

    // Every button and buddied label of a page has an Alt key, no two alike, in both
    // languages.
    void everyPageHasItsOwnAltKeys_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "English";
        QTest::newRow("Russian") << "Русский";
    }
    void everyPageHasItsOwnAltKeys()
    {
        QFETCH(QString, language);
        ReopenWindow(language);
        Activate();
        for (QWidget* page : Pages()) {
            window_->ShowPage(page);
            QList<QWidget*> controls = window_->findChild<QWidget*>(QStringLiteral("pnlBottom"))->findChildren<QWidget*>();
            controls += page->findChildren<QWidget*>();
            QMap<QChar, QString> keys;
            for (QWidget* control : controls) {
                QString text;
                if (auto* button = qobject_cast<QAbstractButton*>(control))
                    text = button->text();
                else if (auto* label = qobject_cast<QLabel*>(control); label && label->buddy())
                    text = label->text();
                if (text.isEmpty() || !control->isVisibleTo(window_.get()))
                    continue;
                const QChar key = MnemonicOf(text);
                const QString where = page->objectName() + QLatin1Char('/') + control->objectName();
                QVERIFY2(!key.isNull(), qPrintable(where + QStringLiteral(" has no Alt key: ") + text));
                QVERIFY2(!keys.contains(key), qPrintable(where + QStringLiteral(" shares its key with ") + keys[key]));
                keys.insert(key, where);
            }
        }
    }

    // The Alt keys act: Next by its key, a method box by its key.
    void altKeysAct()
    {
        const QChar next = MnemonicOf(Control<QPushButton>("btnNext")->text());
        // A key clicks its button as the mouse does, a moment later.
        QTest::keyClick(window_.get(), next.toLatin1(), Qt::AltModifier);
        QTRY_COMPARE(window_->CurrentPage(), window_->PageNamed("tbsWhat"));
        auto* property = Control<QCheckBox>("cbxSearchMethodProperty");
        QVERIFY(!property->isChecked());
        QTest::keyClick(window_.get(), MnemonicOf(property->text()).toLatin1(), Qt::AltModifier);
        QTRY_VERIFY(property->isChecked());
    }

    // Space still marks the current row of the result list, with the page's Alt keys in place.
    void spaceMarksTheResultRow()
    {
        test::TempTree tree;
        tree.File("a/report.txt", "the same words");
        tree.File("b/report.txt", "the same words");
        SearchFolder(QString::fromStdString(tree.Root()));
        auto* list = Control<QTreeView>("trvResult");
        list->setFocus();
        list->setCurrentIndex(list->model()->index(1, 0));
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(list->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(list->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    }

    // Qt's own texts (the Yes and No of every question, the file dialogs) follow the
    // language, also after a switch.
    void qtTextsFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("yes");
        QTest::addColumn<QString>("mail");
        QTest::newRow("English") << "English" << "&Yes" << "Find duplicate mails";
        QTest::newRow("Russian") << "Русский" << "&Да" << "Искать дубликаты писем";
    }
    void qtTextsFollowTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, yes);
        QFETCH(QString, mail);
        ReopenWindow(language);
        Activate();
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), yes);
        QCOMPARE(WithoutMnemonic(Control<QRadioButton>("rbtFirstMail")->text()), mail);
        window_->LangList().CurrentLanguage = QStringLiteral("English");
        window_->ApplyLanguage();
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
    }

    // A heading that quotes a button quotes the Next button as it reads.
    void headingsQuoteTheNextButton_data() { qtTextsFollowTheLanguage_data(); }
    void headingsQuoteTheNextButton()
    {
        QFETCH(QString, language);
        ReopenWindow(language);
        Activate();
        const QString next = WithoutMnemonic(Control<QPushButton>("btnNext")->text());
        const QRegularExpression quoted(QStringLiteral("'([^']*)'"));
        int quotes = 0;
        for (QWidget* page : Pages())
            for (QLabel* heading : page->findChild<QWidget*>(QStringLiteral("pnlTop"))->findChildren<QLabel*>())
                for (const QRegularExpressionMatch& match : quoted.globalMatch(heading->text())) {
                    ++quotes;
                    QCOMPARE(match.captured(1), next);
                }
        QVERIFY(quotes > 5);
    }

    // The desktop adds the display name to a title that does not end with it.
    void titleNamesTheProgramOnce()
    {
        const QString title = window_->windowTitle();
        QVERIFY(title.endsWith(QGuiApplication::applicationDisplayName()));
        QCOMPARE(title.count(QStringLiteral("Twin Sifter")), 1);
    }

    // The search options of the methods page are there again at the next start.
    void searchOptionsAreKept()
    {
        test::OnNextModal([](QWidget* dialog) {
            test::Child<QCheckBox>(*dialog, "cbxDuplicateFolder")->setChecked(true);
            test::Child<QPushButton>(*dialog, "btnOK")->click();
        });
        window_->ShowSearchOptions(-1);
        ReopenWindow(QStringLiteral("English"));
        Activate();
        bool kept = false;
        test::OnNextModal([&](QWidget* dialog) {
            kept = test::Child<QCheckBox>(*dialog, "cbxDuplicateFolder")->isChecked();
            test::Child<QPushButton>(*dialog, "btnCancel")->click();
        });
        window_->ShowSearchOptions(-1);
        QVERIFY(kept);
    }

    // The search page: the time so far, an estimate where the step has a known total,
    // and the file being read.
    void progressShowsTimeAndFile_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("estimate");
        QTest::newRow("reading") << 2043 << true;
        QTest::newRow("collecting") << 2042 << false;
    }
    void progressShowsTimeAndFile()
    {
        QFETCH(int, step);
        QFETCH(bool, estimate);
        window_->ShowPage(window_->PageNamed("tbsFinding"));
        TGuiProgress progress(*window_, *Control<QProgressBar>("pbrFind"));
        progress.SetStep(step);
        progress.Bar = TProgressBar{0, 100, 25};
        progress.Current = "/home/ann/music/song.mp3";
        progress.Tick("");
        const QString time = Control<QLabel>("lblFindingTime")->text();
        QVERIFY2(time.startsWith(FormatText(window_->Text("20245"), {QString()})), qPrintable(time));
        const QString remaining = FormatText(window_->Text("20246"), {QString()});
        QCOMPARE(time.contains(remaining), estimate);
        QCOMPARE(Control<QLabel>("lblFindingFile")->toolTip(), QStringLiteral("/home/ann/music/song.mp3"));
        test::SaveShot(*window_, QStringLiteral("finding-step-%1").arg(step));
        window_->ResetProgress();
        QCOMPARE(Control<QLabel>("lblFindingFile")->toolTip(), QString());
    }
};

QTEST_MAIN(KeyboardLanguageTest)
#include "KeyboardLanguageTest.moc"
