// Saving a shown result: every kind of file from the rows as shown, the replace
// question, failures, the save dialog behind the results page's command, and a
// saved result opened again.

#include "app/DMMain.h"
#include "app/Main.h"
#include "engine/GroupRows.h"
#include "engine/Progress.h"
#include "engine/SearchOptions.h"
#include "engine/SearchSequence.h"
#include "engine/UsePropertyFile.h"
#include "filter/SearchFilter.h"
#include "fixtures/TempTree.h"
#include "gui/GuiTestSupport.h"
#include "results/ResultExport.h"
#include "results/ResultsPage.h"
#include "results/SaveResult.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <map>
#include <memory>
#include <set>
#include <sstream>

using namespace ts;
using namespace ts::gui;

// Registers TExportKind with Qt's meta-type system, so the data rows below can carry it in a QTest
// column and QFETCH can read it back.
Q_DECLARE_METATYPE(ts::TExportKind)

namespace {

// Two content groups whose names need quoting and escaping, and two empty files.
struct TSaveTree {
    // Lives as long as the fixture; cleanup resets the fixture only after the page and the list
    // that were built over these files are gone.
    test::TempTree tree;
    TSaveTree()
    {
        // The two "first" files make one content group and the two "second!" files another, each
        // with one file under x and one under y; init relies on this when it expects four content
        // rows.
        tree.File("x/отчёт.txt", "first");
        tree.File("y/a&b <c>.txt", "first");
        tree.File("x/b.txt", "second!");
        tree.File("y/say \"hi\".txt", "second!");
        // The two empty files are the two rows init expects for smEmpty.
        tree.File("x/empty1", "");
        tree.File("y/empty2", "");
    }
};

// A file that cannot be opened reads as an empty array, so a missing file compares equal to
// QByteArray(); the cancel test relies on this when no file should exist.
QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Per group number, the full paths of its files.
std::set<std::set<std::string>> Groups(const TUseFileList& list, const TGroupRows& rows, int method)
{
    // Paths are collected per group number first, because rows of one group need not be next to
    // each other in Rows(method).
    std::map<std::int32_t, std::set<std::string>> groups;
    for (const std::int32_t index : rows.Rows(method))
        groups[list[index].Viewed.GroupOf(method)].insert(list.FullPath(index));
    // Group numbers are dropped, so two lists match when they hold the same sets of paths even if
    // they number them differently; {0:{a,b}, 1:{c,d}} and {7:{c,d}, 2:{a,b}} both give
    // {{a,b},{c,d}}.
    std::set<std::set<std::string>> result;
    for (const auto& [group, paths] : groups)
        result.insert(paths);
    return result;
}

} // namespace

// Each test gets a fresh tree, search, results page and temporary folder from init; cleanup tears
// them down in an order in which nothing outlives what it was built from.
class SaveResultTest : public QObject {
    Q_OBJECT

private:
    // Passed to each TUseFileList that init builds and to the list loaded back in
    // savedResultFileOpensToTheSameGroups, so both lists use the same default filter and options.
    TSearchFilter filter_;
    TSearchOptions options_;
    std::unique_ptr<TSaveTree> fixture_;
    std::unique_ptr<TUseFileList> list_;
    TGroupRows rows_;
    std::unique_ptr<TLangList> texts_;
    std::unique_ptr<TResultsPage> page_;
    // A new temporary folder per test, so the file listings that several tests compare start from
    // an empty folder.
    std::unique_ptr<QTemporaryDir> folder_;

    // Looks the tree view up by its object name on each call, so it always reads the model the
    // page has at that moment.
    QAbstractItemModel* model() const { return page_->findChild<QTreeView*>(QStringLiteral("trvResult"))->model(); }
    QString path(const QString& name) const { return folder_->filePath(name); }
    // Builds a new TSaveResult for each call and returns what its Save returns; the name is passed
    // as typed, and the data rows show which extension ends up on disk.
    bool save(const QString& name, TExportKind kind) const
    {
        return TSaveResult(*list_, *page_, *texts_).Save({path(name), kind});
    }

    // What the view shows of the files, read through its model alone.
    TResultTable shownInView() const
    {
        TResultTable table;
        // The captions are the model's horizontal header texts, one per column, as the headings
        // show them.
        for (int column = 0; column < model()->columnCount(); ++column)
            table.Captions.push_back(model()->headerData(column, Qt::Horizontal).toString().toStdString());
        // Only the rows that test::ResultFileRows picks are taken; each cell is the display data
        // of the same row in that column, so the table follows the view's current sort.
        for (const QModelIndex& row : test::ResultFileRows(*model())) {
            std::vector<std::string>& cells = table.Rows.emplace_back();
            for (int column = 0; column < model()->columnCount(); ++column)
                cells.push_back(row.siblingAtColumn(column).data().toString().toStdString());
        }
        return table;
    }

    // Expected file contents for a table: any kind other than Csv and Text goes to the HTML
    // writer, which is how the Html rows reach it. The title is used only there.
    static QByteArray Exported(TExportKind kind, const TResultTable& table, const std::string& title)
    {
        std::ostringstream out;
        if (kind == TExportKind::Csv)
            WriteResultCsv(table, out);
        else if (kind == TExportKind::Text)
            WriteResultText(table, out);
        else
            WriteResultHtmlPage(table, title, out);
        return QByteArray::fromStdString(out.str());
    }

private Q_SLOTS:
    // Searches the tree for content and empty-file duplicates, checks the row counts four and two,
    // then shows the content rows on a visible 800x600 page.
    void init()
    {
        fixture_ = std::make_unique<TSaveTree>();
        list_ = std::make_unique<TUseFileList>(filter_, options_);
        TMethodSet methods;
        methods.Include(smContent);
        methods.Include(smEmpty);
        list_->SetRequest(methods, {fixture_->tree.Root()}, false, "", {});
        // rows_ is a member kept between tests, so it is cleared before the new search, leaving no
        // rows from an earlier test in it.
        rows_.Clear();
        QVERIFY(RunFileSearch(*list_, nullptr, rows_, TNullProgress::Instance()));
        QCOMPARE(rows_.Rows(smContent).size(), std::size_t(4));
        QCOMPARE(rows_.Rows(smEmpty).size(), std::size_t(2));
        texts_ = std::make_unique<TLangList>(test::ShippedLanguages());
        page_ = std::make_unique<TResultsPage>(*list_, *texts_);
        // The page starts on the content method; savesEachKindOfTheShownMethod switches it to the
        // row's method itself.
        page_->ShowMethod(smContent, rows_.Rows(smContent));
        page_->resize(800, 600);
        page_->show();
        folder_ = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        // The page goes before the list it was built from, and the list before the files it found;
        // texts_ and folder_ stay until the next init replaces them.
        page_.reset();
        list_.reset();
        fixture_.reset();
    }

    // Each row gives the method to show, the kind, the name as typed and the one file expected. A
    // bare name gets the kind's extension ("list" becomes list.csv), while a name that already has
    // one keeps it, even .xyz under HTML.
    void savesEachKindOfTheShownMethod_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<TExportKind>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("csv") << int(smContent) << TExportKind::Csv << "list" << "list.csv";
        QTest::newRow("text") << int(smContent) << TExportKind::Text << "list" << "list.txt";
        QTest::newRow("html") << int(smContent) << TExportKind::Html << "report" << "report.html";
        QTest::newRow("html kept .htm") << int(smContent) << TExportKind::Html << "report.htm" << "report.htm";
        QTest::newRow("html into .xyz") << int(smContent) << TExportKind::Html << "report.xyz" << "report.xyz";
        QTest::newRow("csv of empty files") << int(smEmpty) << TExportKind::Csv << "empty" << "empty.csv";
        QTest::newRow("text of empty files") << int(smEmpty) << TExportKind::Text << "empty" << "empty.txt";
    }
    void savesEachKindOfTheShownMethod()
    {
        QFETCH(int, method);
        QFETCH(TExportKind, kind);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        test::MessageLog messages;
        page_->ShowMethod(method, rows_.Rows(method));
        // The HTML title carries a short local time; taking the time before and after the save
        // means a save that crosses a minute, starting at 10:29:59 and ending at 10:30:00, can
        // match either minute.
        const QDateTime before = QDateTime::currentDateTime();
        QVERIFY(save(typed, kind));
        const QDateTime after = QDateTime::currentDateTime();
        QVERIFY(messages.Texts.isEmpty());
        // Exactly one file, with the expected name: the extension was applied once and nothing
        // else was written into the folder.
        QCOMPARE(QDir(folder_->path()).entryList(QDir::Files), QStringList{written});

        const TResultTable shown = shownInView();
        // The view shows one row for each file the search found for this method.
        QCOMPARE(shown.Rows.size(), rows_.Rows(method).size());
        const QByteArray bytes = Contents(path(written));
        std::string title;
        if (kind == TExportKind::Html) {
            // Seven is the length of "<title>", so mid takes exactly the text between the opening
            // and closing tags.
            const qsizetype open = bytes.indexOf("<title>") + 7;
            title = bytes.mid(open, bytes.indexOf("</title>") - open).toStdString();
            const QStringList times{QLocale().toString(before, QLocale::ShortFormat),
                                    QLocale().toString(after, QLocale::ShortFormat)};
            QVERIFY2(times.contains(QString::fromStdString(title)), title.c_str());
        }
        // The whole file must equal what the exporter writes from the view's own table, so
        // captions, cells and order come from the rows as shown; for CSV and text the title stays
        // empty.
        QCOMPARE(bytes, Exported(kind, shown, title));
    }

    void exportFollowsTheHeaderSort()
    {
        test::MessageLog messages;
        // The first click sorts descending by name; groups stay together.
        Q_EMIT page_->findChild<QTreeView*>(QStringLiteral("trvResult"))->header()->sectionClicked(0);
        QVERIFY(save(QStringLiteral("sorted"), TExportKind::Csv));
        // Splitting on '\n' leaves the '\r' of each CRLF line end, which the header entry
        // includes, and yields an empty last piece after the final line break.
        const QList<QByteArray> lines = Contents(path(QStringLiteral("sorted.csv"))).split('\n');
        // Every field is quoted, fields are separated by semicolons, and an embedded quote is
        // doubled, as the say "hi".txt row shows; each file row is checked only by its first
        // field.
        const QList<QByteArray> starts{"\"File\";\"Path\";\"Size\";\"Group\";\"\"\r", "\"отчёт.txt\";",
                                       "\"a&b <c>.txt\";", "\"say \"\"hi\"\".txt\";", "\"b.txt\";", ""};
        // Six pieces: the header, the four file rows and the empty piece after the last line
        // break.
        QCOMPARE(lines.size(), starts.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            QVERIFY2(lines[i].startsWith(starts[i]), lines[i].constData());
    }

    // The replace question is checked for an export and for a result file, each answered both
    // ways.
    void replaceAsksFirst_data()
    {
        QTest::addColumn<TExportKind>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("yes");
        QTest::newRow("export, no") << TExportKind::Text << "list.txt" << false;
        QTest::newRow("export, yes") << TExportKind::Text << "list.txt" << true;
        QTest::newRow("result file, no") << TExportKind::ResultFile << "result.qbr" << false;
        QTest::newRow("result file, yes") << TExportKind::ResultFile << "result.qbr" << true;
    }
    void replaceAsksFirst()
    {
        QFETCH(TExportKind, kind);
        QFETCH(QString, name);
        QFETCH(bool, yes);
        // The target is created beforehand with the contents "old", so whether it was replaced can
        // be told from its bytes afterwards.
        QFile existing(path(name));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("old");
        existing.close();
        test::MessageLog messages;
        messages.AnswerNext(yes);
        // Save reports success only when the question was answered yes.
        QCOMPARE(save(name, kind), yes);
        // Exactly one message is shown, a confirmation with the language list's text for that id,
        // and nothing else.
        QCOMPARE(messages.Texts, QStringList{texts_->GetText(QStringLiteral("2098"))});
        QCOMPARE(messages.Kinds, QList<TMessageKind>{TMessageKind::Confirm});
        // The old contents survive exactly when the answer was no.
        QCOMPARE(Contents(path(name)) == "old", !yes);
        QCOMPARE(QDir(folder_->path()).entryList(QDir::Files), QStringList{name}); // no temporary file left
    }

    void failureIsShownAndWritesNothing_data()
    {
        QTest::addColumn<TExportKind>("kind");
        QTest::newRow("result file") << TExportKind::ResultFile;
        QTest::newRow("csv") << TExportKind::Csv;
        QTest::newRow("html") << TExportKind::Html;
    }
    void failureIsShownAndWritesNothing()
    {
        QFETCH(TExportKind, kind);
        test::MessageLog messages;
        // The name lies inside a subfolder that does not exist, so writing fails for every kind.
        QVERIFY(!save(QStringLiteral("missing/list"), kind));
        QCOMPARE(messages.Kinds, QList<TMessageKind>{TMessageKind::Error});
        // The error text names the full path that could not be written.
        QVERIFY2(messages.Texts.first().contains(path(QStringLiteral("missing/list"))), qPrintable(messages.Texts.first()));
        // QDir::isEmpty counts folders as well as files, so the failed save must not have created
        // the missing subfolder either.
        QVERIFY(QDir(folder_->path()).isEmpty());
    }

    // Cancel in the progress dialog while a copy of each set is read: no file appears,
    // a file being replaced stays as it was, no file counts as unreadable, nothing is
    // reported, and the next save completes.
    void cancelLeavesEveryFileAsItWas_data()
    {
        QTest::addColumn<bool>("replacing");
        QTest::newRow("new file") << false;
        QTest::newRow("replacing a file") << true;
    }
    void cancelLeavesEveryFileAsItWas()
    {
        QFETCH(bool, replacing);
        // Only the result-file kind is used here; its save is the one that shows the progress
        // dialog the timer below looks for.
        const QString name = QStringLiteral("result.qbr");
        if (replacing) {
            QFile old(path(name));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        test::MessageLog messages;
        if (replacing)
            messages.AnswerNext(true); // replace it
        QString label;
        // A zero timer fires only when the event loop next runs. During this synchronous save that
        // happens while the save's progress dialog processes events, so the lambda finds the
        // dialog open and clicks its button.
        QTimer::singleShot(0, page_.get(), [&] {
            auto* dialog = page_->findChild<QProgressDialog*>(QStringLiteral("dlgSaveProgress"));
            QVERIFY(dialog);
            label = dialog->labelText();
            test::SaveShot(*dialog, QStringLiteral("save-progress"));
            auto* cancel = dialog->findChild<QPushButton*>();
            QVERIFY(cancel);
            // The cancel button must carry the language list's text for that id.
            QCOMPARE(cancel->text(), texts_->GetText(QStringLiteral("2010")));
            cancel->click();
        });
        QVERIFY(!save(name, TExportKind::ResultFile));
        // The label is read inside the lambda while the dialog exists and is compared here, after
        // the save has returned.
        QCOMPARE(label, texts_->GetText(QStringLiteral("2043")));
        // When a file is being replaced, the only message is the replace question answered yes;
        // cancelling adds none.
        QCOMPARE(messages.Kinds.size(), replacing ? 1 : 0);
        QCOMPARE(QDir(folder_->path()).entryList(QDir::Files), replacing ? QStringList{name} : QStringList{});
        QCOMPARE(Contents(path(name)), replacing ? QByteArray("old") : QByteArray());
        // Cancelling stops the reading without marking any file in the list as unreadable.
        for (std::int32_t i = 0; i < list_->Count(); ++i)
            QVERIFY(!(*list_)[i].Item.ReadError);

        // The file still exists in the replacing case, so the second save is asked the replace
        // question again.
        if (replacing)
            messages.AnswerNext(true);
        QVERIFY(save(name, TExportKind::ResultFile));
        // A finished result file begins with this tag.
        QVERIFY(Contents(path(name)).startsWith("<WhatFind="));
        // After a completed save the progress dialog is no longer a child of the page.
        QVERIFY(!page_->findChild<QProgressDialog*>(QStringLiteral("dlgSaveProgress")));
    }

    void savedResultFileOpensToTheSameGroups()
    {
        test::MessageLog messages;
        // Every row is marked before the save, so the check at the end shows whether the marks
        // come back on loading.
        page_->SetRowsMark(TMarkRule::Mark);
        QVERIFY(save(QStringLiteral("result"), TExportKind::ResultFile));
        TUseFileList loaded(filter_, options_);
        TGroupRows loadedRows;
        QVERIFY(OpenResultFile(loaded, path(QStringLiteral("result.qbr")).toStdString(), loadedRows,
                               TNullProgress::Instance()));
        // Both methods are compared although the page shows only content, so the file must hold
        // the groups of every method the search ran.
        for (const int method : {smContent, smEmpty})
            QVERIFY(Groups(loaded, loadedRows, method) == Groups(*list_, rows_, method));
        // The loaded list has no marked file although all rows were marked when saved.
        QVERIFY(!loaded.AnyMarked());
    }

    // Through the window: a saved result opened on its page, then the save command.
    void saveDialogOfTheResultsPage_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("html") << "HTML file (*.html *.htm)" << "report" << "report.html"
                              << QByteArray("<html><head><meta charset=\"utf-8\"><title>");
        QTest::newRow("csv") << "CSV file (*.csv)" << "list" << "list.csv"
                             << QByteArray("\"File\";\"Path\";\"Size\";\"Group\";\"\"\r\n");
        QTest::newRow("text") << "Text file (*.txt)" << "list.txt" << "list.txt" << QByteArray("File  ");
        QTest::newRow("result file") << "Result file (*.qbr)" << "again" << "again.qbr" << QByteArray("<WhatFind=");
        QTest::newRow("cancelled") << "" << "" << "" << QByteArray();
    }
    void saveDialogOfTheResultsPage()
    {
        QFETCH(QString, filter);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QByteArray, start);
        // Settings are reset so that the window starts from default settings.
        test::ResetSettings();
        test::MessageLog messages;
        // A result file is saved first so that the window has one to open.
        QVERIFY(save(QStringLiteral("result"), TExportKind::ResultFile));
        TdtmMain dataModule;
        TfrmMain window(dataModule, test::LanguageFolderOfSources());
        window.show();
        // Walks the start page to the open-result task, fills in the saved file's path and goes on
        // to the results page.
        window.findChild<QRadioButton*>(QStringLiteral("rbtFirstOpen"))->setChecked(true);
        window.findChild<QPushButton*>(QStringLiteral("btnNext"))->click();
        window.findChild<QLineEdit*>(QStringLiteral("edtResultOpen"))->setText(path(QStringLiteral("result.qbr")));
        window.findChild<QPushButton*>(QStringLiteral("btnNext"))->click();
        QCOMPARE(window.CurrentPage(), window.PageNamed("tbsResults"));
        // Both save commands and the automatic selection are enabled once an opened result is
        // shown.
        QVERIFY(window.findChild<QAction*>(QStringLiteral("btnSaveResult"))->isEnabled());
        QVERIFY(window.findChild<QAction*>(QStringLiteral("mniSaveResult"))->isEnabled());
        QVERIFY(window.findChild<QAction*>(QStringLiteral("btnSelectAutomatically"))->isEnabled());

        QStringList filters;
        // Handles the next modal window: anything that is not a file dialog is closed, so that the
        // test cannot hang on it.
        test::OnNextModal([&](QWidget* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            if (files == nullptr) {
                dialog->close();
                return;
            }
            // The filters are recorded before any choice, so the cancelled row checks them too.
            filters = files->nameFilters();
            if (filter.isEmpty()) {
                files->reject();
                return;
            }
            files->selectNameFilter(filter);
            // Typed, as selectFile leaves a focused name edit alone.
            files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path(typed));
            static_cast<QDialog*>(files)->accept(); // QFileDialog hides it
        });
        window.findChild<QAction*>(QStringLiteral("mniSaveResult"))->trigger();
        // All four file types are offered, result file first and HTML last.
        QCOMPARE(filters, (QStringList{"Result file (*.qbr)", "CSV file (*.csv)", "Text file (*.txt)",
                                       "HTML file (*.html *.htm)"}));
        // The folder holds the result file opened earlier plus the written file, if any, sorted by
        // name like the listing.
        QStringList files{QStringLiteral("result.qbr")};
        if (!written.isEmpty())
            files << written;
        files.sort();
        QCOMPARE(QDir(folder_->path()).entryList(QDir::Files, QDir::Name), files);
        if (!written.isEmpty())
            QVERIFY(Contents(path(written)).startsWith(start));
        // Neither a save nor a cancel shows any message.
        QVERIFY(messages.Texts.isEmpty());
    }
};

QTEST_MAIN(SaveResultTest)
#include "SaveResultTest.moc"
