// The copies-of-chosen-files task driven as a user would: files and folders added
// through the Add menu, entries deleted, and a search that shows the copies of a
// chosen file lying outside the searched folders.

#include "app/DMMain.h"
#include "app/FoldersPage.h"
#include "app/Main.h"
#include "app/StepStorage.h"
#include "fixtures/TempTree.h"
#include "gui/GuiTestSupport.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>

#include <memory>

using namespace ts;
using namespace ts::gui;

class CopiesTaskTest : public QObject, private test::TMainWindowFixture {
    Q_OBJECT

private:
    // The list of chosen files on the chosen-files page, looked up by object name on every call so
    // that it always reads the current window.
    QListWidget* ChosenList() const { return Control<QListWidget>("lbxOneFoldersInclude"); }

    // Reads the rows top to bottom as plain texts, so that the whole contents and their order can
    // be checked in one QCOMPARE; an empty list gives an empty QStringList.
    QStringList ChosenEntries() const
    {
        QStringList entries;
        for (int row = 0; row < ChosenList()->count(); ++row)
            entries << ChosenList()->item(row)->text();
        return entries;
    }

    // Picks the chosen-files task on the first page and steps forward; the QCOMPARE ends the test
    // here if Next lands on any other page.
    void GoToChosenFiles()
    {
        Control<QRadioButton>("rbtFirstFindOne")->setChecked(true);
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsFindOneFilesSelect"));
    }

    // "Файл...": the open dialog answered with the files.
    void AddFilesThroughTheMenu(const QStringList& files)
    {
        // The answer has to be armed before the trigger below, because the action opens the dialog
        // modally and trigger does not return until the dialog closes.
        test::OnNextModal([files](QWidget* dialog) {
            auto* open = qobject_cast<QFileDialog*>(dialog);
            QVERIFY(open != nullptr);
            // The dialog must be in the mode that accepts several existing files, or the quoted
            // list below would not be read as more than one name.
            QCOMPARE(open->fileMode(), QFileDialog::ExistingFiles);
            // Each name is wrapped in quotes and followed by a space, so {"/t/a", "/t/b"} becomes
            // "\"/t/a\" \"/t/b\" ", the form the Qt file dialog's name field splits into separate
            // files.
            QString names;
            for (const QString& file : files)
                names += QLatin1Char('"') + file + QStringLiteral("\" ");
            open->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(names);
            static_cast<QDialog*>(open)->accept();
        });
        Control<QAction>("mniOneFileAdd")->trigger();
    }

    // "Папку...": the folder chooser answered with the folder; the worker runs after it.
    void AddFolderThroughTheMenu(const QString& folder)
    {
        // Armed before the trigger, as for files; this chooser is the program's own dialog, filled
        // through its controls' object names.
        test::OnNextModal([folder](QWidget* dialog) {
            test::Child<QLineEdit>(*dialog, "edtFolder")->setText(folder);
            test::Child<QPushButton>(*dialog, "btnOk")->click();
        });
        Control<QAction>("mniOneFolderAdd")->trigger();
    }

private Q_SLOTS:
    // Every slot gets a freshly opened main window, so chosen files and pages never carry over
    // from one test to the next.
    void init() { OpenWindow(); }
    void cleanup() { CloseWindow(); }

    void findsTheCopiesOfAFileOutsideTheSearchedFolder()
    {
        test::MessageLog messages;
        test::TempTree tree;
        // Only the chosen file lies outside "searched"; its two copies have the same content, one
        // of them a level deeper, and two other files share a different content.
        const QString chosen = QString::fromStdString(tree.File("mine/letter.txt", "dear ann"));
        tree.File("searched/copy1.txt", "dear ann");
        tree.File("searched/deep/copy2.txt", "dear ann");
        tree.File("searched/other1.txt", "unrelated");
        tree.File("searched/other2.txt", "unrelated");
        GoToChosenFiles();
        AddFilesThroughTheMenu({chosen});
        QCOMPARE(ChosenEntries(), QStringList{chosen});
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsOneWhat"));
        // Image and mp3 comparison are switched off, so the search runs without them.
        for (const char* box : {"cbxOneSearchMethodImage", "cbxOneSearchMethodMp3"})
            Control<QCheckBox>(box)->setChecked(false);
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsFolders"));
        // On this task's folders page the archive option is expected to be hidden.
        QVERIFY(!Control<QCheckBox>("cbxSearchArchive")->isVisible());
        Control<QCheckBox>("cbxFolderSelectType")->setChecked(false);
        // The searched folder is added straight through the page object rather than through a
        // dialog.
        window_->findChild<TFoldersPage*>()->AddTunedFolder(QString::fromStdString(tree.Path("searched")));
        Next();

        // MessageLog collects every message box shown; the whole search has to get through without
        // one.
        QCOMPARE(messages.Texts, QStringList{});
        QCOMPARE(Page(), window_->PageNamed("tbsResults"));
        // The results page shows method 1, which is why GroupOf(1) is read below.
        QCOMPARE(window_->StepStorage().ShownMethod(), 1);
        QStringList shown;
        const TUseFileList& list = window_->FileList();
        // Collects every file that method 1 placed in a group (GroupOf gives -1 otherwise), with
        // the tree root cut off and " *" marking a chosen file; sorting makes the check
        // independent of list order.
        for (std::int32_t i = 0; i < list.Count(); ++i)
            if (list[i].Viewed.GroupOf(1) != -1)
                shown << QString::fromStdString(list.FullPath(i).substr(tree.Root().size()))
                        + (list[i].Chosen ? QStringLiteral(" *") : QString());
        shown.sort();
        // other1.txt and other2.txt match each other but no chosen file, so they must be left out;
        // only the chosen file and its two copies are shown.
        QCOMPARE(shown, (QStringList{"mine/letter.txt *", "searched/copy1.txt", "searched/deep/copy2.txt"}));
        // The result tree shows exactly as many file rows as the list has grouped files.
        QCOMPARE(test::ResultFileRows(*Control<QTreeView>("trvResult")->model()).size(), 3);
        test::SaveShot(*window_, QStringLiteral("copies-results"));
    }

    void addsAFolderThroughTheWorker()
    {
        test::TempTree tree;
        const QString inner = QString::fromStdString(tree.File("folder/inner.txt", "1"));
        const QString deep = QString::fromStdString(tree.File("folder/sub/Deep.txt", "22"));
        // A symlink to inner.txt and a FIFO sit in the folder as well; the expected entries below
        // leave both of them out.
        tree.Symlink(tree.Path("folder/inner.txt"), "folder/link.txt");
        tree.Fifo("folder/pipe");
        GoToChosenFiles();
        AddFilesThroughTheMenu({inner});
        // inner.txt was already added as a file, so this folder add brings it in a second time.
        AddFolderThroughTheMenu(QString::fromStdString(tree.Path("folder")));
        // Next and Back wait for the worker; the merge runs on the main thread, so not
        // before the events are processed.
        QVERIFY(!Control<QPushButton>("btnNext")->isEnabled());
        QVERIFY(!Control<QPushButton>("btnBack")->isEnabled());
        // Straight after the trigger the worker's result is not merged yet, so the list still
        // holds only the file added by hand.
        QCOMPARE(ChosenEntries(), QStringList{inner});
        // QTRY_VERIFY keeps the event loop running until Next is enabled again or the timeout runs
        // out; by then the merge has run.
        QTRY_VERIFY(Control<QPushButton>("btnNext")->isEnabled());
        QVERIFY(Control<QPushButton>("btnBack")->isEnabled());
        // The file in the subfolder is picked up, inner.txt is not added twice, and neither the
        // link nor the pipe appears.
        QCOMPARE(ChosenEntries(), (QStringList{inner, deep}));
        test::SaveShot(*window_, QStringLiteral("copies-chosen-files"));

        // Again: nothing twice.
        AddFolderThroughTheMenu(QString::fromStdString(tree.Path("folder")));
        // A second worker run has to finish before the list is compared again.
        QTRY_VERIFY(Control<QPushButton>("btnNext")->isEnabled());
        // Adding the same folder again leaves the two entries unchanged.
        QCOMPARE(ChosenEntries(), (QStringList{inner, deep}));
    }

    void deleteRemovesTheSelectedEntries()
    {
        test::MessageLog messages;
        test::TempTree tree;
        const QString a = QString::fromStdString(tree.File("a.txt", "a"));
        const QString b = QString::fromStdString(tree.File("b.txt", "b"));
        const QString c = QString::fromStdString(tree.File("c.txt", "c"));
        GoToChosenFiles();
        AddFilesThroughTheMenu({a, b, c});
        QCOMPARE(ChosenEntries(), (QStringList{a, b, c}));
        // The selection is cleared first so that only the two rows chosen below are deleted.
        ChosenList()->clearSelection();
        ChosenList()->item(0)->setSelected(true);
        ChosenList()->item(2)->setSelected(true);
        // Rows 0 and 2 go in one click, leaving the middle entry.
        Control<QPushButton>("btnOneFileDel")->click();
        QCOMPARE(ChosenEntries(), QStringList{b});
        ChosenList()->clearSelection();
        Control<QPushButton>("btnOneFileDel")->click(); // nothing selected: only a beep
        QCOMPARE(ChosenEntries(), QStringList{b});
        // Neither delete, including the one with nothing selected, may show a message box.
        QVERIFY(messages.Texts.isEmpty());
    }

    void choosingTheTaskAgainEmptiesTheList()
    {
        test::TempTree tree;
        GoToChosenFiles();
        AddFilesThroughTheMenu({QString::fromStdString(tree.File("a.txt", "a"))});
        // Back returns to the first page with the task radio still set, so the following Next
        // chooses the task again and must start from an empty list.
        Control<QPushButton>("btnBack")->click();
        Next();
        QVERIFY(ChosenEntries().isEmpty());
    }
};

// QTEST_MAIN builds the application object and runs each private slot in turn, with init before
// and cleanup after each one.
QTEST_MAIN(CopiesTaskTest)
#include "CopiesTaskTest.moc"
