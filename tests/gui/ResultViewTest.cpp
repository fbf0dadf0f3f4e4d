// The results page: fill, cell texts and colours, header sort, status text,
// folder grid and the manual selection commands. Rows are counted as the view shows
// files, over the group lines between them.

#include "GuiTestSupport.h"

#include "results/ResultsPage.h"

#include "engine/SearchOptions.h"
#include "engine/UsePropertyFile.h"
#include "filter/SearchFilter.h"

#include <QAction>
#include <QHeaderView>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

#include <memory>
#include <utility>

using namespace ts;
using namespace ts::gui;

// The fixture provides list_, texts_, page_, NewList, OpenPage and Status, used throughout.
class ResultViewTest : public QObject, private test::TResultsPageFixture {
    Q_OBJECT
private:

    // Adds a file outside any archive and gives it a group under the given method. Only method 1
    // files go into rows_, the rows fill() shows. Files of other methods stay in the list, where
    // the status still counts them.
    std::int32_t add(const char* folder, const char* name, std::int64_t size, std::int32_t group, int method = 1)
    {
        const std::int32_t index = list_->AddFile(folder, name, kNoArchiveLink, size);
        (*list_)[index].Viewed.SetGroup(method, group);
        if (method == 1)
            rows_.push_back(index);
        return index;
    }
    // An archive and one file in it, as a third group; their indexes.
    std::pair<std::int32_t, std::int32_t> addArchiveWithMember()
    {
        // An archive's ArchiveLink points at itself. Its member's ArchiveLink points at the
        // archive. Both get group 2 under method 1 and are shown in that order.
        const std::int32_t archive = list_->AddFile("/arc/", "pack.zip", kNoArchiveLink, 4096);
        (*list_)[archive].ArchiveLink = archive;
        (*list_)[archive].Viewed.SetGroup(1, 2);
        const std::int32_t member = list_->AddFile("docs/", "m.txt", archive, 10);
        (*list_)[member].Viewed.SetGroup(1, 2);
        rows_.push_back(archive);
        rows_.push_back(member);
        return {archive, member};
    }
        QTreeView* tree() const { return page_->findChild<QTreeView*>(QStringLiteral("trvResult")); }
    QAbstractItemModel* model() const { return tree()->model(); }
    QAbstractItemModel* folders() const { return page_->findChild<QTreeView*>(QStringLiteral("grdFolderResult"))->model(); }
    // The cell of the view that shows the file row fileRow (group lines not counted).
    QModelIndex at(int fileRow, int column) const
    {
        // Past the last file row, value() gives an invalid index, so cells out of range read as an
        // invalid QVariant instead of failing.
        return test::ResultFileRows(*model()).value(fileRow).siblingAtColumn(column);
    }
    int fileRows() const { return static_cast<int>(test::ResultFileRows(*model()).size()); }
    QVariant cell(int row, int column, int role = Qt::DisplayRole) const { return at(row, column).data(role); }
    QString name(int row) const { return cell(row, 0).toString(); }
    QStringList names() const
    {
        QStringList shown;
        for (int row = 0; row < fileRows(); ++row)
            shown << name(row);
        return shown;
    }
    // Shows method 1 with rows_ in the order they were added, which is the grouping order.
    void fill() { page_->ShowMethod(1, rows_); }
    void select(int row) { tree()->setCurrentIndex(at(row, 0)); }
    void trigger(const char* action) { page_->findChild<QAction*>(QLatin1String(action))->trigger(); }
    // Reads the check state of the name column. A row without a check box counts as unmarked.
    bool marked(int row) const { return cell(row, 0, Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked; }
    // Returns -1 when no shown file has that name.
    int rowNamed(const QString& fileName) const
    {
        for (int row = 0; row < fileRows(); ++row)
            if (name(row) == fileName)
                return row;
        return -1;
    }

private Q_SLOTS:
    void init()
    {
        NewList();
        // A group of three then a group of two, in grouping order.
        add("/a/", "x1.txt", 1000, 0);
        add("/b/", "X2.txt", 999, 0);
        add("/a/", "x3.txt", 3000, 0);
        add("/b/", "y1.dat", 205718528, 1);
        add("/c/", "Y2.dat", 205718528, 1);
        // Only /a/ and /b/ get a folder group, so /c/ does not appear in the folder grid.
        list_->Folders.Print(list_->Folders.Intern("/a/")).SetGroup(1, 0);
        list_->Folders.Print(list_->Folders.Intern("/b/")).SetGroup(1, 0);
        // The page opens after the list is filled, so it sees all five files.
        OpenPage();
    }
    void cleanup() { page_.reset(); }

    // A fill starts its colouring with B. Rows 0-2 form one group and rows 3-4 the next.
    void fillColoursGroupsStartingWithB()
    {
        fill();
        QCOMPARE(fileRows(), 5);
        QVERIFY(!page_->IsEmpty());
        const QColor A(GroupColorA), B(GroupColorB);
        const QList<QColor> expected{B, B, B, A, A};
        for (int row = 0; row < 5; ++row)
            QCOMPARE(cell(row, 0, Qt::ForegroundRole).value<QColor>(), expected[row]);
    }

    void cellTexts()
    {
        addArchiveWithMember();
        fill();
        QCOMPARE(name(0), QStringLiteral("x1.txt"));
        QCOMPARE(cell(0, 1).toString(), QStringLiteral("/a/"));
        // X2.txt is 999 bytes, and 999/1024 = 0.9755…, shown as 0.97: the second decimal is cut,
        // not rounded. The next line's 205718528 bytes are exactly 200,897 KB.
        QCOMPARE(cell(1, 2).toString(), QStringLiteral("0.97 KB"));
        QCOMPARE(cell(3, 2).toString(), QStringLiteral("200,897.00 KB"));
        // The second group of the rows, whatever the engine's number for it.
        QCOMPARE(cell(3, 3).toString(), QStringLiteral("2"));
        // Rows 5 and 6 are the archive and its member. The member's folder column joins the
        // archive's path and the folder inside it with " -> ".
        QCOMPARE(cell(6, 1).toString(), QStringLiteral("/arc/pack.zip -> docs/"));
        // The archive has a check box like any file; its member has none.
        QVERIFY(cell(5, 0, Qt::CheckStateRole).isValid());
        QVERIFY(at(5, 0).flags() & Qt::ItemIsUserCheckable);
        QVERIFY(!cell(6, 0, Qt::CheckStateRole).isValid());
        QVERIFY(!(at(6, 0).flags() & Qt::ItemIsUserCheckable));
        QVERIFY(cell(0, 0, Qt::CheckStateRole).isValid());
        QVERIFY(!cell(0, 0, Qt::ToolTipRole).isValid());
        const QString hint = cell(0, 1, Qt::ToolTipRole).toString();
        // The tooltip of the folder column has five lines and starts with the full path. The name
        // column has no tooltip.
        QCOMPARE(hint.count(QLatin1Char('\n')), 4);
        QVERIFY(hint.startsWith(QStringLiteral("/a/x1.txt\n") + texts_->GetText(QStringLiteral("2639"))));
        QVERIFY(cell(6, 1, Qt::ToolTipRole).toString().startsWith(QStringLiteral("/arc/pack.zip -> docs/m.txt\n")));
        QVERIFY(hint.endsWith(texts_->GetText(QStringLiteral("2642")) + QLatin1Char(' ') + texts_->GetText(QStringLiteral("2638"))));
        (*list_)[rows_[0]].ReadOnly = (*list_)[rows_[0]].Hidden = true;
        // Setting ReadOnly and Hidden on the list entry changes the tooltip without a refill. Its
        // last line becomes the two attribute texts joined by a comma.
        QVERIFY(cell(0, 1, Qt::ToolTipRole).toString().endsWith(texts_->GetText(QStringLiteral("2630")) + QLatin1Char(',') + texts_->GetText(QStringLiteral("2631"))));
    }

    void headerSortDescendingThenAscending()
    {
        fill();
        QHeaderView* header = tree()->header();
        // Emitting the header signal stands in for a click. The first click on the name column
        // sorts descending.
        Q_EMIT header->sectionClicked(0);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        // Descending by name, ignoring case, puts Y2.dat first; its group follows it as one run.
        const QStringList descending{QStringLiteral("Y2.dat"), QStringLiteral("y1.dat"), QStringLiteral("x3.txt"), QStringLiteral("X2.txt"), QStringLiteral("x1.txt")};
        QCOMPARE(names(), descending);
        // After a sort the colouring starts with A, whereas a fill starts with B.
        QCOMPARE(cell(0, 0, Qt::ForegroundRole).value<QColor>(), QColor(GroupColorA));
        QCOMPARE(cell(2, 0, Qt::ForegroundRole).value<QColor>(), QColor(GroupColorB));

        Q_EMIT header->sectionClicked(0);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        const QStringList ascending{QStringLiteral("x1.txt"), QStringLiteral("X2.txt"), QStringLiteral("x3.txt"), QStringLiteral("y1.dat"), QStringLiteral("Y2.dat")};
        QCOMPARE(names(), ascending);
        QCOMPARE(cell(0, 0, Qt::ForegroundRole).value<QColor>(), QColor(GroupColorA));
        QCOMPARE(cell(4, 0, Qt::ForegroundRole).value<QColor>(), QColor(GroupColorB));

        // Another column continues from the current direction; a refill and a
        // re-applied sort keep it.
        Q_EMIT header->sectionClicked(2);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        // Both .dat files have the same size. The stable sort keeps y1.dat ahead of Y2.dat.
        QCOMPARE(name(0), QStringLiteral("y1.dat"));
        fill();
        // A refill returns to grouping order. ReapplySort then restores column 2 descending, the
        // sort that was active before the refill.
        QCOMPARE(name(0), QStringLiteral("x1.txt"));
        page_->ReapplySort();
        QCOMPARE(header->sortIndicatorSection(), 2);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(name(0), QStringLiteral("y1.dat"));
        QCOMPARE(name(2), QStringLiteral("x3.txt"));
    }

    void sortKeepsTheSelectedFile()
    {
        fill();
        select(1);
        Q_EMIT tree()->header()->sectionClicked(0);
        // The selection follows the file through the sort, and the page returns a pointer to that
        // same list entry.
        QCOMPARE(page_->SelectedResultFile(), &(*list_)[rows_[1]]);
    }

    void removedFile()
    {
        (*list_)[rows_[1]].Removed = true;
        fill();
        // Only the name column turns grey. The other columns keep the group colour.
        QCOMPARE(cell(1, 0, Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
        QCOMPARE(cell(1, 1, Qt::ForegroundRole).value<QColor>(), QColor(GroupColorB));
        QVERIFY(!cell(1, 0, Qt::CheckStateRole).isValid());
        QVERIFY(!(model()->flags(at(1, 0)) & Qt::ItemIsUserCheckable));
        // Mark-all skips the removed file, which also has no check box, so the status counts four
        // files still present.
        page_->SetRowsMark(TMarkRule::Mark);
        QVERIFY(!(*list_)[rows_[1]].Marked);
        // The removed file is neither marked nor counted among the files still there.
        QVERIFY(Status().startsWith(QStringLiteral("Marked 4 of 4")));
    }

    void statusCountsEveryMethod()
    {
        // This method 2 file is not shown, yet the status counts six files. The total of
        // 411,444,103 bytes divided by 1024 is 401,800.88 KB.
        add("/d/", "other.bin", 2048, 7, 2);
        fill();
        const QString expected = texts_->GetText(QStringLiteral("243")) + QStringLiteral("  ");
        QCOMPARE(Status(), QStringLiteral("Marked 0 of 6, 0.00 KB of 401,800.88 KB  "));
        // The text for this key must hold a %s placeholder that the status fills in.
        QVERIFY(expected.contains(QStringLiteral("%s")));
        (*list_)[rows_[0]].Marked = true;
        // A mark set on the list directly shows in the status only after UpdateResultStatus.
        page_->UpdateResultStatus();
        QCOMPARE(Status(), QStringLiteral("Marked 1 of 6, 0.97 KB of 401,800.88 KB  "));
    }

    void folderCheckMarksItsRows()
    {
        fill();
        // The grid shows the two folders that have a folder group.
        QCOMPARE(folders()->rowCount(), 2);
        QVERIFY(page_->findChild<QWidget*>(QStringLiteral("gbxFolderResult"))->isVisible());
        const QModelIndex folderA = folders()->index(0, 0);
        QCOMPARE(folderA.data().toString(), QStringLiteral("/a/"));
        QCOMPARE(folderA.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
        // Ticking /a/ marks its files x1.txt (row 0) and x3.txt (row 2), in the view and in the
        // list. X2.txt in /b/ stays unmarked.
        QVERIFY(folders()->setData(folderA, Qt::Checked, Qt::CheckStateRole));
        QVERIFY(marked(0) && marked(2) && !marked(1));
        QVERIFY((*list_)[rows_[0]].Marked && (*list_)[rows_[2]].Marked);
        QCOMPARE(folderA.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);

        // The folder's state is derived from its files: all marked gives Checked, some gives
        // PartiallyChecked, none gives Unchecked.
        QVERIFY(model()->setData(at(0, 0), Qt::Unchecked, Qt::CheckStateRole));
        QVERIFY(!(*list_)[rows_[0]].Marked);
        QCOMPARE(folderA.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::PartiallyChecked);
        QVERIFY(model()->setData(at(2, 0), Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(folderA.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    }

    void folderWithoutRowsShowsChecked()
    {
        // A folder with a group but no shown files becomes the third grid row and reads as
        // Checked.
        list_->Folders.Print(list_->Folders.Intern("/empty/")).SetGroup(1, 5);
        fill();
        QCOMPARE(folders()->rowCount(), 3);
        QCOMPARE(folders()->index(2, 0).data().toString(), QStringLiteral("/empty/"));
        QCOMPARE(folders()->index(2, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
        // Colours by folder group, starting with B.
        QCOMPARE(folders()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(GroupColorB));
        QCOMPARE(folders()->index(2, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(GroupColorA));
    }

    void selectCopiesMarksTheRestOfTheGroup()
    {
        // A separate list and a page built directly: before.txt in group 0, g1-g4 in group 1, and
        // after.txt in group 2.
        NewList();
        page_ = std::make_unique<TResultsPage>(*list_, *texts_);
        page_->show();
        add("/a/", "before.txt", 1, 0);
        for (const char* file : {"g1", "g2", "g3", "g4"})
            add("/a/", file, 2, 1);
        add("/a/", "after.txt", 3, 2);
        (*list_)[rows_[2]].Marked = true; // the kept row loses its mark
        fill();
        select(2);
        // With g2 selected, every other file of its group is marked. The selected file is
        // unmarked, and the other groups are left alone.
        trigger("btnSelectCopies");
        QVERIFY(!marked(0));
        QVERIFY(marked(1) && !marked(2) && marked(3) && marked(4));
        QVERIFY(!marked(5));
        QVERIFY(!(*list_)[rows_[2]].Marked && (*list_)[rows_[1]].Marked);

        // mniSelect marks the selected file, invert flips every row, and mniSelectNone clears
        // every mark in both the view and the list.
        trigger("mniSelect");
        QVERIFY(marked(2));
        trigger("btnSelectInvert");
        QVERIFY(marked(0) && !marked(1) && !marked(2) && marked(5));
        trigger("mniSelectNone");
        for (int row = 0; row < 6; ++row)
            QVERIFY(!marked(row) && !(*list_)[rows_[static_cast<std::size_t>(row)]].Marked);
    }

    void commandsWithoutSelectionChangeNothing()
    {
        fill();
        // With no current row, these commands leave every mark unchanged.
        trigger("btnSelect");
        trigger("btnSelectCopies");
        trigger("btnRun");
        for (int row = 0; row < 5; ++row)
            QVERIFY(!marked(row));
        // While the page is hidden, SelectedResultFile returns null even after a row is made
        // current.
        page_->hide();
        select(0);
        QCOMPARE(page_->SelectedResultFile(), nullptr);
    }

    void selectAllLeavesArchiveMembersUnmarked()
    {
        const auto [archive, member] = addArchiveWithMember();
        fill();
        // Select-all marks the archive but never its member. The member still counts among the
        // seven files.
        trigger("mniSelectAll");
        QVERIFY((*list_)[archive].Marked);
        QVERIFY(!(*list_)[member].Marked);
        QVERIFY(Status().startsWith(QStringLiteral("Marked 6 of 7")));
        // The archive's mark shows, and the user can take it back before any action.
        QVERIFY(marked(5));
        QVERIFY(model()->setData(at(5, 0), Qt::Unchecked, Qt::CheckStateRole));
        QVERIFY(!(*list_)[archive].Marked);
        QVERIFY(Status().startsWith(QStringLiteral("Marked 5 of 7")));
        trigger("mniSelectAll");
        // Select-all followed by invert leaves everything unmarked, the archive included.
        trigger("btnSelectInvert");
        QVERIFY(!(*list_)[archive].Marked);
        QVERIFY(Status().startsWith(QStringLiteral("Marked 0 of 7")));
    }

    void toolbarAndMenu()
    {
        QStringList names;
        // Separators appear as "|", so the joined string checks both the order and the grouping of
        // the actions.
        for (QAction* action : page_->toolBar()->actions())
            names << (action->isSeparator() ? QStringLiteral("|") : action->objectName());
        QCOMPARE(names.join(QLatin1Char(' ')), QStringLiteral("btnRun | btnSelect btnSelectCopies btnSelectAutomatically | btnSelectAll "
                                                              "btnSelectNone btnSelectInvert | btnSaveResult"));
        QCOMPARE(page_->findChild<QAction*>(QStringLiteral("btnSaveResult"))->toolTip(), texts_->GetText(QStringLiteral("2062")));
        QCOMPARE(page_->findChild<QAction*>(QStringLiteral("mniSaveResult"))->text(), texts_->GetText(QStringLiteral("2062")) + QStringLiteral("..."));
        // Each of the two signals must arrive exactly once, so the count must reach two.
        int requests = 0;
        connect(page_.get(), &TResultsPage::saveResultRequested, this, [&] { ++requests; });
        connect(page_.get(), &TResultsPage::selectAutomaticallyRequested, this, [&] { ++requests; });
        trigger("mniSaveResult");
        trigger("btnSelectAutomatically");
        QCOMPARE(requests, 2);
        QCOMPARE(model()->headerData(1, Qt::Horizontal).toString(), texts_->GetText(QStringLiteral("2064")));
    }

    void clearEmptiesBothViews()
    {
        fill();
        // Clearing must empty both the file view and the folder grid.
        page_->ClearResult();
        QVERIFY(page_->IsEmpty());
        QCOMPARE(folders()->rowCount(), 0);
    }
};

QTEST_MAIN(ResultViewTest)
#include "ResultViewTest.moc"
