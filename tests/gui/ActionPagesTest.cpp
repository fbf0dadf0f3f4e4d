// Acting on a result through the window, as a user would: mark copies, pick an
// action, run it, read the report; then restore moved files from their folder.

#include "app/DMMain.h"
#include "app/Main.h"
#include "fixtures/ArchiveBytes.h"
#include "fixtures/TempTree.h"
#include "gui/GuiTestSupport.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>

#include <fcntl.h>
#include <fstream>
#include <linux/magic.h>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <sys/vfs.h>

using namespace ts;
using namespace ts::gui;
using ts::test::Exists;
using ts::test::ReadAll;

namespace {

// Three copies of one text in three folders and a file of its own.
struct TCopiesTree {
    // Declared before the paths because members are built in declaration order and each path below
    // calls tree.File. The same holds for outside, which must exist before target is built.
    test::TempTree tree;
    // Three files with the same 14 bytes of text, so a content search puts them in one group. The
    // second name holds a space.
    std::string first = tree.File("a/report.txt", "the same words");
    std::string second = tree.File("b/report copy.txt", "the same words");
    std::string third = tree.File("c/report.txt", "the same words");
    // Outside the searched tree, as a move's target must be.
    test::TempTree outside;
    // Ends in a slash so that target plus an absolute path without its first slash nests that
    // whole path under keep. For example, keep/ followed by tmp/t/a/report.txt.
    std::string target = outside.Folder("keep") + "/";
    // Created in the body, after the members, inside the searched tree but with text no other file
    // has. It forms no group, so the search shows only the three copies.
    TCopiesTree() { tree.File("a/unique.txt", "only here"); }
};

} // namespace

// window_, Control, Page, Next, Back, OpenWindow, CloseWindow, SearchFolder and GoToFolders come
// from the private fixture base. Each slot works on the window opened in init.
class ActionPagesTest : public QObject, private test::TMainWindowFixture {
    Q_OBJECT

private:
    // Looked up again on every call, so it gives the model the result tree shows at that moment.
    QAbstractItemModel* Results() const { return Control<QTreeView>("trvResult")->model(); }
    // The cell of the file shown n-th, over the group lines.
    QModelIndex FileCell(int row, int column) const { return test::ResultFileRows(*Results()).at(row).siblingAtColumn(column); }
    // The whole text of a report control: memLog for an action run and memRestoreLog for a
    // restore.
    QString Log(const char* name) const { return Control<QTextEdit>(name)->toPlainText(); }

    // A content search of the tree, shown on the results page.
    void Search(const TCopiesTree& copies)
    {
        // Searches the tree root only, so the target folder under outside is never part of the
        // search.
        SearchFolder(QString::fromStdString(copies.tree.Root()));
        // Counts file rows only: the three equal files. unique.txt has no partner and shows no
        // row.
        QCOMPARE(test::ResultFileRows(*Results()).size(), 3);
    }
    // Ticks the rows' check boxes as a click does.
    void Mark(std::initializer_list<int> rows)
    {
        // setData gives false for a row without a check box, which fails the check. A failed
        // QVERIFY here returns only from Mark, so the caller goes on, but the test is already
        // failed.
        for (int row : rows)
            QVERIFY(Results()->setData(FileCell(row, 0), Qt::Checked, Qt::CheckStateRole));
    }
    QString PathOfRow(int row) const
    {
        // The folder cell followed by the name cell, so the folder text must end in a separator.
        // For example, /root/b/ and report copy.txt give /root/b/report copy.txt.
        return FileCell(row, 1).data().toString() + FileCell(row, 0).data().toString();
    }
    // From the results to the action page, with the action ticked.
    void ChooseAction(const char* action)
    {
        // Next from the results page, where Search leaves the window.
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsAction"));
        Control<QRadioButton>(action)->setChecked(true);
    }
    // The move or copy of the marked files into the tree's target folder, run to its report.
    void RunIntoTarget(const char* action, const TCopiesTree& copies)
    {
        ChooseAction(action);
        Next();
        // A move or copy asks for its folder on a page of its own before it runs.
        QCOMPARE(Page(), window_->PageNamed("tbsOpenMoveFolder"));
        Control<QLineEdit>("edtFolder")->setText(QString::fromStdString(copies.target));
        Next();
        // With the grace set to zero in init, the run has finished here, so callers read the
        // report at once.
        QCOMPARE(Page(), window_->PageNamed("tbsLog"));
    }
    // The delete of the second file chosen and its question answered Yes; the run then
    // waits two seconds before it touches anything.
    void ChooseSlowDelete(const TCopiesTree& copies, test::MessageLog& messages)
    {
        Search(copies);
        Mark({1});
        // Long enough that a timer at 100 ms fires while the run still waits, before any file is
        // touched.
        window_->SetActionGraceMs(2000);
        ChooseAction("rbtActionDelete");
        // Queued before Next so that the delete's question is answered Yes when it comes.
        messages.AnswerNext(true);
    }

private Q_SLOTS:
    void init()
    {
        // Each slot starts on a new window, which cleanup closes, so marks and pages never carry
        // over from one slot to the next.
        OpenWindow();
        // No waiting before a run, so every slot except the two that call ChooseSlowDelete sees
        // its report as soon as the log page shows.
        window_->SetActionGraceMs(0);
    }
    void cleanup() { CloseWindow(); }

    // Moves two of the three copies and checks the report and the result list. It then restores
    // both from the target folder and saves the restore report.
    void moveThenRestoreGivesBackEveryFile()
    {
        test::MessageLog messages;
        TCopiesTree copies;
        Search(copies);
        // Row 0 stays unmarked, so the group keeps one copy and no whole-group question is asked,
        // which the empty message list below confirms.
        Mark({1, 2});
        // Taken before the run, while both rows still name files that exist.
        const std::string moved[] = {PathOfRow(1).toStdString(), PathOfRow(2).toStdString()};
        RunIntoTarget("rbtActionMove", copies);
        QVERIFY(messages.Texts.isEmpty());
        const QStringList lines = Log("memLog").split(QLatin1Char('\n'));
        // The prefix check comes first so that a failure prints every report line joined by |.
        QVERIFY2(lines.value(0).startsWith(window_->Text("20119")), qPrintable(lines.join('|')));
        // Two 14-byte files make 28 bytes, which the report gives as 0.02 KB.
        QCOMPARE(lines.value(0), window_->Text("20119") + QStringLiteral(" 0.02 KB"));
        QCOMPARE(lines.value(1), QString());
        // The third line is the heading above the file lines, with a trailing space.
        QCOMPARE(lines.value(2), window_->Text("20120") + QLatin1Char(' '));
        for (const std::string& path : moved) {
            QVERIFY(lines.contains(QString::fromStdString(path) + QStringLiteral(" - ok")));
            QVERIFY(!Exists(path));
            // A move keeps the whole original path under the target: /r/a/report.txt lands at
            // target followed by r/a/report.txt.
            QCOMPARE(ReadAll(copies.target + path.substr(1)), std::string("the same words"));
        }
        // The report is the last page of a run, so Next is disabled.
        QVERIFY(!Control<QPushButton>("btnNext")->isEnabled());
        test::SaveShot(*window_, QStringLiteral("action-report"));

        // Back on the results, the moved files are grey and carry no check box.
        Back();
        QCOMPARE(Page(), window_->PageNamed("tbsResults"));
        int removed = 0;
        for (const QModelIndex& row : test::ResultFileRows(*Results()))
            removed += row.data(Qt::CheckStateRole).isValid() ? 0 : 1;
        // Both moved rows stay in the list, each without a check box, because their check state is
        // not a valid value.
        QCOMPARE(removed, 2);
        // The group line and the status count the one file left, not the moved ones.
        QVERIFY2(Results()->index(0, 0).data().toString().startsWith(QStringLiteral("Files: 1, size: 0.01 KB")),
                 qPrintable(Results()->index(0, 0).data().toString()));
        // 0 of 1: the two moved files were marked but no longer count, and the one file left is
        // unmarked.
        const QString left = Control<QLabel>("lblResultStatus")->text();
        QVERIFY2(left.startsWith(QStringLiteral("Marked 0 of 1,")), qPrintable(left));
        test::SaveShot(*window_, QStringLiteral("action-results-after"));

        // The restore task lists the folder and puts every file back.
        window_->ShowPage(window_->PageNamed("tbsFirst"));
        Control<QRadioButton>("rbtFirstRecovery")->setChecked(true);
        Next();
        // The restore reads the same folder that the move wrote into.
        Control<QLineEdit>("edtFolderRestore")->setText(QString::fromStdString(copies.target));
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsRestoreFiles"));
        // The file list is filled after the page shows, so QTRY polls until Next is enabled or its
        // timeout runs out.
        QTRY_VERIFY(Control<QPushButton>("btnNext")->isEnabled());
        Control<QAction>("btnRestoreSelectAll")->trigger();
        const QString status = Control<QStatusBar>("barRestoreFiles")->findChild<QLabel*>()->text();
        // Both moved files are listed, and Select all marks both.
        QVERIFY2(status.startsWith(QStringLiteral("Marked 2 of 2")), qPrintable(status));
        // Opens every folder level so the screenshot shows the files themselves.
        Control<QTreeView>("trvRestoreFiles")->expandAll();
        test::SaveShot(*window_, QStringLiteral("restore-files"));
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsRestoreLog"));
        test::SaveShot(*window_, QStringLiteral("restore-report"));
        const QString report = Log("memRestoreLog");
        // The restore report opens with its own heading and the same 28 bytes, shown as 0.02 KB.
        QVERIFY2(report.startsWith(window_->Text("2515") + QStringLiteral(" 0.02 KB")), qPrintable(report));
        for (const std::string& path : moved) {
            QVERIFY(report.contains(QString::fromStdString(path) + QStringLiteral(" - ok")));
            // Each file is back at its first path with its text unchanged.
            QCOMPARE(ReadAll(path), std::string("the same words"));
        }

        // A temporary folder, removed with its contents when saved goes out of scope at the end of
        // the slot.
        QTemporaryDir saved;
        const QString rtf = saved.filePath(QStringLiteral("report.rtf"));
        QVERIFY(window_->SaveRestoreLog(rtf));
        QFile file(rtf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // An RTF file begins with {\rtf1, so this shows the log was written as RTF.
        QVERIFY(file.readAll().startsWith("{\\rtf1"));
        // Back from the restore report returns to the first page, not to the file list.
        Back();
        QCOMPARE(Page(), window_->PageNamed("tbsFirst"));
    }

    // The copy marked becomes a hard link to the copy that stays, chosen on the page.
    void linkReplacesTheMarkedCopyByTheChosenKind()
    {
        test::MessageLog messages;
        TCopiesTree copies;
        Search(copies);
        // Only row 1 is marked, so two copies of the group stay unmarked.
        Mark({1});
        const std::string marked = PathOfRow(1).toStdString();
        ChooseAction("rbtActionLink");
        QVERIFY(Control<QRadioButton>("rbtActionLink")->isEnabled());
        // isVisibleTo asks whether the label would show once the window does, so it does not
        // depend on the window being on screen.
        QVERIFY(!Control<QLabel>("lblLinkUnavailable")->isVisibleTo(window_.get()));
        // Index 1 of the kind list. The link count of 2 checked below is what a hard link gives.
        Control<QComboBox>("cbxLinkKind")->setCurrentIndex(1);
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsLog"));
        QVERIFY2(Log("memLog").contains(QString::fromStdString(marked) + QStringLiteral(" - ok")), qPrintable(Log("memLog")));
        struct stat linked {};
        QCOMPARE(stat(marked.c_str(), &linked), 0);
        // Two names for one inode: the marked path and the copy it was linked to.
        QCOMPARE(static_cast<int>(linked.st_nlink), 2);
        // The marked path still reads the shared text.
        QCOMPARE(ReadAll(marked), std::string("the same words"));
    }

    // A file system that cannot share blocks (the test tree's ext4 or tmpfs) refuses,
    // and the line says so in the window's language.
    void aRefusedLinkSaysWhyInTheWindowsLanguage()
    {
        test::MessageLog messages;
        TCopiesTree copies;
        Search(copies);
        Mark({1});
        const std::string marked = PathOfRow(1).toStdString();
        struct statfs fileSystem {};
        // statfs gives the file-system type of the tree, compared below with the magic numbers
        // that linux/magic.h names for XFS and Btrfs.
        QCOMPARE(statfs(marked.c_str(), &fileSystem), 0);
        if (fileSystem.f_type == XFS_SUPER_MAGIC || fileSystem.f_type == BTRFS_SUPER_MAGIC)
            QSKIP("the test tree's file system shares blocks");
        ChooseAction("rbtActionLink");
        // Index 0 is the kind this slot expects any other file system to refuse.
        Control<QComboBox>("cbxLinkKind")->setCurrentIndex(0);
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsLog"));
        // The error text is taken through window_->Text, so the check holds in whatever language
        // the window uses. The line has the form path - error:"text".
        QVERIFY2(Log("memLog").contains(QString::fromStdString(marked) + QStringLiteral(" - error:\"")
                                        + window_->Text("20822") + QLatin1Char('"')),
                 qPrintable(Log("memLog")));
        // A refused link leaves the marked file as it was.
        QCOMPARE(ReadAll(marked), std::string("the same words"));
    }

    // A target folder inside the searched tree is refused with a single message, and the window
    // stays on the folder page.
    void aMoveTargetInsideTheSearchIsRefused()
    {
        test::MessageLog messages;
        TCopiesTree copies;
        Search(copies);
        Mark({1});
        const std::string marked = PathOfRow(1).toStdString();
        ChooseAction("rbtActionMove");
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsOpenMoveFolder"));
        // Folder creates the folder inside the searched root, so the target would lie among the
        // files searched.
        Control<QLineEdit>("edtFolder")->setText(QString::fromStdString(copies.tree.Folder("inside")));
        Next();
        // Exactly one message, the refusal, and the page does not move on.
        QCOMPARE(messages.Texts, QStringList{window_->Text("2529")});
        QCOMPARE(Page(), window_->PageNamed("tbsOpenMoveFolder"));
        // Nothing was moved.
        QCOMPARE(ReadAll(marked), std::string("the same words"));
    }

    // A copy frees no space: the progress page names the copy and the report gives
    // the size copied. No whole-group question: nothing goes.
    void copySaysWhatItDoes()
    {
        test::MessageLog messages;
        TCopiesTree copies;
        Search(copies);
        // Marks all three copies. A copy brings no whole-group question, which the empty message
        // list after the run confirms.
        Control<QAction>("btnSelectAll")->trigger();
        RunIntoTarget("rbtActionCopy", copies);
        QVERIFY(messages.Texts.isEmpty());
        // The progress-page texts of a copy, unlike the ones of a delete checked in
        // copiedFilesStayInTheirGroups.
        QCOMPARE(Control<QLabel>("lblDeletingTop")->text(), window_->Text("20150"));
        QCOMPARE(Control<QGroupBox>("boxDeletingClient")->title(), window_->Text("20151"));
        const QStringList lines = Log("memLog").split(QLatin1Char('\n'));
        // Three 14-byte files make 42 bytes, shown as 0.04 KB.
        QCOMPARE(lines.value(0), window_->Text("20152") + QStringLiteral(" 0.04 KB"));
        // Every copy lands under the target at its full original path.
        for (const std::string& path : {copies.first, copies.second, copies.third})
            QCOMPARE(ReadAll(copies.target + path.substr(1)), std::string("the same words"));
    }

    // A copied file stays in its group as the user left it, and a later delete run
    // speaks of freeing space again.
    void copiedFilesStayInTheirGroups()
    {
        test::MessageLog messages;
        TCopiesTree copies;
        Search(copies);
        Mark({1});
        // The path of the copied row, checked again after the later delete removes it.
        const std::string copied = PathOfRow(1).toStdString();
        RunIntoTarget("rbtActionCopy", copies);
        QVERIFY(Log("memLog").contains(QString::fromStdString(copied) + QStringLiteral(" - ok")));

        Back();
        QCOMPARE(Page(), window_->PageNamed("tbsResults"));
        // A copy removes nothing, so all three rows remain.
        QCOMPARE(test::ResultFileRows(*Results()).size(), 3);
        // The group line still counts 3 files and 42 bytes.
        QVERIFY(Results()->index(0, 0).data().toString().startsWith(QStringLiteral("Files: 3, size: 0.04 KB")));
        for (int row = 0; row < 3; ++row) {
            // Row 1 keeps its mark from before the copy, and the other rows stay unmarked.
            QCOMPARE(FileCell(row, 0).data(Qt::CheckStateRole).toInt(), int(row == 1 ? Qt::Checked : Qt::Unchecked));
            // No row is grey, unlike the rows of files a move has taken away.
            QVERIFY(FileCell(row, 0).data(Qt::ForegroundRole).value<QColor>() != QColor(Qt::gray));
        }

        // The same marked row is now deleted; its progress texts are those of a run that frees
        // space.
        ChooseAction("rbtActionDelete");
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsLog"));
        QCOMPARE(Control<QLabel>("lblDeletingTop")->text(), window_->Text("20107"));
        QCOMPARE(Control<QGroupBox>("boxDeletingClient")->title(), window_->Text("20108"));
        // The same heading as the move report in moveThenRestoreGivesBackEveryFile.
        QVERIFY(Log("memLog").startsWith(window_->Text("20119")));
        QVERIFY(!Exists(copied));
    }

    // With archives looked into, the automatic selection keeps a real copy of each
    // group: docs.zip holds a third copy of report.txt and the only other copy of solo.txt.
    void automaticSelectionKeepsARealCopyBesideAnArchive()
    {
        test::MessageLog messages;
        test::TempTree tree;
        // Two real copies of report.txt and one real solo.txt. The archive adds one member copy of
        // each.
        const std::string first = tree.File("a/report.txt", "the same words");
        const std::string second = tree.File("b/report.txt", "the same words");
        const std::string solo = tree.File("c/solo.txt", "only one real copy");
        const std::string archive = tree.File(
            "docs.zip", test::ArchiveBytes({{"report.txt", "the same words"}, {"solo.txt", "only one real copy"}}));
        // A CRC search of the tree, set up on the folders page.
        GoToFolders(QString::fromStdString(tree.Root()), {"cbxSearchMethodCrc"});
        // Whatever modal window opens next is closed with its OK button, so the slot does not
        // block on it.
        test::OnNextModal([](QWidget* notice) { test::Child<QPushButton>(*notice, "btnOK")->click(); });
        Control<QCheckBox>("cbxSearchArchive")->setChecked(true);
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsResults"));
        const QModelIndexList rows = test::ResultFileRows(*Results());
        // Five file rows: the three real files and the two archive members.
        QCOMPARE(rows.size(), 5);

        // "Automatic selection" with its defaults.
        test::OnNextModal([](QWidget* marker) { test::Child<QPushButton>(*marker, "btnCriterionsOk")->click(); });
        // The criteria window this action opens is accepted as it stands by the handler registered
        // just above.
        Control<QAction>("btnSelectAutomatically")->trigger();
        QStringList marked;
        for (int row = 0; row < rows.size(); ++row) {
            // Rows whose folder text contains " -> " are archive members.
            const bool member = FileCell(row, 1).data().toString().contains(QStringLiteral(" -> "));
            // Members carry no check box, and every real file does.
            QCOMPARE(FileCell(row, 0).data(Qt::CheckStateRole).isValid(), !member);
            if (FileCell(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked)
                marked << PathOfRow(row);
        }
        // A single mark, on one of the two real report.txt copies, so the other stays. solo.txt
        // stays unmarked because its only other copy is inside the archive.
        QCOMPARE(marked.size(), 1);
        QVERIFY2(marked.first() == QString::fromStdString(first) || marked.first() == QString::fromStdString(second),
                 qPrintable(marked.join(QLatin1Char(' '))));

        // Every real copy marked and the archive changed since the search, so its copies
        // are not checked to stay: the question says that only they would remain.
        Control<QAction>("btnSelectAll")->trigger();
        // Leaves the access time alone (UTIME_OMIT) and sets the modification time to
        // 2,000,000,000 seconds, so the archive no longer matches what the search saw.
        const struct timespec later[2] = {{0, UTIME_OMIT}, {2'000'000'000, 0}};
        QCOMPARE(utimensat(AT_FDCWD, archive.c_str(), later, 0), 0);
        // Select all has marked the three real files, since members have no box, and the delete
        // then asks its question.
        ChooseAction("rbtActionDelete");
        Next();
        // No Yes was queued, so the page stays on the action, and every real file is still there
        // below.
        QCOMPARE(Page(), window_->PageNamed("tbsAction"));
        QCOMPARE(messages.Kinds, QList<TMessageKind>{TMessageKind::Confirm});
        // CountedText with 2 means two groups would keep no real copy.
        QVERIFY(messages.Texts.first().startsWith(window_->CountedText("20128", 2)));
        QVERIFY2(messages.Texts.first().contains(FormatText(window_->Text("20153"), {QString::fromStdString(archive)})),
                 qPrintable(messages.Texts.first()));
        QVERIFY(Exists(first) && Exists(second) && Exists(solo));
    }

    // A file in the restore folder whose former place is taken shows in red. Restoring it with
    // cbxRestoreCopyExist unticked ends in an error and leaves both files.
    void restoreShowsTakenPlacesAndKeepsThemWhenAsked()
    {
        test::MessageLog messages;
        TCopiesTree copies;
        // A moved file whose former place is taken again, in a folder that still exists.
        copies.outside.File("keep" + copies.first, "moved earlier");
        // Straight to the restore task, without a search or a move first.
        window_->ShowPage(window_->PageNamed("tbsFirst"));
        Control<QRadioButton>("rbtFirstRecovery")->setChecked(true);
        Next();
        Control<QLineEdit>("edtFolderRestore")->setText(QString::fromStdString(copies.target));
        Next();
        // Waits for the file list to fill.
        QTRY_VERIFY(Control<QPushButton>("btnNext")->isEnabled());
        auto* tree = Control<QTreeView>("trvRestoreFiles");
        tree->expandAll();
        QModelIndex file = tree->model()->index(0, 0);
        // Walks down from the first top row through the last child at each level until it reaches
        // a row without children, which is the file.
        while (tree->model()->rowCount(file) > 0)
            file = tree->model()->index(tree->model()->rowCount(file) - 1, 0, file);
        QCOMPARE(file.data().toString(), QStringLiteral("report.txt"));
        // Red marks that a file already sits at this file's former path.
        QCOMPARE(file.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QVERIFY(!tree->model()->index(0, 0).data(Qt::CheckStateRole).isValid()); // folders have no box

        // btnRestoreSelect marks the current row, so the file is made current first.
        tree->setCurrentIndex(file);
        Control<QAction>("btnRestoreSelect")->trigger();
        QCOMPARE(file.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        test::SaveShot(*window_, QStringLiteral("restore-taken-place"));
        // Unticked; the run below then ends in an error for this file and leaves both files as
        // they were.
        Control<QCheckBox>("cbxRestoreCopyExist")->setChecked(false);
        // The file was put there by hand, so no record names it: the window asks first.
        messages.AnswerNext(true);
        Next();
        // The question names the former path.
        QVERIFY2(messages.Texts.value(0).contains(QString::fromStdString(copies.first)),
                 qPrintable(messages.Texts.join('|')));
        QCOMPARE(Page(), window_->PageNamed("tbsRestoreLog"));
        QVERIFY2(Log("memRestoreLog").contains(QString::fromStdString(copies.first) + QStringLiteral(" - error:\"")
                                               + window_->Text("20126") + QLatin1Char('"')),
                 qPrintable(Log("memRestoreLog")));
        // The former place keeps its copy, and the file in the restore folder stays as well.
        QCOMPARE(ReadAll(copies.first), std::string("the same words"));
        QCOMPARE(ReadAll(copies.target + copies.first.substr(1)), std::string("moved earlier"));
    }

    // Deleting every copy of a group needs a Yes; with no answer queued the first try deletes
    // nothing.
    void everyCopyOfAGroupNeedsAYes()
    {
        test::MessageLog messages;
        TCopiesTree copies;
        Search(copies);
        // All three copies are marked, so the whole group would go.
        Control<QAction>("btnSelectAll")->trigger();
        ChooseAction("rbtActionDelete");
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsAction"));
        QCOMPARE(messages.Kinds, QList<TMessageKind>{TMessageKind::Confirm});
        // CountedText with 1 means one group would lose every copy, and the question names a path
        // from it.
        QVERIFY(messages.Texts.first().startsWith(window_->CountedText("20128", 1)));
        QVERIFY(messages.Texts.first().contains(QString::fromStdString(copies.first)));
        QVERIFY(Exists(copies.first) && Exists(copies.second) && Exists(copies.third));

        // A Yes for the second try.
        messages.AnswerNext(true);
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsLog"));
        QVERIFY(!Exists(copies.first) && !Exists(copies.second) && !Exists(copies.third));
        // No group is left: Back leads to the start.
        Back();
        QCOMPARE(Page(), window_->PageNamed("tbsFirst"));
    }

    void aFileChangedSinceTheSearchIsNotTouched()
    {
        test::MessageLog messages;
        TCopiesTree copies;
        Search(copies);
        Mark({2});
        const std::string path = PathOfRow(2).toStdString();
        // The temporary stream is closed at the end of this statement, so the appended text is on
        // disk before the run checks the file.
        std::ofstream(path, std::ios::app) << " and more";
        ChooseAction("rbtActionDelete");
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsLog"));
        // The file no longer matches what the search saw, so it gets an error line and is kept.
        QVERIFY(Log("memLog").contains(QString::fromStdString(path) + QStringLiteral(" - error:\"")
                                       + window_->Text("20123") + QLatin1Char('"')));
        QVERIFY(Exists(path));
        // It stays marked and in its group.
        Back();
        // Row 2 is the same file as before, still marked.
        QCOMPARE(FileCell(2, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    }

    // Moves one copy to the trash under HOME and checks the record kept there.
    void trashKeepsWhereTheFileCameFrom()
    {
        test::MessageLog messages;
        TCopiesTree copies;
        Search(copies);
        Mark({0});
        const std::string path = PathOfRow(0).toStdString();
        ChooseAction("rbtActionDeleteToRecicly");
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsLog"));
        QVERIFY2(Log("memLog").contains(QStringLiteral(" - ok")), qPrintable(Log("memLog")));
        QVERIFY(!Exists(path));
        // The trash folder expected under HOME, with files/ for the content and info/ for a
        // .trashinfo record.
        const std::string trash = qEnvironmentVariable("HOME").toStdString() + "/.local/share/Trash/";
        const std::string name = path.substr(path.rfind('/') + 1);
        // The record's Path= line holds the file's original full path.
        QVERIFY(ReadAll(trash + "info/" + name + ".trashinfo").find("Path=" + path) != std::string::npos);
        QCOMPARE(ReadAll(trash + "files/" + name), std::string("the same words"));
        // Removes both trash entries so the trash is left as the slot found it.
        unlink((trash + "files/" + name).c_str());
        unlink((trash + "info/" + name + ".trashinfo").c_str());
    }

    // A stop within the grace period ends the run before it touches any file.
    void stopDuringTheGraceTouchesNothing()
    {
        test::MessageLog messages;
        TCopiesTree copies;
        ChooseSlowDelete(copies, messages);
        // Fires 100 ms into the 2000 ms grace. A timer fires only while an event loop turns, so
        // Next must keep processing events during the run.
        QTimer::singleShot(100, this, [this] { Back(); }); // Back is Stop while it runs
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsLog"));
        const QStringList lines = Log("memLog").split(QLatin1Char('\n'));
        // Four report lines, the last being the message that the run was stopped.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.last(), window_->Text("20652"));
        QVERIFY(Exists(copies.second) && Exists(copies.first) && Exists(copies.third));
        // The & that marks the shortcut letter is removed before the compare.
        QCOMPARE(Control<QPushButton>("btnNext")->text().remove(u'&'), QStringLiteral("Next"));
    }

    void closingDuringARunEndsTheProgram()
    {
        test::MessageLog messages;
        TCopiesTree copies;
        ChooseSlowDelete(copies, messages);
        // The window is the timer's context object, so the call is dropped if the window is
        // destroyed first.
        QTimer::singleShot(100, window_.get(), [this] { window_->close(); });
        Next();
        // Closing during a run hides the window, and QTRY waits for that.
        QTRY_VERIFY(!window_->isVisible());
        // The grace had not ended, so the marked file is still there.
        QVERIFY(Exists(copies.second));
        // Exactly one message, taken from the window's texts.
        QCOMPARE(messages.Texts, QStringList{window_->Text("2047")});
    }
};

QTEST_MAIN(ActionPagesTest)
#include "ActionPagesTest.moc"
