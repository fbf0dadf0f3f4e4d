// The window as people use it: the preview follows the row just chosen, Enter goes
// on from every page, the window fits a smaller screen, a search with nothing left to
// search says so, the pause before an action counts down and a stop in it is reported,
// and counts take the word form their number asks for.

#include "app/DMMain.h"
#include "app/FoldersPage.h"
#include "app/Main.h"
#include "fixtures/TempTree.h"
#include "gui/GuiTestSupport.h"
#include "results/ReportLog.h"
#include "results/ResultPreview.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>

using namespace ts;
using namespace ts::gui;
using ts::test::Exists;
using ts::test::ReadAll;

namespace {

// Two copies of a picture and two of a text, in one searched folder.
struct TPreviewTree {
    test::TempTree tree;
    TPreviewTree()
    {
        // A 60 by 40 picture filled with one colour is saved first, because icon2.png is made by
        // reading icon1.png back from disk; that gives the two pictures the same bytes. The two
        // text files also have equal contents, so the folder holds two pairs of equal files.
        QImage picture(60, 40, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        picture.save(QString::fromStdString(tree.Path("icon1.png")));
        tree.File("icon2.png", ReadAll(tree.Path("icon1.png")));
        tree.File("GPL-3.txt", "GNU GENERAL PUBLIC LICENSE\n");
        tree.File("GPL copy.txt", "GNU GENERAL PUBLIC LICENSE\n");
    }
};

} // namespace

// Each test function, and each data row of one, gets a freshly opened window from init and loses
// it in cleanup. The window_ pointer, the Control lookup by object name and the Next, Back and
// Page steps used below are not defined in this class.
class WindowUseTest : public QObject, private test::TMainWindowFixture {
    Q_OBJECT

private:
    // The result tree is looked up by object name on every call, so after ReopenWindow it refers
    // to the new window's tree and not the closed one.
    QTreeView* Tree() const { return Control<QTreeView>("trvResult"); }
    // The view's row of the file with that name.
    QModelIndex RowOf(const QString& name) const
    {
        // Only the rows that ResultFileRows yields are searched, and each is matched on its
        // display text. The first row with an equal name wins.
        for (const QModelIndex& row : test::ResultFileRows(*Tree()->model()))
            if (row.data().toString() == name)
                return row;
        // qFatal ends the whole test process, so a missing name stops every later test too.
        // Control never reaches the end of the function.
        qFatal("no row %s", qPrintable(name));
    }
    // The plain text is split on line breaks and the last piece is taken. If the log ends with a
    // line break, that piece, and so the result, is an empty string.
    QString LogLastLine(const char* log) const { return Control<QTextEdit>(log)->toPlainText().split(u'\n').last(); }

private Q_SLOTS:
    void init()
    {
        OpenWindow();
        // With no pause, actions start at once in every test. Only the grace test sets a longer
        // pause after its search.
        window_->SetActionGraceMs(0);
    }
    void cleanup() { CloseWindow(); }

    void previewShowsTheRowJustChosen_data()
    {
        // Each data row runs the test once: one choosing rows by mouse and one by arrow keys.
        QTest::addColumn<bool>("byMouse");
        QTest::newRow("mouse") << true;
        QTest::newRow("keys") << false;
    }
    void previewShowsTheRowJustChosen()
    {
        QFETCH(bool, byMouse);
        TPreviewTree files;
        SearchFolder(QString::fromStdString(files.tree.Root()));
        const auto* preview = Control<TResultPreview>("pnlPreview");
        QTreeView* tree = Tree();
        const auto choose = [&](const QModelIndex& row) {
            if (byMouse) {
                // visualRect is in viewport coordinates, so the click goes to the viewport at the
                // centre of the row.
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(row).center());
                return;
            }
            // Up or Down, row by row, as a user walks the list.
            const Qt::Key key = row.row() > tree->currentIndex().row() ? Qt::Key_Down : Qt::Key_Up;
            while (tree->currentIndex().row() != row.row())
                QTest::keyClick(tree, key);
        };
        tree->setFocus();
        // The choices go text, picture, text, so each check sees the preview change its kind
        // rather than keep what it showed before.
        choose(RowOf(QStringLiteral("GPL-3.txt")));
        QVERIFY(preview->ShowsText());
        choose(RowOf(QStringLiteral("icon1.png")));
        QVERIFY(preview->ShowsPicture());
        choose(RowOf(QStringLiteral("GPL copy.txt")));
        QVERIFY(preview->ShowsText());
    }

    // Enter with the focus on a control of the page goes on as Next does; a focused
    // button takes it itself.
    void enterPressesTheDefaultButton_data()
    {
        QTest::addColumn<QString>("task");
        QTest::addColumn<int>("nexts");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("pageAfter");
        QTest::addColumn<QString>("message");
        // Columns: the task radio button to tick, how many times Next is pressed, the widget given
        // focus, the page expected after Return, and the id of the one message expected, or empty
        // for none. In the Back row, Return goes back from the criteria page to the first page.
        // Rows whose page stays the same expect the step to be refused with that message.
        QTest::newRow("first page") << "rbtFirstFind" << 0 << "rbtFirstFind" << "tbsWhat" << "";
        QTest::newRow("criteria page") << "rbtFirstFind" << 1 << "cbxSearchMethodCrc" << "tbsFolders" << "";
        QTest::newRow("criteria page, Back focused") << "rbtFirstFind" << 1 << "btnBack" << "tbsFirst" << "";
        QTest::newRow("folder page") << "rbtFirstFind" << 2 << "cbxSearchArchive" << "tbsFolders" << "2038";
        QTest::newRow("saved result field") << "rbtFirstOpen" << 1 << "edtResultOpen" << "tbsOpenResult" << "2074";
        QTest::newRow("moved files folder field") << "rbtFirstRecovery" << 1 << "edtFolderRestore"
                                                  << "tbsOpenRestoreFolder" << "20654";
        QTest::newRow("copies task") << "rbtFirstFindOne" << 1 << "lbxOneFoldersInclude" << "tbsFindOneFilesSelect" << "357";
    }
    void enterPressesTheDefaultButton()
    {
        QFETCH(QString, task);
        QFETCH(int, nexts);
        QFETCH(QString, focus);
        QFETCH(QString, pageAfter);
        QFETCH(QString, message);
        test::MessageLog messages;
        Control<QRadioButton>(task.toLatin1().constData())->setChecked(true);
        for (int i = 0; i < nexts; ++i)
            Next();
        // findChild with QWidget* finds the control whatever its class. QVERIFY ends the row at
        // once if no widget has that name.
        auto* control = window_->findChild<QWidget*>(focus);
        QVERIFY(control != nullptr);
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Return);
        QCOMPARE(Page()->objectName(), pageAfter);
        // The list must equal exactly one text, looked up by id through Text, or be empty. Two
        // messages, or one different message, fail the row.
        QCOMPARE(messages.Texts, message.isEmpty() ? QStringList() : QStringList{window_->Text(message.toLatin1().constData())});
    }

    // Each options link of the criteria page is one Tab stop; Space there opens the options.
    void optionLinksAreOneTabStopEach()
    {
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsWhat"));
        auto* box = Control<QWidget>("cbxSearchMethodMp3");
        box->setFocus();
        // From the checkbox, one Tab must land on that method's own options link and not skip past
        // it.
        QTest::keyClick(box, Qt::Key_Tab);
        QWidget* link = window_->focusWidget();
        QCOMPARE(link->objectName(), QStringLiteral("lblSearchMethodMp3Options"));
        QString dialog;
        // The handler records the dialog's name and closes it, so the key click below can return.
        test::OnNextModal([&](QWidget* shown) {
            dialog = shown->objectName();
            shown->close();
        });
        QTest::keyClick(link, Qt::Key_Space);
        // A non-empty name proves that a modal window opened; the unchanged page proves that Space
        // did not also move the wizard on.
        QVERIFY(!dialog.isEmpty());
        QCOMPARE(Page(), window_->PageNamed("tbsWhat"));
        QTest::keyClick(link, Qt::Key_Tab);
        // The next Tab leaves the link for the next method's checkbox, so the link took exactly
        // one stop.
        QCOMPARE(window_->focusWidget()->objectName(), QStringLiteral("cbxSearchMethodProperty"));
    }

    // Every page the user stops at has its help, by the button and by F1.
    void everyPageHasItsHelp_data()
    {
        QTest::addColumn<QString>("page");
        for (const char* page : {"tbsFirst", "tbsWhat", "tbsFolders", "tbsResults", "tbsAction", "tbsOpenMoveFolder",
                                 "tbsLog", "tbsOpenResult", "tbsOpenRestoreFolder", "tbsRestoreFiles", "tbsRestoreLog",
                                 "tbsFindOneFilesSelect", "tbsOneWhat", "tbsMailWhat", "tbsMailResult",
                                 "tbsMailAction", "tbsMailLog"})
            QTest::newRow(page) << QString::fromLatin1(page);
    }
    void everyPageHasItsHelp()
    {
        QFETCH(QString, page);
        // ShowPage jumps straight to the page without going through the steps before it. Each name
        // in the list must exist, since a null pointer is passed on otherwise.
        window_->ShowPage(window_->findChild<QWidget*>(page));
        // A topic of zero counts as no help for the page.
        QVERIFY(window_->HelpTopic() != 0);
        QVERIFY(Control<QPushButton>("btnHelp")->isVisible());
        QString shown;
        test::OnNextModal([&](QWidget* dialog) {
            shown = dialog->objectName();
            dialog->close();
        });
        window_->activateWindow(); // F1 is a shortcut of the active window
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        QTest::keyClick(window_.get(), Qt::Key_F1);
        QCOMPARE(shown, QStringLiteral("frmHelpForm"));
    }

    void settingsHaveTheirHelp()
    {
        QString shown;
        // Clicking the options dialog's help button opens a second modal window, and click() does
        // not return while it is open. The zero-time timer is queued before the click and fires
        // inside the help's loop. It uses the options dialog as context, so it is dropped if that
        // dialog is destroyed first.
        test::OnNextModal([&](QWidget* options) {
            // Runs inside the help's own loop, once the help is up.
            QTimer::singleShot(0, options, [&] {
                QWidget* help = QApplication::activeModalWidget();
                shown = help->objectName();
                help->close();
            });
            test::Child<QPushButton>(*options, "btnHelp")->click();
            // The options dialog is closed only after the help has been closed and click() has
            // returned.
            options->close();
        });
        Control<QPushButton>("btnOptions")->click();
        QCOMPARE(shown, QStringLiteral("frmHelpForm"));
    }

    // The methods, the archive option and the folders of a search are there at the next start.
    void searchChoicesAreKeptForTheNextStart()
    {
        test::MessageLog messages;
        test::TempTree tree;
        tree.File("a.txt", "same");
        tree.File("b.txt", "same");
        // This folder is ticked and then deleted before the reopen, so the stored choices name a
        // path that no longer exists.
        const std::string gone = tree.Folder("gone");
        Next();
        // Each string is a control name and a value; 1 ticks the box and 0 clears it.
        test::SetControls(*window_, {"cbxSearchMethodCrc=1", "cbxSearchMethodImage=0", "cbxSearchMethodMp3=0",
                                     "cbxSearchMethodProperty=1", "cbxSearchMethodZero=0"});
        Next();
        auto* folders = window_->findChild<TFoldersPage*>();
        // section with 0 and -2 drops the last path segment. For example, "/tmp/x/a.txt" becomes
        // "/tmp/x", the tree's root.
        folders->TickFolder(QString::fromStdString(tree.Path("a.txt")).section(u'/', 0, -2));
        folders->TickFolder(QString::fromStdString(gone));
        // The handler is set before the archive box is ticked, because ticking it shows a notice
        // that would otherwise block the test.
        test::OnNextModal([](QWidget* notice) { notice->close(); }); // about archives
        test::SetControls(*window_, {"cbxSearchArchive=1"});
        Next();
        // Reaching the results page shows that the search ran with these choices.
        QCOMPARE(Page(), window_->PageNamed("tbsResults"));
        QDir(QString::fromStdString(gone)).removeRecursively();

        ReopenWindow(QString());
        // Each pair holds a box name and whether it should be ticked. The name is passed as the
        // failure message, so a failure says which box differs.
        for (const auto& [box, ticked] : {std::pair{"cbxSearchMethodCrc", true}, std::pair{"cbxSearchMethodImage", false},
                                          std::pair{"cbxSearchMethodMp3", false}, std::pair{"cbxSearchMethodProperty", true},
                                          std::pair{"cbxSearchMethodZero", false}, std::pair{"cbxSearchArchive", true}})
            QVERIFY2(Control<QCheckBox>(box)->isChecked() == ticked, box);
        // The folder that went is not ticked again.
        QCOMPARE(window_->findChild<TFoldersPage*>()->TickedPaths(), std::vector<std::string>{tree.Root()});
    }

    void restoredPlaceFitsASmallerScreen()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // A size and place saved on a larger screen.
        window_->setGeometry(area.left() + area.width() / 2, area.top() + area.height() / 2, area.width() + 400,
                             area.height() + 300);
        // Events are handled before the reopen and again after it, so the new geometry has been
        // applied both when the old window closes and when the new one is measured.
        QCoreApplication::processEvents();
        ReopenWindow(QString());
        QCoreApplication::processEvents();
        // frameGeometry includes the title bar and border, so the whole window, frame included,
        // must lie inside the area. The message shows the position and size found.
        QVERIFY2(area.contains(window_->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                         .arg(window_->frameGeometry().x())
                                                                         .arg(window_->frameGeometry().y())
                                                                         .arg(window_->width())
                                                                         .arg(window_->height())));
        for (const char* name : {"btnBack", "btnNext", "btnExit"}) {
            const QPushButton* button = Control<QPushButton>(name);
            // Each button's rectangle is mapped to screen coordinates, so the check fails if the
            // window fits but a button falls off the screen.
            QVERIFY2(area.contains(QRect(button->mapToGlobal(QPoint()), button->size())), name);
        }
    }

    // "Do not search these folders" with only system folders chosen leaves nothing.
    void nothingLeftToSearch_data()
    {
        QTest::addColumn<bool>("withOwnFolder");
        QTest::newRow("system folder alone") << false;
        QTest::newRow("and a folder of one's own") << true;
    }
    void nothingLeftToSearch()
    {
        QFETCH(bool, withOwnFolder);
        test::MessageLog messages;
        test::TempTree tree;
        tree.File("a.txt", "same");
        tree.File("b.txt", "same");
        // The search starts from a system folder with the CRC method alone.
        GoToFolders(QStringLiteral("/etc"), {"cbxSearchMethodCrc"});
        if (withOwnFolder)
            window_->findChild<TFoldersPage*>()->AddTunedFolder(QString::fromStdString(tree.Root()));
        // Whatever dialog opens next is answered with its Return button.
        test::OnNextModal([](QWidget* dialog) { test::Child<QPushButton>(*dialog, "btnReturn")->click(); });
        Next();
        // With a folder of one's own the search goes ahead silently. With the system folder alone
        // the folders page stays and exactly one message is shown.
        if (withOwnFolder) {
            QCOMPARE(Page(), window_->PageNamed("tbsResults"));
            QVERIFY(messages.Texts.isEmpty());
        } else {
            QCOMPARE(Page(), window_->PageNamed("tbsFolders"));
            QCOMPARE(messages.Texts, QStringList{window_->Text("20650")});
        }
    }

    // The pause before the action shows its seconds, in the language's word form; a stop
    // during it leaves every file and says so in the report.
    void graceCountsDownAndAStopInItIsReported_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("forms"); // the words after 1 to 5 seconds
        QTest::newRow("English") << "English" << QStringList{"second", "seconds", "seconds", "seconds", "seconds"};
        QTest::newRow("Russian") << QString::fromUtf8("Русский")
                                 << QStringList{QString::fromUtf8("секунду"), QString::fromUtf8("секунды"),
                                                QString::fromUtf8("секунды"), QString::fromUtf8("секунды"),
                                                QString::fromUtf8("секунд")};
    }
    void graceCountsDownAndAStopInItIsReported()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, forms);
        ReopenWindow(language);
        test::MessageLog messages;
        TPreviewTree files;
        SearchFolder(QString::fromStdString(files.tree.Root()));
        // Only the text copy is ticked. setData returns false if the model refuses the check
        // state, which fails the test.
        QVERIFY(Tree()->model()->setData(RowOf(QStringLiteral("GPL copy.txt")), Qt::Checked, Qt::CheckStateRole));
        // Five seconds of pause means the countdown can read any whole number from 1 to 5,
        // depending on when the label is read.
        window_->SetActionGraceMs(5000);
        Next();
        Control<QRadioButton>("rbtActionDelete")->setChecked(true);
        messages.AnswerNext(true); // the question of the stop
        QString countdown;
        // The zero-time timer is queued before Next and fires once events are handled after Next
        // has started. At that moment the label text is read, and Back stops the pause.
        QTimer::singleShot(0, this, [&] {
            countdown = Control<QLabel>("lblDeletingGrace")->text();
            Back(); // Stop
        });
        Next();
        // The pattern takes one digit, a space, and the word up to the next space or full stop.
        // For example, "5 seconds." gives "5" and "seconds".
        const QRegularExpressionMatch number = QRegularExpression(QStringLiteral("(\\d) ([^ .]+)")).match(countdown);
        QVERIFY2(number.hasMatch(), qPrintable(countdown));
        const int seconds = number.captured(1).toInt();
        QVERIFY2(seconds >= 1 && seconds <= 5, qPrintable(countdown));
        // The number selects the expected form: 3 seconds compares against forms[2].
        QCOMPARE(number.captured(2), forms[seconds - 1]);
        // Beyond the word, the whole label must equal the counted text for that number.
        QCOMPARE(countdown, window_->CountedText("20651", seconds));
        QCOMPARE(Page(), window_->PageNamed("tbsLog"));
        // The label is cleared once the pause has been stopped.
        QVERIFY(Control<QLabel>("lblDeletingGrace")->text().isEmpty());
        QCOMPARE(LogLastLine("memLog"), window_->Text("20652"));
        // The ticked copy still exists, so no file was deleted.
        QVERIFY(Exists(files.tree.Path("GPL copy.txt")));
    }

    // The whole-group question counts its groups with the word form of the number.
    void countsTakeTheirWordForm_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("start");
        QTest::newRow("English") << "English" << "No copy would remain of the files of 1 group, for example:";
        QTest::newRow("Russian") << QString::fromUtf8("Русский")
                                 << QString::fromUtf8("Не останется ни одной копии файлов из 1 группы, например:");
    }
    void countsTakeTheirWordForm()
    {
        QFETCH(QString, language);
        QFETCH(QString, start);
        ReopenWindow(language);
        test::MessageLog messages;
        test::TempTree tree;
        tree.File("a.txt", "same");
        tree.File("b.txt", "same");
        SearchFolder(QString::fromStdString(tree.Root()));
        // Selecting every file leaves no copy in the group, which brings up the whole-group
        // question.
        Control<QAction>("btnSelectAll")->trigger();
        Next();
        Control<QRadioButton>("rbtActionDelete")->setChecked(true);
        Next(); // answered No: the files stay
        // Exactly one message must have been shown, the whole-group question, and it must start
        // with the expected words.
        QCOMPARE(messages.Texts.size(), 1);
        QVERIFY2(messages.Texts.first().startsWith(start), qPrintable(messages.Texts.first()));
    }

    // Other counts shown in a sentence: the names a file keeps in the report, the files
    // taken from the fingerprint store on the progress page.
    void moreCountsTakeTheirWordForm_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        // Columns: the language, the control whose text is checked, the count, and the words that
        // must appear. The Russian row uses 21, whose form differs from that of 2 to 4 and 5.
        QTest::newRow("one other name") << "English" << "memLog" << 1 << "its other 1 name remains, so";
        QTest::newRow("two other names") << "English" << "memLog" << 2 << "its other 2 names remain, so";
        QTest::newRow("one file from the store") << "English" << "lblFindingTime" << 1 << "store: 1 file";
        QTest::newRow("files from the store") << "English" << "lblFindingTime" << 3 << "store: 3 files";
        QTest::newRow("Russian, files from the store")
            << QString::fromUtf8("Русский") << "lblFindingTime" << 21 << QString::fromUtf8("отпечатков: 21");
    }
    void moreCountsTakeTheirWordForm()
    {
        QFETCH(QString, language);
        QFETCH(QString, control);
        QFETCH(int, count);
        QFETCH(QString, expected);
        ReopenWindow(language);
        QString shown;
        if (control == QStringLiteral("memLog")) {
            // The report line is filled in by hand and formatted by LineText, so no real action is
            // run.
            TActionLine line;
            line.Path = "/a/copy.txt";
            line.Ok = true;
            line.OtherNames = count;
            shown = Control<TReportLog>("memLog")->LineText(line);
        } else {
            // Of the arguments, only the last one changes from row to row.
            window_->ShowProgressDetails(1000, -1, QString(), count);
            shown = Control<QLabel>("lblFindingTime")->text();
        }
        // The text must contain the expected words and not the same words followed by "s". For
        // example, "store: 1 file" passes but "store: 1 files" fails.
        QVERIFY2(shown.contains(expected) && !shown.contains(expected + QStringLiteral("s")), qPrintable(shown));
    }
};

// QTEST_MAIN creates the application and runs every private slot as a test. The moc include is
// needed because a Q_OBJECT class is declared in this source file.
QTEST_MAIN(WindowUseTest)
#include "WindowUseTest.moc"
