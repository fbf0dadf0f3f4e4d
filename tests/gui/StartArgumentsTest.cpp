// The window's command line: --version, --help, and a result file given as argument,
// which opens as the open-result task opens it.

#include "app/DMMain.h"
#include "app/Main.h"
#include "app/StartArguments.h"
#include "engine/GroupRows.h"
#include "engine/Progress.h"
#include "engine/SearchSequence.h"
#include "fixtures/TempTree.h"
#include "gui/GuiTestSupport.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <memory>

using namespace ts;
using namespace ts::gui;

// The window fixture supplies window_ and opens and closes it; init opens a window for every test,
// including the parser test, which does not use it.
class StartArgumentsTest : public QObject, private test::TMainWindowFixture {
    Q_OBJECT
private:
private Q_SLOTS:
    // Each row gives the arguments after the program name and what the parser should report. A
    // relative file is expected to resolve against the current directory.
    void parsesTheArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("version");
        QTest::addColumn<bool>("help");
        QTest::addColumn<QString>("resultFile");
        QTest::addColumn<bool>("error");
        const QString here = QDir::currentPath();
        QTest::newRow("nothing") << QStringList{} << false << false << QString() << false;
        QTest::newRow("version") << QStringList{"--version"} << true << false << QString() << false;
        QTest::newRow("help") << QStringList{"--help"} << false << true << QString() << false;
        QTest::newRow("short help") << QStringList{"-h"} << false << true << QString() << false;
        QTest::newRow("absolute file") << QStringList{"/srv/a.qbr"} << false << false << "/srv/a.qbr" << false;
        QTest::newRow("relative file") << QStringList{"saved/a.qbr"} << false << false << here + "/saved/a.qbr"
                                       << false;
        // "--" ends the options, so "-odd.qbr" is taken as a file name rather than as an option.
        QTest::newRow("file after --") << QStringList{"--", "-odd.qbr"} << false << false << here + "/-odd.qbr"
                                       << false;
        // An unknown option sets an error and nothing else.
        QTest::newRow("unknown option") << QStringList{"--fast"} << false << false << QString() << true;
        // With two files the first is still kept as the result file, and an error is set as well.
        QTest::newRow("two files") << QStringList{"a.qbr", "b.qbr"} << false << false << here + "/a.qbr" << true;
    }
    void parsesTheArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, version);
        QFETCH(bool, help);
        QFETCH(QString, resultFile);
        QFETCH(bool, error);
        // A program name goes first, as in argv, so the parser reads the arguments from the second
        // entry on.
        const TStartArguments start = ParseStartArguments(QStringList{"twinsifter"} + arguments);
        QCOMPARE(start.Version, version);
        QCOMPARE(start.Help, help);
        QCOMPARE(start.ResultFile, resultFile);
        // The error is a text; a non-empty text means the arguments were rejected.
        QCOMPARE(!start.Error.isEmpty(), error);
    }

    void init() { OpenWindow(); }
    void cleanup() { CloseWindow(); }

    void resultFileGivenAsArgumentOpensToItsGroups()
    {
        test::MessageLog messages;
        test::TempTree tree;
        tree.File("a/report.txt", "the same words");
        tree.File("b/report copy.txt", "the same words");
        QTemporaryDir folder;
        const QString saved = folder.filePath(QStringLiteral("result.qbr"));
        {
            TSearchFilter filter;
            TSearchOptions options;
            TUseFileList list(filter, options);
            TMethodSet methods;
            methods.Include(smContent);
            list.SetRequest(methods, {tree.Root()}, false, "", {});
            TGroupRows rows;
            RunFileSearch(list, nullptr, rows, TNullProgress::Instance());
            list.SaveToFile(saved.toStdString());
        }
        // The path goes through the parser before it is handed to the window, as a path given at
        // start does.
        window_->OpenResult(ParseStartArguments({QStringLiteral("twinsifter"), saved}).ResultFile);
        QVERIFY(messages.Texts.isEmpty());
        QCOMPARE(window_->CurrentPage(), window_->PageNamed("tbsResults"));
        // Both equal files appear as rows of the opened result.
        QCOMPARE(test::ResultFileRows(*test::Child<QTreeView>(*window_, "trvResult")->model()).size(), 2);
        test::SaveShot(*window_, QStringLiteral("result-file-argument"));
        // Back leads to the open-result page with the file filled in, as if chosen there.
        messages.AnswerNext(true);
        test::Child<QPushButton>(*window_, "btnBack")->click();
        QCOMPARE(window_->CurrentPage(), window_->PageNamed("tbsOpenResult"));
        QCOMPARE(test::Child<QLineEdit>(*window_, "edtResultOpen")->text(), saved);
    }

    void missingResultFileStaysOnTheOpenPage()
    {
        test::MessageLog messages;
        QTemporaryDir folder;
        // The file named does not exist inside the fresh temporary folder.
        window_->OpenResult(folder.filePath(QStringLiteral("missing.qbr")));
        QCOMPARE(window_->CurrentPage(), window_->PageNamed("tbsOpenResult"));
        // Exactly one message is shown, the window's text for that id, and the window stays on the
        // open-result page.
        QCOMPARE(messages.Texts, QStringList{window_->Text("2074")});
    }
};

QTEST_MAIN(StartArgumentsTest)
#include "StartArgumentsTest.moc"
