// The window refuses what would silently do nothing or lose work, and says why:
// a search without a method, a listed folder that vanished, closing with marked
// files; the target page names the action it serves.

#include "app/DMMain.h"
#include "app/Main.h"
#include "fixtures/TempTree.h"
#include "gui/GuiTestSupport.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>

#include <memory>

using namespace ts;
using namespace ts::gui;

// Each test drives a real main window through the fixture's OpenWindow, Control, Next, Page and
// window_ members.
class RefusalTest : public QObject, private test::TMainWindowFixture {
    Q_OBJECT

private:
    // The model behind the results tree, used to mark files as a user tick would.
    QAbstractItemModel* Results() const { return Control<QTreeView>("trvResult")->model(); }

private Q_SLOTS:
    // Every test function and data row gets a fresh window, so the page and the ticks from the
    // last case do not carry over.
    void init() { OpenWindow(); }
    void cleanup() { CloseWindow(); }

    // Next on a methods page with no method ticked stays there and says so.
    void searchNeedsAMethod_data()
    {
        // Each row names the task's radio button and every method box on that task's methods page.
        QTest::addColumn<QString>("task");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("duplicate files")
            << "rbtFirstFind"
            << QStringList{"cbxSearchMethodCrc", "cbxSearchMethodImage", "cbxSearchMethodMp3",
                           "cbxSearchMethodProperty", "cbxSearchMethodZero"};
        QTest::newRow("copies of chosen files")
            << "rbtFirstFindOne"
            << QStringList{"cbxOneSearchMethodCrc", "cbxOneSearchMethodImage", "cbxOneSearchMethodMp3",
                           "cbxOneSearchMethodProperty"};
    }
    void searchNeedsAMethod()
    {
        QFETCH(QString, task);
        QFETCH(QStringList, boxes);
        // Control takes a const char*, hence the Latin-1 conversion of the row's QString.
        Control<QRadioButton>(task.toLatin1().constData())->setChecked(true);
        Next();
        // The tree lives to the end of the function, so the chosen file still exists when the
        // search is refused or allowed.
        test::TempTree tree;
        // The chosen-files task first asks for files. One real file is listed so Next gets past
        // that page to the methods.
        if (Page() == window_->PageNamed("tbsFindOneFilesSelect")) {
            window_->findChild<QListWidget*>(QStringLiteral("lbxOneFoldersInclude"))
                ->addItem(QString::fromStdString(tree.File("chosen.txt", "words")));
            Next();
        }
        QWidget* methodsPage = Page();
        // Every method box is unticked, leaving the search with nothing to do.
        for (const QString& box : boxes)
            Control<QCheckBox>(box.toLatin1().constData())->setChecked(false);
        // The log records only messages shown after it is created.
        test::MessageLog messages;
        Next();
        QCOMPARE(Page(), methodsPage);
        // Next is refused on the same page with exactly one message, the window's text for that
        // key.
        QCOMPARE(messages.Texts, QStringList{window_->Text("20240")});
        // One method is enough.
        Control<QCheckBox>(boxes.last().toLatin1().constData())->setChecked(true);
        // With the last box ticked again, Next goes on to the folders page and shows no second
        // message.
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsFolders"));
        QCOMPARE(messages.Texts.size(), 1);
    }

    // A listed folder removed after it was chosen: named, and no search starts.
    void vanishedFolderStopsTheSearch()
    {
        // The folder exists when it is listed with the CRC method and is deleted only afterwards,
        // so the check must happen when the search starts.
        test::TempTree tree;
        const std::string gone = tree.Folder("gone");
        GoToFolders(QString::fromStdString(gone), {"cbxSearchMethodCrc"});
        QVERIFY(QDir(QString::fromStdString(gone)).removeRecursively());
        test::MessageLog messages;
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsFolders"));
        QCOMPARE(messages.Texts.size(), 1);
        // The single message contains the vanished folder's path with a trailing slash.
        QVERIFY(messages.Texts.first().contains(QString::fromStdString(gone + "/")));
    }

    // Closing on the pages that hold a result asks first when files are marked.
    void closingWithMarkedFilesAsks_data()
    {
        // mark decides whether a file is ticked, answer is the reply to the question, closed is
        // what close() must return, and questions is how many messages appear.
        QTest::addColumn<bool>("mark");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("questions");
        QTest::newRow("nothing marked") << false << false << true << 0;
        QTest::newRow("marked, stay") << true << false << false << 1;
        QTest::newRow("marked, close") << true << true << true << 1;
    }
    void closingWithMarkedFilesAsks()
    {
        QFETCH(bool, mark);
        QFETCH(bool, answer);
        QFETCH(bool, closed);
        QFETCH(int, questions);
        test::TempTree tree;
        tree.File("a/report.txt", "the same words");
        tree.File("b/report.txt", "the same words");
        // Two files with the same content, so the search ends on the results page with one group.
        SearchFolder(QString::fromStdString(tree.Root()));
        if (mark)
            QVERIFY(Results()->setData(test::ResultFileRows(*Results()).at(0), Qt::Checked, Qt::CheckStateRole));
        test::MessageLog messages;
        // The queued answer is the reply to the next question the window asks.
        messages.AnswerNext(answer);
        // close() returns false when the user chooses to stay.
        QCOMPARE(window_->close(), closed);
        QCOMPARE(messages.Texts.size(), questions);
        if (questions > 0) {
            // The one message is a confirmation with the window's text for that key.
            QCOMPARE(messages.Kinds.first(), TMessageKind::Confirm);
            QCOMPARE(messages.Texts.first(), window_->Text("2097"));
        }
    }

    // The target page's heading names the action: moving or copying.
    void targetPageNamesTheAction_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("heading");
        // Each row pairs the action's radio button with the text key its heading must show.
        QTest::newRow("move") << "rbtActionMove" << "20114";
        QTest::newRow("copy") << "rbtActionCopy" << "20243";
    }
    void targetPageNamesTheAction()
    {
        QFETCH(QString, action);
        QFETCH(QString, heading);
        test::TempTree tree;
        tree.File("a/report.txt", "the same words");
        tree.File("b/report.txt", "the same words");
        SearchFolder(QString::fromStdString(tree.Root()));
        // A file is marked so that Next leads on from the results to the action page.
        QVERIFY(Results()->setData(test::ResultFileRows(*Results()).at(0), Qt::Checked, Qt::CheckStateRole));
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsAction"));
        Control<QRadioButton>(action.toLatin1().constData())->setChecked(true);
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsOpenMoveFolder"));
        QCOMPARE(Control<QLabel>("lblOpenMoveFolderTop")->text(), window_->Text(heading.toLatin1().constData()));
        // A language switch keeps the heading of the action.
        window_->ApplyLanguage();
        // Retranslating the window must pick the heading for the chosen action again, not reset it
        // to one fixed text.
        QCOMPARE(Control<QLabel>("lblOpenMoveFolderTop")->text(), window_->Text(heading.toLatin1().constData()));
    }
};

QTEST_MAIN(RefusalTest)
#include "RefusalTest.moc"
