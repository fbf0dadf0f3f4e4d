// The wizard driven as a user would: by the controls' names, through a search of
// a small tree, the step history, the checks of the target pages, pause and stop.

#include "app/DMMain.h"
#include "app/Main.h"
#include "app/StepStorage.h"
#include "engine/GroupRows.h"
#include "engine/Progress.h"
#include "engine/SearchSequence.h"
#include "fixtures/TempTree.h"
#include "gui/GuiTestSupport.h"
#include "results/ResultsPage.h"
#include "shell/Diverse.h"
#include "shell/Settings.h"
#include "widgets/LinkLabel.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include <climits>
#include <memory>

using namespace ts;
using namespace ts::gui;

namespace {

// Content duplicates in two folders and two empty files; no music, no pictures.
struct TSearchTree {
    // Holds the five files below. Each test that needs them builds its own fixture, so every
    // search sees only these files: two reports with equal content in folders a and b, unique.txt
    // with no twin, and two empty files.
    test::TempTree tree;
    TSearchTree()
    {
        tree.File("a/report.txt", "the same words");
        tree.File("b/report copy.txt", "the same words");
        tree.File("a/unique.txt", "only here");
        tree.File("a/empty1", "");
        tree.File("b/empty2", "");
    }
    // Hands the tree's root to the folder edit as a QString, which is the form GoToFolders and the
    // line edits take.
    QString Root() const { return QString::fromStdString(tree.Root()); }
};

} // namespace

// The fixture is inherited privately and supplies window_, dataModule_, Control, Page, Next, Back,
// GoToFolders and OpenWindow/CloseWindow. Qt Test calls init before each test function and cleanup
// after it, so each test starts from a freshly opened window on the first page.
class WizardTest : public QObject, private test::TMainWindowFixture {
    Q_OBJECT

private:
    // setChecked changes the state directly instead of clicking. It emits toggled but not clicked,
    // and a radio button checked this way unchecks its auto-exclusive siblings.
    void Tick(const char* name, bool on) { Control<QAbstractButton>(name)->setChecked(on); }
    // Counts only the rows that test::ResultFileRows picks out of the result tree's model. For
    // TSearchTree the content method yields 2, the two reports.
    int ResultRows() const { return static_cast<int>(test::ResultFileRows(*Control<QTreeView>("trvResult")->model()).size()); }

private Q_SLOTS:
    void init() { OpenWindow(); }
    void cleanup() { CloseWindow(); }

    // Checks the state a fresh window must show before any input: first page, find task, default
    // search method, and default actions for files and mail. Back is disabled because there is
    // nowhere to return to.
    void startsOnTheFirstPage()
    {
        QCOMPARE(Page(), window_->PageNamed("tbsFirst"));
        QVERIFY(Control<QRadioButton>("rbtFirstFind")->isChecked());
        QVERIFY(Control<QPushButton>("btnNext")->isEnabled());
        QVERIFY(!Control<QPushButton>("btnBack")->isEnabled());
        // Captions are compared after removing '&', so moving the keyboard mnemonic within a
        // caption does not break the check.
        QCOMPARE(Control<QPushButton>("btnNext")->text().remove(u'&'), QStringLiteral("Next"));
        QCOMPARE(Control<QPushButton>("btnBack")->text().remove(u'&'), QStringLiteral("Back"));
        QCOMPARE(window_->windowTitle(), QStringLiteral("Quillbrook Twin Sifter 3.8"));
        // Captions are compared with the window's own Text lookup for the key rather than with
        // literal words, so the check holds for whichever language is loaded.
        QCOMPARE(Control<QLabel>("lblFirstTop")->text(), window_->Text("2020"));
        QVERIFY(Control<QCheckBox>("cbxSearchMethodCrc")->isChecked());
        QVERIFY(!Control<QCheckBox>("cbxSearchMethodProperty")->isChecked());
        QVERIFY(Control<QRadioButton>("rbtActionDeleteToRecicly")->isChecked());
        QVERIFY(Control<QRadioButton>("rbtMailActionRename")->isChecked());
    }

    void everyPageExists()
    {
        // Object names of every wizard page. Tests and the wizard both find pages by these names,
        // so renaming one in the form must be matched here.
        const char* pages[] = {"tbsFirst", "tbsWhat", "tbsFolders", "tbsFinding", "tbsResults", "tbsAction",
                               "tbsDeleting", "tbsOpenResult", "tbsOpenMoveFolder", "tbsLog",
                               "tbsOpenRestoreFolder", "tbsRestoreFiles", "tbsRestoring", "tbsRestoreLog",
                               "tbsFindOneFilesSelect", "tbsOneWhat", "tbsMailWhat", "tbsMailFinding",
                               "tbsMailResult", "tbsMailAction", "tbsMailDeleting", "tbsMailLog"};
        // QVERIFY2 reports the missing page's name when findChild fails.
        for (const char* page : pages)
            QVERIFY2(window_->findChild<QWidget*>(QString::fromLatin1(page)) != nullptr, page);
    }

    void withoutLanguageFilesEveryCaptionIsUntranslated()
    {
        // An empty temporary folder serves as the language folder, so no language file can be
        // found. A second window is built on it beside the fixture's window and uses the same data
        // module.
        QTemporaryDir empty;
        TfrmMain window(*dataModule_, empty.path());
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblFirstTop"))->text(), kNoTranslated);
        QCOMPARE(window.findChild<QRadioButton*>(QStringLiteral("rbtFirstMail"))->text().remove(u'&'), kNoTranslated);
        QCOMPARE(window.findChild<QGroupBox*>(QStringLiteral("gbxWhatClient"))->title(), kNoTranslated);
        auto* folders = window.findChild<QTreeView*>(QStringLiteral("grdFolderResult"));
        // The first column header of the folder view falls back too, so model headers go through
        // the same lookup as widget captions.
        QCOMPARE(folders->model()->headerData(0, Qt::Horizontal).toString(), kNoTranslated);
    }

    // Each row names a page and whether the help button must show there. In these rows it is
    // hidden only on the finding and deleting pages, where work is running.
    void helpButtonFollowsThePage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("visible");
        QTest::newRow("first") << "tbsFirst" << true;
        QTest::newRow("what") << "tbsWhat" << true;
        QTest::newRow("results") << "tbsResults" << true;
        QTest::newRow("finding") << "tbsFinding" << false;
        QTest::newRow("deleting") << "tbsDeleting" << false;
        QTest::newRow("mail") << "tbsMailWhat" << true;
        QTest::newRow("mail finding") << "tbsMailFinding" << false;
        QTest::newRow("restore files") << "tbsRestoreFiles" << true;
    }
    void helpButtonFollowsThePage()
    {
        QFETCH(QString, page);
        QFETCH(bool, visible);
        // ShowPage jumps straight to the page without the checks that Next performs, so only the
        // help-button rule is tested.
        window_->ShowPage(window_->findChild<QWidget*>(page));
        // isVisible is true only when the window itself is shown, so the rows expecting true also
        // rely on OpenWindow showing it.
        QCOMPARE(Control<QPushButton>("btnHelp")->isVisible(), visible);
    }

    // An empty folder path with the content method chosen must not start a search. The wizard
    // stays on the folder page and shows exactly one message.
    void nothingChosenStaysOnTheFolderPage()
    {
        test::MessageLog messages;
        GoToFolders(QString(), {"cbxSearchMethodCrc"});
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsFolders"));
        // Comparing the whole list, not just its last entry, also proves that no second message
        // appeared.
        QCOMPARE(messages.Texts, QStringList{window_->Text("2038")});
    }

    // Two files of different content and size give no duplicates. The search runs and then returns
    // to the folder page with a single message.
    void searchWithoutDuplicatesReturnsToTheFolders()
    {
        test::MessageLog messages;
        test::TempTree tree;
        tree.File("one.txt", "1");
        tree.File("two.txt", "22");
        GoToFolders(QString::fromStdString(tree.Root()), {"cbxSearchMethodCrc"});
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsFolders"));
        QCOMPARE(messages.Texts, QStringList{window_->Text("2039")});
        // While a search runs, the Next caption and the Options button change. Both must be
        // restored once the search ends without results.
        QCOMPARE(Control<QPushButton>("btnNext")->text().remove(u'&'), QStringLiteral("Next"));
        QVERIFY(Control<QPushButton>("btnOptions")->isEnabled());
    }

    // The skipped-path warning must appear whether or not the search then finds duplicates, so
    // both outcomes run.
    void searchThatSkippedAPathSaysSo_data()
    {
        QTest::addColumn<bool>("duplicates");
        QTest::newRow("with duplicates") << true;
        QTest::newRow("without duplicates") << false;
    }
    void searchThatSkippedAPathSaysSo()
    {
        QFETCH(bool, duplicates);
        test::MessageLog messages;
        test::TempTree tree;
        tree.File("one.txt", "same");
        tree.File("two.txt", duplicates ? "same" : "else");
        // Deeper than the system's limit on paths: the walk cannot enter the last folders.
        std::string tooLong;
        // Keeps the first folder DeepFolders returns whose path length reaches PATH_MAX. If none
        // does, the QVERIFY below fails the test instead of testing nothing.
        for (const std::string& folder : tree.DeepFolders("", 25, std::string(200, 'd'), "f"))
            if (tooLong.empty() && folder.size() >= PATH_MAX)
                tooLong = folder;
        QVERIFY(!tooLong.empty());
        GoToFolders(QString::fromStdString(tree.Root()), {"cbxSearchMethodCrc"});
        Next();

        // The file list keeps the paths it could not enter. The warning text is built from that
        // count, so both are read from the same object.
        const TSkippedPaths& skipped = window_->FileList().Skipped;
        QVERIFY(skipped.Count() >= 1);
        QVERIFY(!messages.Texts.isEmpty());
        QCOMPARE(messages.Kinds.first(), TMessageKind::Warning);
        const QString& text = messages.Texts.first();
        // The warning must begin with the counted text for the number of skipped paths. Each path
        // follows on its own line, then " (", which is why the check looks for a newline, the path
        // and " (".
        QVERIFY2(text.startsWith(window_->CountedText("20160", skipped.Count())), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\n") + QString::fromStdString(tooLong) + QStringLiteral(" (")),
                 qPrintable(text));
        // With duplicates, the warning is the only message and the results page opens. Without
        // them, the usual no-duplicates message follows the warning and the wizard returns to the
        // folders.
        if (duplicates) {
            QCOMPARE(messages.Texts.size(), 1);
            QCOMPARE(Page(), window_->PageNamed("tbsResults"));
        } else {
            QCOMPARE(messages.Texts.mid(1), QStringList{window_->Text("2039")});
            QCOMPARE(Page(), window_->PageNamed("tbsFolders"));
        }
    }

    void searchStepsThroughTheMethods()
    {
        test::MessageLog messages;
        TSearchTree fixture;
        // Method 3 finds nothing here: the history skips it both ways.
        GoToFolders(fixture.Root(), {"cbxSearchMethodCrc", "cbxSearchMethodMp3", "cbxSearchMethodZero"});
        // One Next runs all three chosen methods and shows the first method with results. Here
        // that is method 1, with the two reports as its rows.
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsResults"));
        QCOMPARE(window_->StepStorage().ShownMethod(), 1);
        QCOMPARE(ResultRows(), 2);
        // The results box title comes from a text key, so a wrong title also shows that the wrong
        // page variant is on screen.
        QCOMPARE(Control<QGroupBox>("boxResultsClient")->title(), window_->Text("2075"));

        Next();
        QCOMPARE(window_->StepStorage().ShownMethod(), 5);
        QCOMPARE(ResultRows(), 2);

        // Nothing marked: the last method stays, with a message.
        Next();
        // Next on the last method with nothing marked keeps the page and adds a message. The check
        // reads messages.Texts.last() because earlier steps may also have shown messages.
        QCOMPARE(Page(), window_->PageNamed("tbsResults"));
        QCOMPARE(messages.Texts.last(), window_->Text("20105"));

        Back();
        // From method 5, Back skips method 3, which found nothing, and shows method 1 again.
        QCOMPARE(window_->StepStorage().ShownMethod(), 1);

        // Marking on method 1 opens the way to the actions; Back there returns to the last method.
        Control<QAction>("btnSelectAll")->trigger();
        // With every row of method 1 marked, this Next moves to method 5. The following Next
        // leaves the results for the action page, so marks on any one method are enough.
        Next();
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsAction"));
        Back();
        QCOMPARE(Page(), window_->PageNamed("tbsResults"));
        QCOMPARE(window_->StepStorage().ShownMethod(), 5);

        // Leaving the result asks first.
        Back();
        // Declining the question leaves the results page and its result unchanged. Only an
        // accepted answer goes back to the folders and empties the results page.
        messages.AnswerNext(false);
        Back();
        QCOMPARE(Page(), window_->PageNamed("tbsResults"));
        QCOMPARE(messages.Texts.last(), window_->Text("2097"));
        messages.AnswerNext(true);
        Back();
        QCOMPARE(Page(), window_->PageNamed("tbsFolders"));
        QVERIFY(window_->ResultsPage().IsEmpty());
    }

    void sortingKeepsGroupsTogether()
    {
        test::MessageLog messages;
        test::TempTree tree;
        // Two groups whose names interleave: "a" and "c" have one content, "b" and "d" another.
        tree.File("x/a.txt", "first");
        tree.File("x/b.txt", "second!");
        tree.File("y/c.txt", "first");
        tree.File("y/d.txt", "second!");
        GoToFolders(QString::fromStdString(tree.Root()), {"cbxSearchMethodCrc"});
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsResults"));
        auto* view = Control<QTreeView>("trvResult");
        QAbstractItemModel* model = view->model();
        auto names = [model] {
            QStringList list;
            for (const QModelIndex& row : test::ResultFileRows(*model))
                list << row.data().toString();
            return list;
        };
        // The first click after start sorts descending, the second ascending.
        Q_EMIT view->header()->sectionClicked(0);
        // Emitting sectionClicked stands in for a header click. Descending order puts the group
        // holding d first, d then b, then c then a. The next click reverses the order to a, c, b,
        // d.
        QCOMPARE(names(), (QStringList{"d.txt", "b.txt", "c.txt", "a.txt"}));
        Q_EMIT view->header()->sectionClicked(0);
        QCOMPARE(names(), (QStringList{"a.txt", "c.txt", "b.txt", "d.txt"}));
        // Rows 0 and 2 open different groups and carry different foreground colours, so colour
        // follows the group after sorting too.
        QCOMPARE(test::ResultFileRows(*model).at(0).data(Qt::ForegroundRole).value<QColor>(), QColor(10, 50, 200));
        QCOMPARE(test::ResultFileRows(*model).at(2).data(Qt::ForegroundRole).value<QColor>(), QColor(40, 80, 30));
    }

    void windowClosesOnTheResultsPage()
    {
        test::MessageLog messages;
        TSearchTree fixture;
        GoToFolders(fixture.Root(), {"cbxSearchMethodCrc"});
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsResults"));
        // close() returns true on the results page without asking, unlike the working pages in the
        // last test.
        QVERIFY(window_->close());
        window_.reset(); // the pages go before the file list they show
    }

    void languageChangeRetitlesTheWindow()
    {
        // OnNextModal runs this callback on the next modal dialog. It picks the Russian entry and
        // then clicks Cancel, yet the checks below expect the language to have changed and been
        // saved anyway.
        test::OnNextModal([](QWidget* dialog) {
            dialog->findChild<QComboBox*>(QStringLiteral("cmbLanguage"))->setCurrentText(QStringLiteral("Русский"));
            dialog->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        });
        Control<QPushButton>("btnOptions")->click();
        QCOMPARE(window_->LangList().CurrentLanguage, QStringLiteral("Русский"));
        // The caption is compared with the shipped Russian file's text for the same key, not with
        // a literal string.
        QCOMPARE(Control<QLabel>("lblFirstTop")->text(), test::ShippedLanguages(QStringLiteral("Русский")).GetText("2020"));
        QCOMPARE(Control<QPushButton>("btnNext")->text().remove(u'&'), QStringLiteral("Далее"));
        // ReadStringValue reads the stored setting. An empty default means the check fails if
        // nothing was written under "Language".
        QCOMPARE(ReadStringValue(QStringLiteral("Language"), QString()), QStringLiteral("Русский"));
    }

    void optionLinksOpenTheirTab_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("tabs");
        QTest::addColumn<QString>("tab");
        // Each row names a page, an option link on it, the number of tabs the options dialog must
        // have, and the tab that must be current. The copies task shows 2 tabs, the other task 3.
        QTest::newRow("music") << "tbsWhat" << "lblSearchMethodMp3Options" << 3 << "tbsMusicTag";
        QTest::newRow("property") << "tbsWhat" << "lblSearchMethodPropertyOptions" << 3 << "tbsFileProperty";
        QTest::newRow("copies task") << "tbsOneWhat" << "lblOneSearchMethodPropertyOptions" << 2 << "tbsFileProperty";
    }
    void optionLinksOpenTheirTab()
    {
        QFETCH(QString, page);
        QFETCH(QString, link);
        QFETCH(int, tabs);
        QFETCH(QString, tab);
        window_->ShowPage(window_->findChild<QWidget*>(page));
        int shownTabs = 0;
        QString shownTab;
        // The callback captures by reference and records the tabs before cancelling. The values
        // are read after the emit returns, so the modal dialog must have run and closed inside it.
        test::OnNextModal([&](QWidget* dialog) {
            auto* pages = dialog->findChild<QTabWidget*>(QStringLiteral("pgcOptions"));
            shownTabs = pages->count();
            shownTab = pages->currentWidget()->objectName();
            dialog->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        });
        // TLinkLabel's clicked signal is emitted directly, which stands in for a mouse click on
        // the link.
        Q_EMIT window_->findChild<TLinkLabel*>(link)->clicked();
        QCOMPARE(shownTabs, tabs);
        QCOMPARE(shownTab, tab);
    }

    void selectAutomaticallyOpensTheMarkerOverTheWindow_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("button") << "btnSelectAutomatically";
        QTest::newRow("menu item") << "mniSelectAutomatically";
    }
    // Runs once through the results toolbar button and once through the menu item. Both are
    // QActions and must lead to the same dialog.
    void selectAutomaticallyOpensTheMarkerOverTheWindow()
    {
        QFETCH(QString, command);
        test::MessageLog messages;
        TSearchTree fixture;
        GoToFolders(fixture.Root(), {"cbxSearchMethodCrc"});
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsResults"));
        // Control takes a const char*, so the data string is converted to Latin-1 for the lookup.
        auto* action = Control<QAction>(command.toLatin1().constData());
        QVERIFY(action->isEnabled());
        QVERIFY(Control<QAction>("btnSaveResult")->isEnabled());
        QWidget* owner = nullptr;
        test::OnNextModal([&](QWidget* dialog) {
            // The dialog's parent must be the main window itself, which the QCOMPARE after the
            // trigger checks.
            owner = dialog->parentWidget();
            if (auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("btnCriterionsOk")))
                ok->click();
        });
        action->trigger();
        QCOMPARE(owner, static_cast<QWidget*>(window_.get()));
        // One of the two copies stays unmarked.
        QCOMPARE(window_->FileList().GetTotals().MarkedCount, 1);
    }

    void backOnTheReportWithoutGroupsGoesToTheStart()
    {
        // The report page reached with no groups behind it disables Next. Back then goes to the
        // first page rather than to any earlier page.
        window_->ShowPage(window_->PageNamed("tbsLog"));
        QVERIFY(!Control<QPushButton>("btnNext")->isEnabled());
        Back();
        QCOMPARE(Page(), window_->PageNamed("tbsFirst"));
    }

    void savedResultOpensToItsGroups()
    {
        test::MessageLog messages;
        TSearchTree fixture;
        QTemporaryDir folder;
        QString saved = folder.filePath(QStringLiteral("result.qbr"));
        {
            // Builds and saves a result with the engine directly, using a content search over the
            // fixture tree. The enclosing block ends before the window opens the file, so the list
            // that wrote it no longer exists.
            TSearchFilter filter;
            TSearchOptions options;
            TUseFileList list(filter, options);
            TMethodSet methods;
            methods.Include(smContent);
            list.SetRequest(methods, {fixture.tree.Root()}, false, "", {});
            TGroupRows rows;
            // TNullProgress stands in for the window's progress, so the search runs with no page
            // or bar attached.
            RunFileSearch(list, nullptr, rows, TNullProgress::Instance());
            list.SaveToFile(saved.toStdString());
        }
        Tick("rbtFirstOpen", true);
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsOpenResult"));
        // A path to a file that does not exist gives one message and no page change.
        Control<QLineEdit>("edtResultOpen")->setText(folder.filePath(QStringLiteral("missing.qbr")));
        Next();
        QCOMPARE(messages.Texts, QStringList{window_->Text("2074")});

        // Blanks around the path must be ignored. Otherwise the saved file, which does exist,
        // would be reported as missing.
        Control<QLineEdit>("edtResultOpen")->setText(QStringLiteral("  ") + saved + QStringLiteral(" "));
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsResults"));
        QCOMPARE(ResultRows(), 2);
        // Leaving it returns to where it was opened.
        messages.AnswerNext(true);
        // Leaving a result opened from a file asks first, and the answer is set to yes just
        // before. Back then returns to the open page rather than the folder page.
        Back();
        QCOMPARE(Page(), window_->PageNamed("tbsOpenResult"));
    }

    void resultThatCannotBeShownReturnsToItsPage_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("error");
        // A text that is not a result file counts as an error. A header naming no method and no
        // paths, followed by 0, counts as a valid result without duplicates and gives the usual
        // information message.
        QTest::newRow("not a result file") << QByteArray("just some words\r\n") << true;
        QTest::newRow("no method, no files") << QByteArray("<WhatFind=><PathsInclude=><Archive=>\r\n"
                                                           "<UseMusicTagArtist=1><MusicTagArtistPercent=100>"
                                                           "<UseMusicTagSong=1><MusicTagSongPercent=100>"
                                                           "<UseMusicTagAlbumDiffer=1><UseFilePropertyName=1>"
                                                           "<FilePropertyNamePercent=100><UseFilePropertyExt=1>"
                                                           "<FilePropertyExtPercent=100><UseFilePropertySize=1>"
                                                           "<SearchForDuplicateFolders=0>\r\n0\r\n") << false;
    }
    // In both cases the wizard must stay on the open page with exactly one message. The Next
    // caption must be back to Next.
    void resultThatCannotBeShownReturnsToItsPage()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, error);
        test::MessageLog messages;
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("result.qbr")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        Tick("rbtFirstOpen", true);
        Next();
        Control<QLineEdit>("edtResultOpen")->setText(file.fileName());
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsOpenResult"));
        QCOMPARE(messages.Texts.size(), 1);
        QCOMPARE(messages.Kinds.first(), error ? TMessageKind::Error : TMessageKind::Info);
        if (!error)
            QCOMPARE(messages.Texts.first(), window_->Text("2039"));
        QCOMPARE(Control<QPushButton>("btnNext")->text().remove(u'&'), QStringLiteral("Next"));
    }

    void targetFolderChecks_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("message");
        // A folder that does not exist, an empty path, a path of blanks only, and a folder that
        // already holds a file each give their own message. Blanks only gives the same message as
        // empty, so the text is trimmed before the check.
        QTest::newRow("missing") << "missing" << "2073";
        QTest::newRow("empty text") << "" << "20654";
        QTest::newRow("blanks only") << "  " << "20654";
        QTest::newRow("not empty") << "full" << "2514";
    }
    void targetFolderChecks()
    {
        QFETCH(QString, relative);
        QFETCH(QString, message);
        test::MessageLog messages;
        test::TempTree tree;
        tree.File("full/file", "x");
        window_->ShowPage(window_->PageNamed("tbsOpenMoveFolder"));
        // The blank rows pass their text unchanged, because turning "" or "  " into a path under
        // the tree would yield the tree folder instead. The other rows become full paths, and
        // "missing" is never created.
        QString text = relative.trimmed().isEmpty() ? relative : QString::fromStdString(tree.Path(relative.toStdString()));
        Control<QLineEdit>("edtFolder")->setText(text);
        Next();
        QCOMPARE(messages.Texts, QStringList{window_->Text(message.toLatin1().constData())});
        QCOMPARE(Page(), window_->PageNamed("tbsOpenMoveFolder"));
    }

    void restoreFolderMustHoldMovedFiles()
    {
        test::MessageLog messages;
        test::TempTree tree;
        tree.File("moved/notes.txt", "x");
        window_->ShowPage(window_->PageNamed("tbsOpenRestoreFolder"));
        // The first Next has an empty field and adds the first expected message. The second tries
        // the folder holding notes.txt and adds the second.
        Next(); // nothing typed yet
        Control<QLineEdit>("edtFolderRestore")->setText(QString::fromStdString(tree.Path("moved")));
        Next();
        QCOMPARE(messages.Texts, (QStringList{window_->Text("20654"), window_->Text("2511")}));
        // With the path from tree.Folder("empty") the wizard leaves the folder page for the file
        // list.
        Control<QLineEdit>("edtFolderRestore")->setText(QString::fromStdString(tree.Folder("empty")));
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsRestoreFiles"));
    }

    void copiesTaskNeedsAChosenFile()
    {
        test::MessageLog messages;
        // Picks the copies task. Its first page needs a chosen file before Next may continue.
        Tick("rbtFirstFindOne", true);
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsFindOneFilesSelect"));
        Next();
        QCOMPARE(messages.Texts, QStringList{window_->Text("357")});
        QCOMPARE(Page(), window_->PageNamed("tbsFindOneFilesSelect"));
    }

    void percentShowsTheBarAndSuffix()
    {
        auto* bar = Control<QProgressBar>("pbrFind");
        window_->ShowPage(window_->PageNamed("tbsFinding"));
        // A range of 0 to 3 at value 1 gives 33. The suffix passed to ProgressTick is appended
        // after the percent sign, giving "33% (7)".
        bar->setRange(0, 3);
        bar->setValue(1);
        window_->ProgressTick(QStringLiteral(" (7)"));
        QCOMPARE(Control<QLabel>("lblPercent")->text(), QStringLiteral("33% (7)"));
        // A range of 0 to 0 makes the bar a busy indicator. The label then reads "0%" and drops
        // the suffix.
        bar->setRange(0, 0);
        window_->ProgressTick(QStringLiteral(" (7)"));
        QCOMPARE(Control<QLabel>("lblPercent")->text(), QStringLiteral("0%"));

        auto* deleting = Control<QProgressBar>("pbrDeleting");
        window_->ShowPage(window_->PageNamed("tbsDeleting"));
        deleting->setRange(0, 3);
        deleting->setValue(1);
        // The deleting page uses its own bar and label and takes no suffix, so the same 1 of 3
        // reads "33%".
        window_->ActionProgressTick();
        QCOMPARE(Control<QLabel>("lblDeletingPercent")->text(), QStringLiteral("33%"));
    }

    void stopWhilePausedEndsTheWork()
    {
        test::MessageLog messages;
        window_->ShowPage(window_->PageNamed("tbsFinding"));
        // SetWorkButtons gives the buttons their working-page roles: Next pauses and resumes, and
        // Back stops.
        window_->SetWorkButtons();
        Next(); // pause
        QVERIFY(window_->Paused());
        QCOMPARE(Control<QPushButton>("btnNext")->text().remove(u'&'), window_->Text("2050"));
        QVERIFY(Control<QPushButton>("btnNext")->font().bold());
        // The tick waits while paused; Stop, confirmed, ends it without resuming first.
        messages.AnswerNext(true);
        // The timer queues Back into the event loop. It can only run while ProgressTick waits in
        // its paused state and processes events, and the confirmed stop makes that tick throw
        // EMyStop.
        QTimer::singleShot(50, this, [this] { Back(); });
        QVERIFY_THROWS_EXCEPTION(EMyStop, window_->ProgressTick(QString()));
        // Stopping does not resume, so the window is still paused after the throw.
        QVERIFY(window_->Paused());
        QCOMPARE(messages.Texts, QStringList{window_->Text("2046")});
    }

    void stopAnsweredNoKeepsThePause()
    {
        test::MessageLog messages;
        window_->ShowPage(window_->PageNamed("tbsFinding"));
        window_->SetWorkButtons();
        // TogglePause pauses here and resumes below, the same effect as Next on this page.
        window_->TogglePause();
        messages.AnswerNext(false);
        Back();
        QVERIFY(window_->Paused());
        window_->TogglePause();
        // Would throw if a stop had been recorded despite the "No" answer, so returning normally
        // is the check.
        window_->ProgressTick(QString()); // runs on: no stop was requested
    }

    void workerMessagesMoveTheWizard_data()
    {
        QTest::addColumn<int>("message");
        QTest::addColumn<int>("parameter");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("error");
        // Each row names a worker message, its parameter, the page that must follow and an
        // optional message key. Codes without a row of their own leave the finding page in place.
        QTest::newRow("search finished") << 1295 << 1 << "tbsMailResult" << "";
        QTest::newRow("search stopped") << 1295 << 2 << "tbsMailWhat" << "";
        QTest::newRow("action finished") << 1295 << 3 << "tbsMailLog" << "";
        QTest::newRow("action stopped") << 1295 << 4 << "tbsMailAction" << "";
        QTest::newRow("other code") << 1295 << 5 << "tbsMailFinding" << "";
        QTest::newRow("no mail store") << 1296 << 1 << "tbsMailWhat" << "3723";
        QTest::newRow("other folder code") << 1296 << 2 << "tbsMailFinding" << "";
    }
    void workerMessagesMoveTheWizard()
    {
        QFETCH(int, message);
        QFETCH(int, parameter);
        QFETCH(QString, page);
        QFETCH(QString, error);
        test::MessageLog messages;
        window_->ShowPage(window_->PageNamed("tbsMailFinding"));
        window_->SetWorkButtons();
        // As a worker thread reports: queued into the window's thread, waiting for it.
        QThread* worker = QThread::create([this, message, parameter] {
            // BlockingQueuedConnection runs WorkerMessage in the window's thread and holds the
            // worker until it returns. Calling it this way from the window's own thread would
            // deadlock, which is why a separate thread makes the call.
            QMetaObject::invokeMethod(window_.get(), "WorkerMessage", Qt::BlockingQueuedConnection,
                                      Q_ARG(int, message), Q_ARG(int, parameter));
        });
        worker->start();
        // QTRY_VERIFY keeps the event loop running, which lets the queued call execute. A plain
        // wait would leave the worker blocked forever.
        QTRY_VERIFY(worker->isFinished());
        // Deleting the thread is only done once it has finished.
        delete worker;
        QCOMPARE(Page()->objectName(), page);
        QStringList expected;
        if (!error.isEmpty())
            expected << window_->Text(error.toLatin1().constData());
        QCOMPARE(messages.Texts, expected);
    }

    void closingAsksOnlyOnWorkingPages()
    {
        test::MessageLog messages;
        window_->ShowPage(window_->PageNamed("tbsFinding"));
        // On a working page close() asks first. With no answer queued the log answers no, and the
        // window stays open.
        QVERIFY(!window_->close()); // "No"
        QCOMPARE(messages.Texts, QStringList{window_->Text("2047")});
        messages.AnswerNext(true);
        // Even a yes does not close at once. The request is passed to the running work, whose next
        // tick throws EMyHalt.
        QVERIFY(!window_->close()); // the work must unwind first
        QVERIFY_THROWS_EXCEPTION(EMyHalt, window_->ProgressTick(QString()));

        messages.Texts.clear();
        // On a page where no work runs, close() succeeds without any question.
        window_->ShowPage(window_->PageNamed("tbsWhat"));
        QVERIFY(window_->close());
        QVERIFY(messages.Texts.isEmpty());
    }
};

// QTEST_MAIN creates the application object and runs every private slot of WizardTest as a test.
// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(WizardTest)
#include "WizardTest.moc"
