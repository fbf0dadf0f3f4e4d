// The results page as a user meets it: the room the columns and the list take,
// group lines, the row menu, the sort arrow, colours on a dark palette, the
// preview pane and what the page remembers; and the window's size and place.

#include "GuiTestSupport.h"

#include "app/DMMain.h"
#include "app/Main.h"
#include "results/ResultPreview.h"
#include "results/ResultsPage.h"

#include "engine/SearchOptions.h"
#include "engine/UsePropertyFile.h"
#include "filter/SearchFilter.h"
#include "shell/Settings.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <memory>

using namespace ts;
using namespace ts::gui;

// Receives what the page asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // URLs handed to the desktop, in the order they arrived.
    QList<QUrl> Opened;
public Q_SLOTS:
    // Its name must match the "open" slot passed to QDesktopServices::setUrlHandler.
    void open(const QUrl& url) { Opened << url; }
};

class ResultsPageTest : public QObject, private test::TResultsPageFixture {
    Q_OBJECT
private:
    // List index of the archive member added in init; -1 until then.
    std::int32_t member_ = -1;

    // Adds a file to the list, puts it in a group of method 1, and records it in rows_ so data
    // rows can refer to it by position.
    std::int32_t add(const std::string& folder, const std::string& name, std::int64_t size, std::int32_t group,
                     std::int32_t link = kNoArchiveLink)
    {
        const std::int32_t index = list_->AddFile(folder, name, link, size);
        (*list_)[index].Viewed.SetGroup(1, group);
        rows_.push_back(index);
        return index;
    }
    QTreeView* tree() const { return test::Child<QTreeView>(*page_, "trvResult"); }
    QAbstractItemModel* view() const { return tree()->model(); }
    // True for a group line of the view's model; file rows give false.
    bool isLine(int row) const { return view()->index(row, 0).data(TGroupLineModel::GroupLineRole).toBool(); }
    void fill()
    {
        page_->ShowMethod(1, rows_);
        QCoreApplication::processEvents(); // lay the page out as the event loop would
    }
    // Finds the file in the page's own model and maps that row through the view's proxy model; a
    // file that is not shown leaves the selection unchanged.
    void selectFile(std::int32_t fileIndex)
    {
        for (int row = 0; row < page_->Model().rowCount(); ++row)
            if (page_->Model().Row(row).FileIndex == fileIndex)
                tree()->setCurrentIndex(static_cast<QAbstractProxyModel*>(view())->mapFromSource(page_->Model().index(row, 0)));
    }
    void trigger(const char* action) { test::Child<QAction>(*page_, action)->trigger(); }
    QColor base() const { return tree()->palette().color(QPalette::Base); }

    static QPalette darkPalette()
    {
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(45, 45, 48));
        dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
        dark.setColor(QPalette::Base, QColor(30, 30, 30));
        dark.setColor(QPalette::AlternateBase, QColor(40, 40, 44));
        dark.setColor(QPalette::Text, QColor(230, 230, 230));
        dark.setColor(QPalette::Button, QColor(50, 50, 54));
        dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
        dark.setColor(QPalette::Highlight, QColor(38, 79, 120));
        dark.setColor(QPalette::HighlightedText, Qt::white);
        return dark;
    }

    // Which way the sort arrow in the header section points: +1 up, -1 down, 0 none.
    int arrowDirection(int section) const
    {
        QHeaderView* header = tree()->header();
        QImage image(header->size(), QImage::Format_RGB32);
        header->render(&image);
        const QColor background = image.pixelColor(header->sectionViewportPosition(section) + 2, 2);
        const QString title = view()->headerData(section, Qt::Horizontal).toString();
        const int from = header->sectionViewportPosition(section) + header->fontMetrics().horizontalAdvance(title) + 12;
        const int to = header->sectionViewportPosition(section) + header->sectionSize(section) - 2;
        QList<int> widths; // dark pixels per pixel row of the arrow, top to bottom
        for (int y = 0; y < image.height(); ++y) {
            int width = 0;
            for (int x = from; x < to; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (qAbs(pixel.lightness() - background.lightness()) > 60)
                    ++width;
            }
            // A row with more than half the span dark is a line across the header, not part of the
            // arrow.
            if (width > 0 && width < (to - from) / 2) // not the header's border line
                widths << width;
        }
        // Fewer than two arrow rows, or equal first and last widths, means no arrow was found.
        if (widths.size() < 2 || widths.front() == widths.back())
            return 0;
        return widths.front() < widths.back() ? 1 : -1;
    }

private Q_SLOTS:
    // Each test starts with empty settings and seven files: group 0 holds x1, X2 and x3; group 1
    // holds y1 and Y2, the same size; group 2 holds pack.zip, which links to itself as an archive,
    // and its member m.txt.
    void init()
    {
        test::ResetSettings();
        NewList();
        // A group of three then a group of two, then an archive and its member.
        add("/a/", "x1.txt", 1000, 0);
        add("/b/", "X2.txt", 999, 0);
        add("/a/", "x3.txt", 3000, 0);
        add("/home/ann/Documents/Projects/2024/Quarterly reports/drafts/", "y1.dat", 205718528, 1);
        add("/c/", "Y2.dat", 205718528, 1);
        const std::int32_t archive = add("/arc/", "pack.zip", 4096, 2);
        (*list_)[archive].ArchiveLink = archive;
        member_ = add("docs/", "m.txt", 10, 2, archive);
        OpenPage();
    }
    void cleanup() { page_.reset(); }

    void groupLinesSumUpEachGroup()
    {
        fill();
        // 7 files + 3 group lines = 10 rows, with the lines at 0, 4 (after three files) and 7
        // (after two more).
        QCOMPARE(view()->rowCount(), 10);
        const QList<int> lines{0, 4, 7};
        for (int row = 0; row < view()->rowCount(); ++row)
            QCOMPARE(isLine(row), lines.contains(row));
        // Group 0: 1000 + 999 + 3000 = 4999 bytes = 4.88 KB; 1.95 KB is 1999 bytes, the two
        // smaller files. Group 1: 2 x 205718528 bytes = 401,794 KB, and half of that can be freed.
        QCOMPARE(view()->index(0, 0).data().toString(), QStringLiteral("Files: 3, size: 4.88 KB, can be freed: 1.95 KB"));
        QCOMPARE(view()->index(4, 0).data().toString(), QStringLiteral("Files: 2, size: 401,794.00 KB, can be freed: 200,897.00 KB"));
        // A line takes no selection, no mark, and shows its group's colour.
        QCOMPARE(view()->flags(view()->index(0, 0)), Qt::NoItemFlags);
        QVERIFY(!view()->index(0, 0).data(Qt::CheckStateRole).isValid());
        QVERIFY(!view()->hasChildren(view()->index(0, 0)));
        QCOMPARE(view()->index(4, 0).data(Qt::ForegroundRole), view()->index(5, 0).data(Qt::ForegroundRole));
        // The keyboard steps over it from one group into the next.
        tree()->setFocus();
        tree()->setCurrentIndex(view()->index(3, 0));
        // From x3.txt at row 3, Down skips the line at row 4 and lands on y1.dat at row 5, which
        // is rows_[3].
        QTest::keyClick(tree(), Qt::Key_Down);
        QCOMPARE(tree()->currentIndex().row(), 5);
        QCOMPARE(page_->SelectedResultFile(), &(*list_)[rows_[3]]);
    }

    // y1.dat has two more names elsewhere: removing it frees nothing, so keeping Y2.dat
    // frees nothing either; the archive member is never removed.
    void aFileWithOtherNamesShowsItsLinksAndFreesNothing()
    {
        (*list_)[rows_[3]].Stamp.Links = 3;
        (*list_)[rows_[4]].Stamp.Links = 1;
        fill();
        QCOMPARE(view()->index(4, 0).data().toString(),
                 QStringLiteral("Files: 2, size: 401,794.00 KB, can be freed: 0.00 KB, with other names (hard links): 1"));
        QCOMPARE(view()->index(5, 2).data().toString(), QStringLiteral("200,897.00 KB (links: 3)"));
        QCOMPARE(view()->index(6, 2).data().toString(), QStringLiteral("200,897.00 KB"));
        // Group 2: 4096 + 10 = 4106 bytes, shown as 4.00 KB.
        QCOMPARE(view()->index(7, 0).data().toString(), QStringLiteral("Files: 2, size: 4.00 KB, can be freed: 0.00 KB"));
        QCoreApplication::processEvents();
        // The size column must widen to the longer "(links: 3)" text.
        QVERIFY(tree()->header()->sectionSize(2)
                > tree()->fontMetrics().horizontalAdvance(QStringLiteral("200,897.00 KB (links: 3)")));
    }

    // y1.dat and Y2.dat hold one copy of their data (shared blocks): nothing to free.
    void filesSharingTheirDataSayItAndFreeNothing()
    {
        // Both files go into the same shared-data set, 0.
        list_->SharedData.Add(rows_[3], 0);
        list_->SharedData.Add(rows_[4], 0);
        fill();
        QCOMPARE(view()->index(4, 0).data().toString(),
                 QStringLiteral("Files: 2, size: 401,794.00 KB, can be freed: 0.00 KB, sharing one copy of their data: 2"));
        QCOMPARE(view()->index(5, 2).data().toString(), QStringLiteral("200,897.00 KB (shared)"));
        QCOMPARE(view()->index(6, 2).data().toString(), QStringLiteral("200,897.00 KB (shared)"));
        QVERIFY(!view()->index(1, 2).data().toString().contains(QStringLiteral("shared")));
    }

    void groupLinesFollowASort()
    {
        fill();
        selectFile(rows_[1]);
        // The expected order puts group 2 (pack.zip, 4096 bytes) ahead of group 0, whose largest
        // file is 3000 bytes; each group still gets its line (rows 0, 3, 6).
        Q_EMIT tree()->header()->sectionClicked(2); // descending by size: the large group first
        QVERIFY(isLine(0));
        QCOMPARE(view()->index(0, 0).data().toString(), QStringLiteral("Files: 2, size: 401,794.00 KB, can be freed: 200,897.00 KB"));
        QCOMPARE(view()->index(1, 0).data().toString(), QStringLiteral("y1.dat"));
        QVERIFY(isLine(3) && isLine(6));
        QCOMPARE(view()->index(4, 0).data().toString(), QStringLiteral("pack.zip"));
        // The selection stays on X2.txt after the rows are reordered.
        QCOMPARE(page_->SelectedResultFile(), &(*list_)[rows_[1]]);
    }

    void groupLinesCanBeSwitchedOff()
    {
        fill();
        QAction* lines = test::Child<QAction>(*page_, "mniGroupLines");
        QVERIFY(lines->isChecked());
        lines->trigger();
        // Without lines only the 7 file rows remain. The choice is stored as ResultsGroupLines,
        // and a newly opened page reads it back.
        QCOMPARE(view()->rowCount(), 7);
        QVERIFY(!isLine(0));
        QVERIFY(!ReadBoolValue(QStringLiteral("ResultsGroupLines"), true));
        OpenPage();
        fill();
        QCOMPARE(view()->rowCount(), 7);
        QVERIFY(!test::Child<QAction>(*page_, "mniGroupLines")->isChecked());
    }

    void rowMenu_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("row"); // index into rows_, -1 for no selection
        QTest::addColumn<QString>("copied");
        QTest::addColumn<QString>("opened");
        QTest::newRow("copy a file's path") << "mniCopyPath" << 0 << "/a/x1.txt" << "";
        // A member's path is the archive's path, " -> ", then the member's own path.
        QTest::newRow("copy a member's path") << "mniCopyPath" << 6 << "/arc/pack.zip -> docs/m.txt" << "";
        QTest::newRow("open a file's folder") << "mniOpenFolder" << 3 << ""
                                              << "/home/ann/Documents/Projects/2024/Quarterly reports/drafts/";
        // For a member, the folder opened is the archive's folder.
        QTest::newRow("open a member's archive folder") << "mniOpenFolder" << 6 << "" << "/arc/";
        // With no row selected, the clipboard keeps "before" and nothing is opened.
        QTest::newRow("copy without a row") << "mniCopyPath" << -1 << "" << "";
        QTest::newRow("open without a row") << "mniOpenFolder" << -1 << "" << "";
    }
    void rowMenu()
    {
        QFETCH(QString, action);
        QFETCH(int, row);
        QFETCH(QString, copied);
        QFETCH(QString, opened);
        UrlCatcher catcher;
        // File URLs go to the catcher instead of the desktop; the handler is unset before the
        // checks so that a failing check cannot leave it installed.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        // Known text, so the test can tell whether an action copied anything.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        fill();
        if (row >= 0)
            selectFile(rows_[static_cast<std::size_t>(row)]);
        // Each tested action must also be on the results menu mnuResults.
        QVERIFY(test::Child<QMenu>(*page_, "mnuResults")->actions().contains(test::Child<QAction>(*page_, action.toLatin1())));
        trigger(action.toLatin1());
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(QGuiApplication::clipboard()->text(), copied.isEmpty() ? QStringLiteral("before") : copied);
        QCOMPARE(catcher.Opened, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl::fromLocalFile(opened)});
    }

    void menuCaptionsComeFromTheLanguageFile_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "English";
        QTest::newRow("Russian") << "Русский";
    }
    void menuCaptionsComeFromTheLanguageFile()
    {
        QFETCH(QString, language);
        const TLangList texts = test::ShippedLanguages(language);
        TResultsPage page(*list_, texts);
        const QList<std::pair<const char*, const char*>> captions{
            {"mniOpenFolder", "20212"}, {"mniCopyPath", "20213"}, {"mniGroupLines", "20214"}, {"mniPreview", "20215"}};
        for (const auto& [name, id] : captions) {
            // The text "no translated" is taken as a missing id, so a caption that merely equals
            // it would not pass.
            QVERIFY2(texts.GetText(QLatin1String(id)) != QStringLiteral("no translated"), id);
            QCOMPARE(test::Child<QAction>(page, name)->text(), texts.GetText(QLatin1String(id)));
        }
        const QAbstractItemModel* folders = test::Child<QTreeView>(page, "grdFolderResult")->model();
        QCOMPARE(folders->headerData(0, Qt::Horizontal).toString(), texts.GetText(QStringLiteral("20210")));
    }

    // The arrow points up for ascending (smallest first) and down for descending,
    // and the rows agree with it.
    void sortArrowSaysTheOrder_data()
    {
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("direction");
        QTest::newRow("first click: largest first, arrow down") << 1 << -1;
        QTest::newRow("second click: smallest first, arrow up") << 2 << 1;
    }
    void sortArrowSaysTheOrder()
    {
        QFETCH(int, clicks);
        QFETCH(int, direction);
        test::Child<QAction>(*page_, "mniGroupLines")->trigger(); // rows only, to compare sizes
        fill();
        for (int click = 0; click < clicks; ++click)
            Q_EMIT tree()->header()->sectionClicked(2);
        // One click sorts descending and two sort ascending, and the header's indicator must
        // agree.
        QCOMPARE(tree()->header()->sortIndicatorOrder(), direction > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
        QCOMPARE(arrowDirection(2), direction);
        // Sizes of the first and last rows of the page's model, compared in the sorted direction.
        const std::int64_t first = (*list_)[page_->Model().Row(0).FileIndex].Item.Size;
        const std::int64_t last = (*list_)[page_->Model().Row(page_->Model().rowCount() - 1).FileIndex].Item.Size;
        QVERIFY(direction > 0 ? first < last : first > last);
    }

    void groupColoursReadOnTheBase_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light palette") << false;
        QTest::newRow("dark palette") << true;
    }
    void groupColoursReadOnTheBase()
    {
        QFETCH(bool, dark);
        // Folder groups 0 and 1, so the folder grid has two coloured rows.
        list_->Folders.Print(list_->Folders.Intern("/a/")).SetGroup(1, 0);
        list_->Folders.Print(list_->Folders.Intern("/b/")).SetGroup(1, 1);
        if (dark)
            page_->setPalette(darkPalette());
        fill();
        const QAbstractItemModel* folders = test::Child<QTreeView>(*page_, "grdFolderResult")->model();
        // Colours of both folder-grid rows and of column 1 in every view row, group lines
        // included; each must reach a contrast ratio of at least 4.5 against the tree's base.
        QList<QColor> colours{folders->index(0, 0).data(Qt::ForegroundRole).value<QColor>(),
                              folders->index(1, 0).data(Qt::ForegroundRole).value<QColor>()};
        for (int row = 0; row < view()->rowCount(); ++row)
            colours << view()->index(row, 1).data(Qt::ForegroundRole).value<QColor>();
        for (const QColor& colour : colours)
            QVERIFY2(ContrastRatio(colour.rgb(), base().rgb()) >= 4.5, qPrintable(colour.name() + QStringLiteral(" on ") + base().name()));
        // Neighbouring groups still differ.
        QVERIFY(view()->index(1, 1).data(Qt::ForegroundRole) != view()->index(5, 1).data(Qt::ForegroundRole));
        test::SaveShot(*page_, dark ? QStringLiteral("results-dark") : QStringLiteral("results-light"));
    }

    // An unticked box must stand out from a dark base, not just from the row's text.
    void uncheckedBoxesShowOnADarkBase_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::newRow("file list") << "trvResult";
        QTest::newRow("folder grid") << "grdFolderResult";
    }
    void uncheckedBoxesShowOnADarkBase()
    {
        QFETCH(QString, grid);
        list_->Folders.Print(list_->Folders.Intern("/a/")).SetGroup(1, 0);
        page_->setPalette(darkPalette());
        fill();
        auto* shown = test::Child<QTreeView>(*page_, grid.toLatin1());
        // In the file list the first file row lies below a group line, so it is taken from
        // ResultFileRows rather than index(0, 0).
        const QModelIndex first = shown == tree() ? test::ResultFileRows(*view()).first() : shown->model()->index(0, 0);
        QCOMPARE(first.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
        const QImage image = shown->viewport()->grab().toImage();
        const QRect cell = shown->visualRect(first);
        // The box area is the indicator width plus 4 pixels, measured from the cell's left edge.
        const int box = shown->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 4;
        int light = 0; // pixels of the box area far lighter than the base
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x < cell.left() + box; ++x)
                light += image.pixelColor(x, y).lightness() - base().lightness() > 100 ? 1 : 0;
        // Needs at least 2 x box pixels more than 100 lighter than the base, so the box outline
        // must show.
        QVERIFY2(light >= 2 * box, qPrintable(QString::number(light)));
    }

    void paletteChangeRecolours()
    {
        fill();
        QCOMPARE(view()->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(GroupColorB));
        page_->setPalette(darkPalette());
        // Read again without a refill: the model must pick its colours from the new palette's
        // base.
        const QColor recoloured = view()->index(1, 0).data(Qt::ForegroundRole).value<QColor>();
        QCOMPARE(recoloured.rgb(), GroupColoursOn(darkPalette().color(QPalette::Base).rgb()).B);
        QVERIFY(ContrastRatio(recoloured.rgb(), base().rgb()) >= 4.5);
    }

    // The path column takes what the others leave; names, sizes and archive paths fit.
    void columnWidths_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("800 x 600") << QSize(800, 600);
        QTest::newRow("1400 x 900") << QSize(1400, 900);
    }
    void columnWidths()
    {
        QFETCH(QSize, window);
        // Turning the preview off leaves the list the page's whole width.
        test::Child<QAction>(*page_, "mniPreview")->trigger(); // the list alone
        page_->resize(window);
        fill();
        QCoreApplication::processEvents();
        QHeaderView* header = tree()->header();
        int total = 0;
        for (int column = 0; column < header->count(); ++column)
            total += header->sectionSize(column);
        // The columns fill the viewport exactly: no gap and no horizontal scroll.
        QCOMPARE(total, tree()->viewport()->width());
        const QFontMetrics metrics = tree()->fontMetrics();
        QVERIFY(header->sectionSize(0) > metrics.horizontalAdvance(QStringLiteral("pack.zip")));
        QVERIFY(header->sectionSize(2) > metrics.horizontalAdvance(QStringLiteral("200,897.00 KB")));
        QCOMPARE(tree()->textElideMode(), Qt::ElideMiddle);
        // Room for paths grows with the window.
        QVERIFY(header->sectionSize(1) >= window.width() - 500);
        QVERIFY(header->sectionSize(1) > metrics.horizontalAdvance(QStringLiteral("/arc/pack.zip -> docs/")));
        if (window.width() >= 1400)
            QVERIFY(header->sectionSize(1) > metrics.horizontalAdvance(view()->index(5, 1).data().toString()));
        test::SaveShot(*page_, QStringLiteral("results-%1").arg(window.width()));
    }

    void musicLinesFit()
    {
        const std::int32_t song = add("/m/", "song.mp3", 5000000, 3);
        TMusicTag& tag = (*list_)[song].EditMusicTag();
        tag.SongName = "Morning Sonata in D major, second movement";
        tag.Artist = "The Early Riser Chamber Orchestra";
        tag.Duration = 312.5;
        tag.BitRate = 320;
        fill();
        const int needed = tree()->fontMetrics().horizontalAdvance(QString::fromStdString(tag.SongName));
        // Column 4 must be wide enough for the song name.
        QVERIFY(tree()->header()->sectionSize(4) > needed);
    }

    void newListStartsAtItsTop()
    {
        rows_.clear();
        std::vector<std::int32_t> second;
        // 300 files, two per group, for method 1, plus 300 more in /t/ for method 2, so the first
        // list scrolls well past its top.
        for (int i = 0; i < 300; ++i) {
            const std::string name = "f" + std::to_string(i);
            add("/s/", name, 10, i / 2);
            const std::int32_t other = list_->AddFile("/t/", name, kNoArchiveLink, 10);
            (*list_)[other].Viewed.SetGroup(2, i / 2);
            second.push_back(other);
        }
        fill();
        QScrollBar* bar = tree()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QVERIFY(bar->value() > 0);
        page_->ShowMethod(2, second);
        // Showing another method's list puts the scroll bar back at 0.
        QCOMPARE(bar->value(), 0);
    }

    void folderGridOnlyWithFolderGroups()
    {
        QWidget* grid = test::Child<QWidget>(*page_, "gbxFolderResult");
        fill();
        // With no folder groups the grid stays hidden.
        QVERIFY(grid->isHidden());
        list_->Folders.Print(list_->Folders.Intern("/a/")).SetGroup(1, 0);
        fill();
        QVERIFY(grid->isVisible());
        QVERIFY(grid->height() < tree()->height() / 2);
        const auto* preview = test::Child<TResultPreview>(*page_, "pnlPreview");
        QVERIFY(preview->width() < tree()->width() / 2);
        // More height goes to the file list, none to the grid.
        const int listHeight = tree()->height(), gridHeight = grid->height();
        page_->resize(800, 900);
        QCoreApplication::processEvents();
        QCOMPARE(grid->height(), gridHeight);
        // The +300 expected after resizing to 900 high means the page was 600 high, and all of the
        // extra height goes to the list.
        QCOMPARE(tree()->height(), listHeight + 300);
    }

    // The main window fills the page before it shows it: the room is shared out when
    // the page comes on screen, not by the size it had while hidden.
    void roomIsSharedWhenThePageComesOnScreen()
    {
        const std::string longName = "Annual summary of the northern region final version.txt";
        add("/l/", longName, 10, 4);
        list_->Folders.Print(list_->Folders.Intern("/a/")).SetGroup(1, 0);
        // A new page is filled while still hidden and only then sized and shown, as the main
        // window does.
        page_ = std::make_unique<TResultsPage>(*list_, *texts_);
        page_->ShowMethod(1, rows_);
        page_->resize(1400, 900);
        page_->show();
        QCoreApplication::processEvents();
        const auto* preview = test::Child<TResultPreview>(*page_, "pnlPreview");
        const auto* splitter = test::Child<QSplitter>(*page_, "splPreview");
        // The preview takes about a quarter of splPreview's width, and the grid about a quarter of
        // splFolder's height, each within one handle width.
        QVERIFY(qAbs(preview->width() - splitter->width() / 4) <= splitter->handleWidth());
        const auto* grid = test::Child<QWidget>(*page_, "gbxFolderResult");
        QVERIFY(qAbs(grid->height() - test::Child<QSplitter>(*page_, "splFolder")->height() / 4) <= splitter->handleWidth());
        QVERIFY(tree()->header()->sectionSize(0) > tree()->fontMetrics().horizontalAdvance(QString::fromStdString(longName)));
    }

    void splitterPositionsAreRemembered_data()
    {
        QTest::addColumn<QString>("splitter");
        QTest::newRow("folder grid") << "splFolder";
        QTest::newRow("preview") << "splPreview";
    }
    void splitterPositionsAreRemembered()
    {
        QFETCH(QString, splitter);
        list_->Folders.Print(list_->Folders.Intern("/a/")).SetGroup(1, 0);
        fill();
        auto* moved = test::Child<QSplitter>(*page_, splitter.toLatin1());
        // The last pane is set to 150 pixels; splitterMoved is emitted by hand because setSizes
        // does not emit it, so the page sees a move as if from a drag.
        const int whole = moved->sizes()[0] + moved->sizes()[1];
        moved->setSizes({whole - 150, 150});
        Q_EMIT moved->splitterMoved(whole - 150, 1);
        OpenPage();
        fill();
        // After reopening, the second pane comes back at 150.
        QCOMPARE(test::Child<QSplitter>(*page_, splitter.toLatin1())->sizes()[1], 150);
    }

    void previewShowsPicturesAndTexts()
    {
        QTemporaryDir dir;
        QImage picture(120, 90, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(dir.filePath(QStringLiteral("p.png"))));
        QFile text(dir.filePath(QStringLiteral("notes.txt")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("first line\nsecond line\n");
        text.close();
        const std::string folder = dir.path().toStdString() + "/";
        const std::int32_t png = add(folder, "p.png", 100, 9);
        const std::int32_t notes = add(folder, "notes.txt", 100, 9);
        fill();
        const auto* preview = test::Child<TResultPreview>(*page_, "pnlPreview");
        QVERIFY(preview->isVisible());
        selectFile(png);
        QVERIFY(preview->ShowsPicture());
        selectFile(notes);
        QVERIFY(preview->ShowsText());
        QCOMPARE(test::Child<QPlainTextEdit>(*page_, "memPreview")->toPlainText(), QStringLiteral("first line\nsecond line\n"));
        selectFile(member_); // inside an archive: nothing on disk to show
        QVERIFY(!preview->ShowsPicture() && !preview->ShowsText());
        test::Child<QAction>(*page_, "mniPreview")->trigger();
        QVERIFY(preview->isHidden());
        // Hiding the preview is stored as ResultsPreview = false.
        QVERIFY(!ReadBoolValue(QStringLiteral("ResultsPreview"), true));
    }

    void windowOpensToTheScreenAndRemembersItsPlace()
    {
        TdtmMain dataModule;
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect moved(area.left() + 40, area.top() + 30, 700, 500);
        {
            TfrmMain window(dataModule, test::LanguageFolderOfSources());
            // Two thirds of a large screen, most of a small one such as this.
            QCOMPARE(window.size(), (area.size() * 9 / 10).boundedTo(QSize(1100, 760)).expandedTo(area.size() * 2 / 3));
            QVERIFY(area.contains(window.geometry()));
            window.show();
            window.setGeometry(moved);
            QCoreApplication::processEvents();
        }
        TfrmMain again(dataModule, test::LanguageFolderOfSources());
        again.show();
        // The second window must open at exactly the geometry the first one was moved to.
        QCOMPARE(again.geometry(), moved);
    }
};

QTEST_MAIN(ResultsPageTest)
#include "ResultsPageTest.moc"
