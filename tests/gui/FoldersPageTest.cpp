// The folder page: the two ways of choosing folders, the tree's tri-state ticks,
// the system-folder check and the archive notice.

#include "app/FolderTree.h"
#include "app/FoldersPage.h"
#include "fixtures/TempTree.h"
#include "gui/GuiTestSupport.h"
#include "shell/Diverse.h"
#include "shell/FolderChecks.h"
#include "shell/Settings.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QtTest>

#include <functional>
#include <memory>

using namespace ts;
using namespace ts::gui;

namespace {

using TPaths = std::vector<std::string>;

// Returns the first descendant with this object name and type, and aborts the run with qFatal when
// there is none.
template <typename T> T* Child(QWidget& parent, const char* name)
{
    T* child = parent.findChild<T*>(QLatin1String(name));
    if (!child)
        qFatal("no %s", name);
    return child;
}

// Counts the modal dialogs opened while it lives; closes each one unless the test
// answers them itself.
class TDialogWatch : public QObject {
public:
    // Installed on the application, the filter sees events of every object, so it notices any
    // modal dialog shown while the watcher lives; the destructor removes it again.
    explicit TDialogWatch(bool close = true) : close_(close) { qApp->installEventFilter(this); }
    ~TDialogWatch() override { qApp->removeEventFilter(this); }
    // Number of modal dialogs shown since the watcher was made.
    int Shown = 0;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* dialog = qobject_cast<QDialog*>(object);
        // Only a Show event of a modal QDialog counts; other objects and modeless dialogs are
        // ignored.
        if (event->type() == QEvent::Show && dialog != nullptr && dialog->isModal()) {
            ++Shown;
            // reject is queued rather than called at once, so it runs from the dialog's own event
            // loop once showing is done, ending an exec call that would otherwise block the test.
            if (close_)
                QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        }
        // Returning false passes every event on to its target unchanged.
        return false;
    }

private:
    bool close_;
};

// Texts of the list rows, in row order.
QStringList Texts(const QListWidget& list)
{
    QStringList texts;
    for (int row = 0; row < list.count(); ++row)
        texts << list.item(row)->text();
    return texts;
}

} // namespace

class FoldersPageTest : public QObject {
    Q_OBJECT
private:
    TLangList texts_ = test::ShippedLanguages();
    QString lastBrowsed_;
    std::unique_ptr<TFoldersPage> page_;

    // Each accessor looks its widget up by object name on every call; Child aborts the run if the
    // name is missing.
    TFolderTree& Tree() { return *Child<TFolderTree>(*page_, "trvFolders"); }
    QListWidget& List() { return *Child<QListWidget>(*page_, "lbxFoldersInclude"); }
    QCheckBox& SimpleMode() { return *Child<QCheckBox>(*page_, "cbxFolderSelectType"); }

private Q_SLOTS:
    void init()
    {
        test::ResetSettings();
        // Makes sure the home folder exists, since the tree opens it.
        QDir().mkpath(QDir::homePath());
        page_ = std::make_unique<TFoldersPage>(texts_, lastBrowsed_);
    }
    void cleanup() { page_.reset(); }

    void treeStartsAtTheRootWithHomeOpen()
    {
        const QAbstractItemModel& model = *Tree().model();
        // A single top-level row, the root folder "/"; home is expanded and current, the header
        // and column 1 are hidden.
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(Tree().IndexOf(QStringLiteral("/")), model.index(0, 0));
        QVERIFY(Tree().isExpanded(Tree().IndexOf(QDir::homePath())));
        QCOMPARE(Tree().currentIndex(), Tree().IndexOf(QDir::homePath()));
        QVERIFY(Tree().isHeaderHidden());
        QVERIFY(Tree().isColumnHidden(1));
    }

    // Only a folder with a subfolder the tree lists has an expand arrow, before and after
    // it was opened.
    void leafFoldersHaveNoExpandArrow_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("arrow");
        QTest::newRow("subfolder") << "parent" << true;
        QTest::newRow("files only") << "leaf" << false;
        QTest::newRow("hidden subfolder only") << "hiding" << false;
        QTest::newRow("empty") << "parent/child" << false;
    }
    void leafFoldersHaveNoExpandArrow()
    {
        QFETCH(QString, folder);
        QFETCH(bool, arrow);
        test::TempTree tree;
        tree.Folder("parent/child");
        tree.File("leaf/file.txt", "text");
        tree.Folder("hiding/.git");
        // Root ends with a slash, so the folder name from the data table is appended directly.
        const QString path = QString::fromStdString(tree.Root()) + folder;
        // Persistent: the rows of the folders above move while they are read.
        const QPersistentModelIndex index = Tree().IndexOf(path);
        QVERIFY(index.isValid());
        // The answer must be right before the folder was read: "leaf" holds only a file and
        // "hiding" only a dot folder, so neither gets an arrow.
        QCOMPARE(Tree().model()->hasChildren(index), arrow);
        // What opening the folder does: the file system model reads it.
        Tree().model()->fetchMore(index);
        // Reading finishes later, so QTRY_COMPARE waits for the row count to settle at 1 or 0.
        QTRY_COMPARE(Tree().model()->rowCount(index), arrow ? 1 : 0);
        // After reading nothing is left to fetch, and hasChildren gives the same answer as before.
        QVERIFY(!Tree().model()->canFetchMore(index));
        QCOMPARE(Tree().model()->hasChildren(index), arrow);
    }

    // A folder shown without an arrow gets one when a subfolder is made in it while the
    // page is open, and the tree lays its rows out again to draw it.
    void folderGetsItsArrowWhenASubfolderAppears()
    {
        test::TempTree tree;
        tree.File("leaf/file.txt", "text");
        const QPersistentModelIndex index = Tree().IndexOf(QString::fromStdString(tree.Root()) + QStringLiteral("leaf"));
        QVERIFY(index.isValid());
        QVERIFY(!Tree().model()->hasChildren(index));
        // The spy is made before the subfolder, so the layout change the new folder causes is
        // counted; exactly one is expected.
        QSignalSpy laidOut(Tree().model(), &QAbstractItemModel::layoutChanged);
        tree.Folder("leaf/new");
        // The new folder reaches the model only while events are processed, hence the polling
        // check.
        QTRY_VERIFY(Tree().model()->hasChildren(index));
        QCOMPARE(laidOut.count(), 1);
    }

    void modeSwitchShowsTheTreeOrTheList()
    {
        auto* pages = Child<QStackedWidget>(*page_, "pgcFolders");
        // Simple mode, the tree page, is the default; a click switches to the tuned page, and
        // ResetForFileSearch switches back and empties the list.
        QVERIFY(SimpleMode().isChecked());
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("tbsFolderSelectSimple"));
        SimpleMode().click();
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("tbsFolderSelectTune"));
        page_->AddTunedFolder(QDir::homePath());
        page_->ResetForFileSearch();
        QVERIFY(SimpleMode().isChecked());
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("tbsFolderSelectSimple"));
        QCOMPARE(List().count(), 0);
        QCOMPARE(SimpleMode().text(), texts_.GetText(QStringLiteral("342")));
    }

    void tunedListAddsSortedOnceAndSelects()
    {
        test::TempTree tree;
        for (const char* folder : {"srv/b", "home/Ann", "home/ann"})
            tree.Folder(folder);
        const QString root = QString::fromStdString(tree.Root());
        // Six adds name three folders: the repeats, "srv/b/" and "srv/./b//" all give the same
        // path, so it is listed once.
        for (const char* folder : {"srv/b", "home/Ann", "srv/b", "home/ann", "srv/b/", "srv/./b//"})
            page_->AddTunedFolder(root + QString::fromLatin1(folder));
        // Sorted without regard to case for reading, but only the exact path counts as already
        // listed; every entry in one form, ending with "/".
        QCOMPARE(Texts(List()), (QStringList{root + "home/Ann/", root + "home/ann/", root + "srv/b/"}));
        // The current item is the entry just added, or the one already listed when the add was a
        // repeat.
        QCOMPARE(List().currentItem()->text(), root + "srv/b/");
        page_->AddTunedFolder(root + "home/Ann");
        QCOMPARE(List().count(), 3);
        QCOMPARE(List().currentItem()->text(), root + "home/Ann/");
        // An empty path adds nothing.
        page_->AddTunedFolder(QString());
        QCOMPARE(List().count(), 3);
    }

    // What is not an existing folder given by its full path is refused when it is added.
    void tunedListRefusesWhatIsNoFolder_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("missing") << "@/missing";
        QTest::newRow("a file") << "@/file.txt";
        QTest::newRow("relative") << "relative/folder";
        QTest::newRow("home shorthand") << "~/Music";
    }
    void tunedListRefusesWhatIsNoFolder()
    {
        QFETCH(QString, entry);
        test::TempTree tree;
        tree.File("file.txt", "text");
        // "@" becomes the temporary root without its trailing slash, making full paths for the
        // first two rows; the other two stay relative or start with "~".
        entry.replace(u'@', QString::fromStdString(tree.Root()).chopped(1));
        test::MessageLog messages;
        page_->AddTunedFolder(entry);
        QCOMPARE(List().count(), 0);
        // Exactly one message, text 20241 with the entry filled in as it was given.
        QCOMPARE(messages.Texts, QStringList{FormatText(texts_.GetText(QStringLiteral("20241")), {entry})});
    }

    // A listed folder that vanished before the search is named, and the search waits.
    void listedFolderThatVanishedIsNamed()
    {
        test::TempTree tree;
        const std::string kept = tree.Folder("kept");
        const std::string gone = tree.Folder("gone");
        // Switches to tuned mode, where the check reads the list.
        SimpleMode().click();
        page_->AddTunedFolder(QString::fromStdString(kept));
        page_->AddTunedFolder(QString::fromStdString(gone));
        test::MessageLog messages;
        QVERIFY(page_->CheckListedFoldersExist());
        QVERIFY(QDir(QString::fromStdString(gone)).removeRecursively());
        QVERIFY(!page_->CheckListedFoldersExist());
        // Only the vanished folder is named, in its listed form with a trailing slash; the kept
        // one is not.
        QCOMPARE(messages.Texts, QStringList{FormatText(texts_.GetText(QStringLiteral("20242")),
                                                        {QString::fromStdString(IncludeTrailingSlash(gone))})});
        // The tree's folders are not the list's business.
        SimpleMode().click();
        QVERIFY(page_->CheckListedFoldersExist());
    }

    void tunedListDeletesTheSelectedEntry()
    {
        test::TempTree tree;
        const QString a = QString::fromStdString(tree.Folder("a"));
        const QString b = QString::fromStdString(tree.Folder("b"));
        page_->AddTunedFolder(a);
        page_->AddTunedFolder(b);
        auto* del = Child<QPushButton>(*page_, "btnFolderDel");
        // Row 0 is "a", since entries are sorted; a second click with nothing selected leaves the
        // list as it is.
        List().setCurrentRow(0);
        del->click();
        QCOMPARE(Texts(List()), QStringList{QString::fromStdString(tree.Path("b/"))});
        List().clearSelection();
        del->click();
        QCOMPARE(List().count(), 1);
    }

    void chosenFoldersFollowTheMode()
    {
        test::TempTree tree;
        const std::string ticked = tree.Folder("ticked");
        const std::string listed = tree.Folder("listed");
        tree.Folder("listed/inner");
        // Simple mode is the default, so ChosenFolders first gives the ticked tree folder, and
        // after the switch the listed entries.
        page_->TickFolder(QString::fromStdString(ticked));
        page_->AddTunedFolder(QString::fromStdString(listed));
        page_->AddTunedFolder(QString::fromStdString(listed + "/inner"));
        const TPaths tickedPaths{tree.Path("ticked/")};
        QCOMPARE(page_->ChosenFolders(), tickedPaths);
        SimpleMode().click();
        // "listed/inner" was added too, but an entry inside another listed entry does not appear
        // in the result.
        QCOMPARE(page_->ChosenFolders(), (TPaths{tree.Path("listed/")}));
        // The tree is still read in tuned mode.
        QCOMPARE(page_->TickedPaths(), tickedPaths);
    }

    // Each step ticks ("+") or unticks ("-") a folder of the tree p/{a/{x,y},b}; then the
    // check states of p, p/a, p/a/x, p/a/y, p/b and the ticked paths are compared.
    void treeTicksAreTriState_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("states");
        QTest::addColumn<QStringList>("tickedPaths");
        // States: C checked, P partially checked, U unchecked.
        QTest::newRow("parent ticks all below") << QStringList{"+p"} << "CCCCC" << QStringList{"p"};
        QTest::newRow("a child ticked alone") << QStringList{"+p/a/x"} << "PPCUU" << QStringList{"p/a/x"};
        // Unticking p/a/x under a ticked p leaves p/a/y and p/b ticked, and these two, not p, are
        // the ticked paths.
        QTest::newRow("untick a child of a ticked parent") << QStringList{"+p", "-p/a/x"} << "PPUCC"
                                                           << QStringList{"p/a/y", "p/b"};
        // Unticking p/a clears both its children; only p/b stays ticked, so p is partial.
        QTest::newRow("untick a middle folder") << QStringList{"+p", "-p/a"} << "PUUUC" << QStringList{"p/b"};
        QTest::newRow("retick the parent") << QStringList{"+p", "-p/a/x", "+p"} << "CCCCC" << QStringList{"p"};
        // Unticking the parent clears every tick below it, whatever was ticked before.
        QTest::newRow("untick the parent") << QStringList{"+p/a/x", "+p/b", "-p"} << "UUUUU" << QStringList{};
        // With every child ticked p stays partial, and the ticked paths are p/a and p/b rather
        // than p.
        QTest::newRow("all children ticked one by one") << QStringList{"+p/a", "+p/b"} << "PCCCC"
                                                        << QStringList{"p/a", "p/b"};
    }
    void treeTicksAreTriState()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, states);
        QFETCH(QStringList, tickedPaths);
        test::TempTree tree;
        for (const char* folder : {"p/a/x", "p/a/y", "p/b"})
            tree.Folder(folder);
        const QString root = QString::fromStdString(tree.Root());
        TFolderCheckModel& model = *Tree().CheckModel();
        for (const QString& step : steps) {
            // mid(1) drops the leading "+" or "-", leaving the folder relative to the root.
            const QModelIndex index = Tree().IndexOf(root + step.mid(1));
            QVERIFY(index.isValid());
            // Each change must be reported as applied by setData.
            QVERIFY(model.setData(index, step.startsWith(u'+') ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
        }
        const QStringList folders{"p", "p/a", "p/a/x", "p/a/y", "p/b"};
        QString shown;
        for (const QString& folder : folders) {
            const auto state = model.data(Tree().IndexOf(root + folder), Qt::CheckStateRole).value<Qt::CheckState>();
            // One letter per folder, in the order of folders, to match the states column.
            shown += state == Qt::Checked ? u'C' : state == Qt::PartiallyChecked ? u'P' : u'U';
        }
        QCOMPARE(shown, states);
        TPaths expected;
        for (const QString& path : tickedPaths)
            expected.push_back(tree.Root() + path.toStdString() + '/');
        QCOMPARE(page_->TickedPaths(), expected);
        // Reading the file system again keeps the ticks.
        Tree().Refresh();
        QCOMPARE(page_->TickedPaths(), expected);
        // p stays user-checkable after the refresh.
        QVERIFY(model.flags(Tree().IndexOf(root + QStringLiteral("p"))).testFlag(Qt::ItemIsUserCheckable));
    }

    void systemFolderCheckAsksBeforeSearching_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("searchAnyway");
        QTest::addColumn<bool>("goOn");
        QTest::addColumn<bool>("excludeAll");
        // Return with "No" replaces excluded with every system folder; Return with "Yes" empties
        // it; Cancel makes the check return false so the search does not start.
        QTest::newRow("do not search them") << "btnReturn" << false << true << true;
        QTest::newRow("search them anyway") << "btnReturn" << true << true << false;
        QTest::newRow("choose again") << "btnCancel" << false << false << false;
    }
    void systemFolderCheckAsksBeforeSearching()
    {
        QFETCH(QString, button);
        QFETCH(bool, searchAnyway);
        QFETCH(bool, goOn);
        QFETCH(bool, excludeAll);
        // With the root ticked, the warning lists every folder SystemFolders returns, one per
        // line.
        page_->TickFolder(QStringLiteral("/"));
        QString listed;
        bool noAtStart = false;
        test::OnNextModal([&](QWidget* dialog) {
            listed = Child<QPlainTextEdit>(*dialog, "memDir")->toPlainText();
            noAtStart = Child<QRadioButton>(*dialog, "rbtNo")->isChecked();
            if (searchAnyway)
                Child<QRadioButton>(*dialog, "rbtYes")->click();
            Child<QPushButton>(*dialog, button.toLatin1().constData())->click();
        });
        // Starts with an entry, so the test sees that CheckSystemFolders replaces what was there.
        TPaths excluded{"/stale/"};
        QCOMPARE(page_->CheckSystemFolders(excluded), goOn);
        QVERIFY(noAtStart);
        QStringList systemFolders;
        TPaths expectedExcluded;
        for (const std::string& folder : SystemFolders()) {
            systemFolders << QString::fromStdString(folder);
            if (excludeAll)
                expectedExcluded.push_back(folder);
        }
        QCOMPARE(listed, systemFolders.join(u'\n'));
        // excluded is not compared when the check returned false.
        if (goOn)
            QCOMPARE(excluded, expectedExcluded);
    }

    // Which ticks and list entries lead to the warning (with "search anyway" pressed).
    void systemFolderCheckMatches_data()
    {
        QTest::addColumn<QString>("ticked");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<bool>("tunedMode");
        QTest::addColumn<QString>("matched");
        // A ticked folder matches only when it is itself a system folder, not when it lies below
        // one as "/usr/share" does.
        QTest::newRow("a system folder") << "/etc" << "" << false << "/etc/";
        QTest::newRow("below a system folder") << "/usr/share" << "" << false << "";
        QTest::newRow("ordinary folder") << "/home" << "" << false << "";
        QTest::newRow("tuned mode still reads the tree") << "/etc" << "" << true << "/etc/";
        // Listed "/var" matches "/var/lib/", a system folder below it; tuned mode reads both tree
        // and list, simple mode ignores the list.
        QTest::newRow("tuned mode reads its list") << "" << "/var" << true << "/var/lib/";
        QTest::newRow("list not read in simple mode") << "" << "/var" << false << "";
    }
    void systemFolderCheckMatches()
    {
        QFETCH(QString, ticked);
        QFETCH(QString, listed);
        QFETCH(bool, tunedMode);
        QFETCH(QString, matched);
        if (!ticked.isEmpty())
            page_->TickFolder(ticked);
        // listed may be empty, and an empty path adds nothing.
        page_->AddTunedFolder(listed);
        if (tunedMode)
            SimpleMode().click();
        // When no warning is expected the watcher closes any dialog that appears, so the test
        // fails on the count instead of hanging; otherwise the callback answers it.
        TDialogWatch watch(matched.isEmpty());
        QString shown;
        if (!matched.isEmpty())
            test::OnNextModal([&](QWidget* dialog) {
                shown = Child<QPlainTextEdit>(*dialog, "memDir")->toPlainText();
                Child<QRadioButton>(*dialog, "rbtYes")->click();
                Child<QPushButton>(*dialog, "btnReturn")->click();
            });
        TPaths excluded;
        QVERIFY(page_->CheckSystemFolders(excluded));
        QCOMPARE(watch.Shown, matched.isEmpty() ? 0 : 1);
        QCOMPARE(shown, matched);
        // Answering "Yes" means nothing is excluded.
        QVERIFY(excluded.empty());
    }

    void systemFolderWarningSwitchedOff()
    {
        page_->TickFolder(QStringLiteral("/"));
        // Switched off in the dialog itself, then no dialog any more.
        test::OnNextModal([](QWidget* dialog) {
            Child<QCheckBox>(*dialog, "cbxNoShowAfter")->click();
            Child<QPushButton>(*dialog, "btnReturn")->click();
        });
        TPaths excluded;
        QVERIFY(page_->CheckSystemFolders(excluded));
        // The first answer keeps the default "No", so every system folder is excluded; the warning
        // is then switched off, and the next check shows no dialog and empties excluded.
        QCOMPARE(excluded.size(), SystemFolders().size());
        QCOMPARE(ReadBoolValue(QStringLiteral("ShowDialogWarningSystemDirectory"), true), false);
        TDialogWatch watch;
        QVERIFY(page_->CheckSystemFolders(excluded));
        QCOMPARE(watch.Shown, 0);
        QVERIFY(excluded.empty());
    }

    void archiveNoticeShownWhenTicked()
    {
        QCheckBox& archive = *page_->archiveBox();
        QCOMPARE(archive.objectName(), QStringLiteral("cbxSearchArchive"));
        TDialogWatch watch;
        // While creating, ticking the archive box opens no notice.
        page_->SetCreating(true);
        archive.click();
        QCOMPARE(watch.Shown, 0);
        page_->SetCreating(false);
        archive.click();
        QCOMPARE(watch.Shown, 0);
        // Unticking opens nothing either; the notice appears only when the box becomes ticked
        // outside creation.
        archive.click();
        QCOMPARE(watch.Shown, 1);
        archive.click();
        QCOMPARE(watch.Shown, 1);
    }

    void archiveNoticeCanBeSwitchedOff()
    {
        QString comment;
        test::OnNextModal([&](QWidget* dialog) {
            comment = Child<QLabel>(*dialog, "lblComment")->text();
            Child<QCheckBox>(*dialog, "cbxNoShowAfter")->click();
            Child<QPushButton>(*dialog, "btnOK")->click();
        });
        page_->archiveBox()->click();
        // Only the first ten characters of text 2048 are compared, so the label may go on past
        // them.
        QVERIFY(comment.startsWith(texts_.GetText(QStringLiteral("2048")).left(10)));
        QCOMPARE(ReadBoolValue(QStringLiteral("ShowDialogWarningArchive"), true), false);
        TDialogWatch watch;
        page_->archiveBox()->click();
        page_->archiveBox()->click();
        // With the notice switched off, neither unticking nor ticking again opens a dialog.
        QCOMPARE(watch.Shown, 0);
    }
};

// QTEST_MAIN creates the application and runs each private slot as a test.
QTEST_MAIN(FoldersPageTest)
#include "FoldersPageTest.moc"
