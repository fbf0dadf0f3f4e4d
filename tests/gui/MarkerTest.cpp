// The automatic selection dialog driven as a user would, by the controls' names, over
// a small result: the criterion tab, its exclusion dialog, the folder and extension tabs.

#include "GuiTestSupport.h"

#include "results/Marker.h"
#include "results/MarkerFilter.h"
#include "results/MarkerLists.h"
#include "results/ResultsPage.h"
#include "widgets/LinkLabel.h"

#include "engine/SearchOptions.h"
#include "engine/UsePropertyFile.h"
#include "filter/SearchFilter.h"
#include "shell/DateTime.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTreeView>

#include <functional>
#include <memory>

using namespace ts;
using namespace ts::gui;

namespace {

using test::Child;

// Finds the button by object name under the parent and calls click(), so the same slots run as for
// a user's click, and a checkable radio button becomes checked.
void Click(const QWidget& parent, const char* button) { Child<QAbstractButton>(parent, button)->click(); }

// The node reached from the top by the given texts, or none.
QTreeWidgetItem* Node(const QTreeWidget& tree, const QStringList& texts)
{
    // A null node stands for the tree's top level, so the first text is matched among the
    // top-level items and each later text among the children of the node found before it; an empty
    // list returns null.
    QTreeWidgetItem* node = nullptr;
    for (const QString& text : texts) {
        QTreeWidgetItem* found = nullptr;
        // For {"/", "home", "ann", "docs"}, the loop first scans the top-level items for "/", then
        // the children of "/" for "home", and so on down.
        const int count = node == nullptr ? tree.topLevelItemCount() : node->childCount();
        for (int i = 0; i < count && found == nullptr; ++i) {
            QTreeWidgetItem* candidate = node == nullptr ? tree.topLevelItem(i) : node->child(i);
            // Only column 0 is compared, and the first child whose text matches is taken.
            if (candidate->text(0) == text)
                found = candidate;
        }
        // One missing step ends the walk with null instead of going on from the wrong level.
        if (found == nullptr)
            return nullptr;
        node = found;
    }
    return node;
}

// A mouse click on the node's check box.
void ClickCheckBox(QTreeWidget& tree, QTreeWidgetItem* node)
{
    // The item must be scrolled into view first, since visualItemRect describes where the item is
    // drawn in the viewport.
    tree.scrollToItem(node);
    QStyleOptionViewItem option;
    option.initFrom(&tree);
    option.rect = tree.visualItemRect(node);
    // Without this feature flag the style has no check indicator to place, and the rect it returns
    // would not hold the box.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = tree.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &tree);
    // Clicking the centre of the indicator in viewport coordinates sends the tree a real mouse
    // event, so its own toggling and any propagation to children run as they would for a user;
    // setCheckState would skip that path.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, box.center());
}

// Opens the exclusion dialog from the criterion tab and lets the action drive it.
void RunFilter(QWidget& marker, const std::function<void(QWidget& dialog)>& action)
{
    // The handler is registered before the click because the click opens the dialog modally and
    // blocks until it closes; the handler runs inside that modal loop.
    test::OnNextModal([&](QWidget* dialog) {
        if (dialog->objectName() != QStringLiteral("frmMarkerFilter"))
            qFatal("another dialog is shown");
        action(*dialog);
        // A failed QCOMPARE or QVERIFY returns from the action early and leaves the dialog open;
        // cancelling it lets the modal loop end so the test can report the failure.
        if (dialog->isVisible()) // after a failed check
            Click(*dialog, "btnCancel");
    });
    Click(marker, "btnFilter");
}

// Texts of the checked rows, top to bottom; unchecked and partly checked rows are left out.
QStringList CheckedTexts(const QListWidget& list)
{
    QStringList texts;
    for (int row = 0; row < list.count(); ++row)
        if (list.item(row)->checkState() == Qt::Checked)
            texts << list.item(row)->text();
    return texts;
}

} // namespace

// Each private slot is a test case; Qt Test calls init before each one and cleanup after it, so
// every case starts from the same six files on a fresh page.
class MarkerTest : public QObject, private test::TResultsPageFixture {
    Q_OBJECT
private:

    void add(const char* folder, const char* name, std::int64_t size, std::int32_t group, int created, int modified)
    {
        // The returned index is where the file sits in the list; group, creation day and
        // modification day are then set on that entry.
        const std::int32_t index = list_->AddFile(folder, name, kNoArchiveLink, size);
        TUseFileProperty& file = (*list_)[index];
        // The group is set for the smContent method only, the method the page is shown with in
        // init.
        file.Viewed.SetGroup(smContent, group);
        file.Created = MakeDateTime(2024, 5, created);
        file.Modified = MakeDateTime(2024, 5, modified);
        // rows_ keeps the files in the order they were added, which marks() takes to be the order
        // of the view's rows.
        rows_.push_back(index);
    }
    // 'x' for each marked row of the view, '.' for the others; the files' marks agree.
    QString marks() const
    {
        // The result view is found by object name; its model provides the check state that the
        // user sees.
        const QAbstractItemModel* model = page_->findChild<QTreeView*>(QStringLiteral("trvResult"))->model();
        QString text;
        const QModelIndexList files = test::ResultFileRows(*model);
        for (int row = 0; row < files.size(); ++row) {
            // The check state of each view row is compared with the Marked flag of the file at the
            // same position in rows_; a mismatch returns a message instead of a mark string, so
            // the QCOMPARE shows which row differs.
            const bool checked = files[row].data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
            if (checked != (*list_)[rows_[static_cast<std::size_t>(row)]].Marked)
                return QStringLiteral("row %1 differs from its file").arg(row);
            // For example ".x...." means only the second file added, b.jpg, is marked.
            text += checked ? QLatin1Char('x') : QLatin1Char('.');
        }
        return text;
    }
    QString text(const char* id) const { return texts_->GetText(QString::fromLatin1(id)); }

    // Opens the dialog modally over the page and lets the action drive it; the dialog's result.
    int runMarker(const std::function<void(QWidget& dialog)>& action)
    {
        // ran detects an exec() that returned without the modal handler ever being called.
        bool ran = false;
        test::OnNextModal([&](QWidget* dialog) {
            ran = true;
            if (dialog->objectName() != QStringLiteral("frmMarker"))
                qFatal("another dialog is shown");
            action(*dialog);
            // An action that leaves the dialog open, whether it never pressed OK or a check failed
            // inside it, is cancelled so that exec() returns.
            if (dialog->isVisible())
                Click(*dialog, "btnCriterionsCancel");
        });
        // The dialog is built on the stack with the page as its parent; exec() blocks, and the
        // handler registered above drives it from inside the modal loop.
        TfrmMarker marker(*list_, *page_, *texts_, page_.get());
        const int result = marker.exec();
        if (!ran)
            qFatal("the dialog was not shown");
        return result;
    }

private Q_SLOTS:
    void init()
    {
        // In group 0 (a, b, c) and group 1 (s, t, noext) the oldest created files are a and t, the
        // oldest modified b and t, the smallest b and s and the largest c and t, so each criterion
        // entry leaves a different pair unmarked.
        NewList();
        // Each criterion keeps another pair of rows: created, modified and size differ in order.
        add("/home/ann/docs/", "a.JPG", 20, 0, 1, 3);
        add("/home/ann/docs/old/", "b.jpg", 10, 0, 3, 1);
        add("/home/ann/", "c.txt", 30, 0, 2, 2);
        add("/music/music/", "s.mp3", 5, 1, 5, 6);
        add("/music/", "t.mp3", 7, 1, 4, 4);
        add("/home/ann/", "noext", 6, 1, 6, 5);
        OpenPage();
        // The rows must be shown again after the list is filled, so the view holds the files that
        // marks() reads.
        page_->ShowMethod(smContent, rows_);
    }
    // Destroying the page also destroys any dialog still parented to it.
    void cleanup() { page_.reset(); }

    void opensWithTheBuiltInChoices()
    {
        runMarker([this](QWidget& dialog) {
            test::SaveShot(dialog, QStringLiteral("marker"));
            // The expected strings are read from texts_ by id, so the test follows the language
            // texts rather than fixed words.
            QCOMPARE(dialog.windowTitle(), text("2081"));
            auto* tabs = Child<QTabWidget>(dialog, "pgcMarker");
            QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("tbsCriterions"));
            QCOMPARE(tabs->tabText(2), text("241"));
            QVERIFY(Child<QRadioButton>(dialog, "rbtDateCreate")->isChecked());
            QCOMPARE(Child<QComboBox>(dialog, "cmbDateCreate")->currentText(), text("2089"));
            QCOMPARE(Child<QComboBox>(dialog, "cmbDateUpdate")->currentText(), text("2090"));
            auto* size = Child<QComboBox>(dialog, "cmbSize");
            // Entries name what gets marked: "Largest" first, which keeps the smallest.
            QCOMPARE(size->itemText(0), text("2091"));
            QCOMPARE(size->itemText(1), text("2092"));
            QCOMPARE(size->currentIndex(), 0);
            QVERIFY(Child<QCheckBox>(dialog, "cbxNotUseCheked")->isChecked());
            auto* filter = Child<QPushButton>(dialog, "btnFilter");
            QCOMPARE(filter->text(), text("261"));
            QVERIFY(!filter->isChecked());
            QVERIFY(Child<QRadioButton>(dialog, "rbtFoldersCheck")->isChecked());
            QVERIFY(Child<QRadioButton>(dialog, "rbtExtensionsCheck")->isChecked());
            auto* ok = Child<QPushButton>(dialog, "btnCriterionsOk");
            QCOMPARE(ok->text(), text("2082"));
            // Default plus bold marks OK as the button that Enter triggers on the criterion tab.
            QVERIFY(ok->isDefault() && ok->font().bold());
            tabs->setCurrentWidget(Child<QWidget>(dialog, "tbsExtensions"));
            // Each tab has its own default button; switching to the extensions tab makes its OK
            // the default.
            QVERIFY(Child<QPushButton>(dialog, "btnExtensionsOk")->isDefault());
        });
        // The action never pressed OK, so runMarker cancelled the dialog and no file is marked.
        QCOMPARE(marks(), QStringLiteral("......"));
    }

    // Each choice reads whole: the entries say which files are kept, so a cut one misleads.
    void criterionChoicesShowWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "English";
        QTest::newRow("Russian") << "Русский";
    }
    void criterionChoicesShowWhole()
    {
        QFETCH(QString, language);
        // Each language's shipped texts are loaded, not the fixture's texts_, so translated
        // entries are measured too.
        const TLangList texts = test::ShippedLanguages(language);
        TfrmMarker marker(*list_, *page_, texts, page_.get());
        marker.show();
        // Processing events lets the shown dialog lay out its combo boxes before their sizes are
        // read.
        QCoreApplication::processEvents();
        test::SaveShot(marker, QStringLiteral("marker-") + language);
        for (const char* name : {"cmbDateCreate", "cmbDateUpdate", "cmbSize"}) {
            auto* combo = Child<QComboBox>(marker, name);
            QStyleOptionComboBox option;
            option.initFrom(combo);
            // The edit field is the part of the combo box that shows the current entry, without
            // the arrow, so an entry wider than it is cut off on screen.
            const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                              QStyle::SC_ComboBoxEditField, combo);
            for (int entry = 0; entry < combo->count(); ++entry)
                QVERIFY2(combo->fontMetrics().horizontalAdvance(combo->itemText(entry)) <= field.width(),
                         qPrintable(combo->itemText(entry)));
        }
    }

    void criterionKeepsOneFilePerGroup_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("combo");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("expected");
        // For example, creation with entry 0 leaves the oldest files a (day 1) and t (day 4)
        // unmarked and marks the other four: ".xxx.x".
        QTest::newRow("creation, newest marked") << "rbtDateCreate" << "cmbDateCreate" << 0 << ".xxx.x";
        QTest::newRow("creation, oldest marked") << "rbtDateCreate" << "cmbDateCreate" << 1 << "x.xxx.";
        QTest::newRow("modification, newest marked") << "rbtDateUpdate" << "cmbDateUpdate" << 0 << "x.xx.x";
        QTest::newRow("modification, oldest marked") << "rbtDateUpdate" << "cmbDateUpdate" << 1 << ".xx.xx";
        QTest::newRow("size, smallest kept") << "rbtSize" << "cmbSize" << 0 << "x.x.xx";
        // Largest kept leaves c (30) and t (7) unmarked: "xx.x.x".
        QTest::newRow("size, largest kept") << "rbtSize" << "cmbSize" << 1 << "xx.x.x";
    }
    void criterionKeepsOneFilePerGroup()
    {
        QFETCH(QString, radio);
        QFETCH(QString, combo);
        QFETCH(int, entry);
        QFETCH(QString, expected);
        const int result = runMarker([&](QWidget& dialog) {
            Click(dialog, radio.toLatin1().constData());
            // The radio button is clicked before the entry is set, so the entry is picked on the
            // criterion that is active.
            Child<QComboBox>(dialog, combo.toLatin1().constData())->setCurrentIndex(entry);
            Click(dialog, "btnCriterionsOk");
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(marks(), expected);
        // Every row keeps one file out of three in each group, so the status line reports four
        // marked files in each case.
        QVERIFY(Status().startsWith(QStringLiteral("Marked 4 of 6")));
    }

    void cancelMarksNothing()
    {
        const int result = runMarker([](QWidget& dialog) { Click(dialog, "btnCriterionsCancel"); });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(marks(), QStringLiteral("......"));
    }

    // The exclusion of docs passes to docs/old; a marked file there loses its mark.
    void filterExcludesAFolderAndItsSubfolders()
    {
        (*list_)[rows_[1]].Marked = true;
        // The page is shown again so that the view reflects the Marked flag set directly on b.jpg.
        page_->ShowMethod(smContent, rows_);
        QCOMPARE(marks(), QStringLiteral(".x...."));
        runMarker([](QWidget& dialog) {
            RunFilter(dialog, [](QWidget& filter) {
                QCOMPARE(Child<QTabWidget>(filter, "pgcFilter")->currentWidget()->objectName(), QStringLiteral("tbsFolders"));
                QVERIFY(Child<QRadioButton>(filter, "rbtAllFolders")->isChecked());
                auto* tree = Child<TMarkerFolderTree>(filter, "trvFolders");
                // The folder tree stays disabled while every folder is allowed; choosing Specify
                // enables it.
                QVERIFY(!tree->isEnabled());
                Click(filter, "rbtFolderSpecify");
                QVERIFY(tree->isEnabled());
                QTreeWidgetItem* docs = Node(*tree, {"/", "home", "ann", "docs"});
                QVERIFY(docs != nullptr);
                tree->expandAll();
                ClickCheckBox(*tree, docs);
                // Checking docs checks its subfolder old as well, and CheckedPaths lists both with
                // trailing slashes.
                QCOMPARE(tree->CheckedPaths(), (std::vector<std::string>{"/home/ann/docs/", "/home/ann/docs/old/"}));
                Click(filter, "btnOK");
            });
            auto* button = Child<QPushButton>(dialog, "btnFilter");
            QVERIFY(button->isChecked() && button->font().bold());
            // The cast holds because runMarker has already checked the dialog's object name is
            // frmMarker.
            const TMarkerFilter& filter = static_cast<TfrmMarker&>(dialog).Filter();
            QVERIFY(filter.HasFolder("/home/ann/docs/") && filter.HasFolder("/home/ann/docs/old/"));
            // The parent folder ann is not excluded, and no extension exclusion was made.
            QVERIFY(!filter.HasFolder("/home/ann/") && !filter.AnyExtension());

            // Opened again, the dialog shows the exclusions; Cancel keeps them.
            RunFilter(dialog, [](QWidget& filter) {
                QVERIFY(Child<QRadioButton>(filter, "rbtFolderSpecify")->isChecked());
                auto* tree = Child<TMarkerFolderTree>(filter, "trvFolders");
                QTreeWidgetItem* docs = Node(*tree, {"/", "home", "ann", "docs"});
                QVERIFY(docs->checkState(0) == Qt::Checked && docs->parent()->isExpanded());
                QVERIFY(Node(*tree, {"/", "home", "ann"})->checkState(0) == Qt::Unchecked);
                Click(filter, "btnCancel");
            });
            QVERIFY(button->isChecked());
            Child<QCheckBox>(dialog, "cbxNotUseCheked")->setChecked(false);
            // OK applies the default creation criterion; a is the file kept in group 0, b loses
            // its earlier mark, and c, s and noext are marked.
            Click(dialog, "btnCriterionsOk");
        });
        QCOMPARE(marks(), QStringLiteral("..xx.x"));
    }

    void filterExcludesExtensions()
    {
        runMarker([](QWidget& dialog) {
            RunFilter(dialog, [](QWidget& filter) {
                Click(filter, "rbtTypeFilesSpecify");
                auto* list = Child<TMarkerExtensionList>(filter, "lbxExtensions");
                // The link labels are triggered by emitting their clicked signal directly rather
                // than by a mouse event.
                Q_EMIT Child<TLinkLabel>(filter, "lblTypeFilesSelectAll")->clicked();
                // Select all checks every row, and Unselect all then clears every row.
                QCOMPARE(CheckedTexts(*list).size(), list->count());
                Q_EMIT Child<TLinkLabel>(filter, "lblTypeFilesUnselectAll")->clicked();
                QVERIFY(CheckedTexts(*list).isEmpty());
                // Row 2 is .mp3; the list order is "(none)", ".JPG", ".mp3", ".txt", as shown in
                // extensionTabMarksEverySpelling.
                list->item(2)->setCheckState(Qt::Checked); // .mp3
                Click(filter, "btnOK");
            });
            Click(dialog, "btnCriterionsOk");
        });
        // The music group keeps every file: its mp3 files are excluded and the file
        // without an extension goes with them.
        QCOMPARE(marks(), QStringLiteral(".xx..."));
    }

    void filterRefusesAnEmptyChoice_data()
    {
        QTest::addColumn<QString>("specify");
        QTest::addColumn<QString>("textId");
        QTest::addColumn<QString>("tab");
        QTest::newRow("no folder") << "rbtFolderSpecify" << "299" << "tbsFolders";
        QTest::newRow("no extension") << "rbtTypeFilesSpecify" << "2910" << "tbsExtensions";
    }
    void filterRefusesAnEmptyChoice()
    {
        QFETCH(QString, specify);
        QFETCH(QString, textId);
        QFETCH(QString, tab);
        test::MessageLog messages;
        runMarker([&](QWidget& dialog) {
            RunFilter(dialog, [&](QWidget& filter) {
                auto* tabs = Child<QTabWidget>(filter, "pgcFilter");
                // The tab is selected by its index in pgcFilter before Specify is chosen with
                // nothing checked.
                tabs->setCurrentIndex(tab == QStringLiteral("tbsFolders") ? 1 : 0);
                Click(filter, specify.toLatin1().constData());
                Click(filter, "btnOK");
                // Pressing OK with an empty choice produces exactly one message, the text with the
                // row's id.
                QCOMPARE(messages.Texts, QStringList{text(textId.toLatin1().constData())});
                // The refused dialog stays open and shows the tab whose choice was empty.
                QVERIFY(filter.isVisible());
                QCOMPARE(tabs->currentWidget()->objectName(), tab);
                Click(filter, "btnCancel");
            });
            // After Cancel no exclusion is stored and the filter button stays unchecked.
            QVERIFY(static_cast<TfrmMarker&>(dialog).Filter().IsEmpty());
            QVERIFY(!Child<QPushButton>(dialog, "btnFilter")->isChecked());
        });
    }

    void folderTabMarksTheCheckedFoldersAndTheirSubfolders()
    {
        runMarker([](QWidget& dialog) {
            Child<QTabWidget>(dialog, "pgcMarker")->setCurrentWidget(Child<QWidget>(dialog, "tbsFolders"));
            auto* tree = Child<TMarkerFolderTree>(dialog, "trvFolders");
            // All folders hang under a single root "/", which starts collapsed.
            QCOMPARE(tree->topLevelItemCount(), 1);
            QVERIFY(Node(*tree, {"/", "music", "music"}) != nullptr);
            QVERIFY(!tree->topLevelItem(0)->isExpanded());
            QTreeWidgetItem* docs = Node(*tree, {"/", "home", "ann", "docs"});
            tree->expandAll();
            tree->setCurrentItem(docs);
            tree->setFocus();
            // Space toggles the current item, so the keyboard path checks docs and, with it,
            // docs/old, while its parent ann stays unchecked.
            QTest::keyClick(tree, Qt::Key_Space);
            QCOMPARE(Node(*tree, {"/", "home", "ann", "docs", "old"})->checkState(0), Qt::Checked);
            QCOMPARE(Node(*tree, {"/", "home", "ann"})->checkState(0), Qt::Unchecked);
            // Checking music by mouse also checks its subfolder music/music.
            ClickCheckBox(*tree, Node(*tree, {"/", "music"}));
            QCOMPARE(Node(*tree, {"/", "music", "music"})->checkState(0), Qt::Checked);
            Click(dialog, "btnFoldersOk");
        });
        // a and b lie under docs, and s and t under music, so those four are marked.
        QCOMPARE(marks(), QStringLiteral("xx.xx."));
        QVERIFY(Status().startsWith(QStringLiteral("Marked 4 of 6")));

        runMarker([](QWidget& dialog) {
            auto* tree = Child<TMarkerFolderTree>(dialog, "trvFolders");
            // The second run sets the check state of music directly and chooses Unmark, which
            // clears s and t, while a and b keep their marks from the first run.
            Node(*tree, {"/", "music"})->setCheckState(0, Qt::Checked);
            Click(dialog, "rbtFoldersUnCheck");
            Click(dialog, "btnFoldersOk");
        });
        QCOMPARE(marks(), QStringLiteral("xx...."));
    }

    void extensionTabMarksEverySpelling()
    {
        runMarker([](QWidget& dialog) {
            auto* list = Child<TMarkerExtensionList>(dialog, "lbxExtensions");
            QStringList items;
            for (int row = 0; row < list->count(); ++row)
                items << list->item(row)->text();
            // One entry ".JPG" stands for both a.JPG and b.jpg, and "(none)" stands for the file
            // without an extension.
            QCOMPARE(items, (QStringList{"(none)", ".JPG", ".mp3", ".txt"}));
            list->item(1)->setCheckState(Qt::Checked);
            list->item(0)->setCheckState(Qt::Checked);
            Click(dialog, "btnExtensionsOk");
        });
        // Checking ".JPG" marks a and b, and "(none)" marks noext.
        QCOMPARE(marks(), QStringLiteral("xx...x"));

        runMarker([](QWidget& dialog) {
            Child<TMarkerExtensionList>(dialog, "lbxExtensions")->item(1)->setCheckState(Qt::Checked);
            Click(dialog, "rbtExtensionsUnCheck");
            Click(dialog, "btnExtensionsOk");
        });
        // Unmarking ".JPG" clears a and b and leaves noext marked.
        QCOMPARE(marks(), QStringLiteral(".....x"));
    }

    void helpButtonsOpenTheTopic_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("button");
        QTest::newRow("criterion") << "tbsCriterions" << "btnHelp1";
        QTest::newRow("folders") << "tbsFolders" << "btnHelp2";
        QTest::newRow("extensions") << "tbsExtensions" << "btnHelp3";
    }
    void helpButtonsOpenTheTopic()
    {
        QFETCH(QString, tab);
        QFETCH(QString, button);
        QUrl source;
        runMarker([&](QWidget& dialog) {
            Child<QTabWidget>(dialog, "pgcMarker")->setCurrentWidget(Child<QWidget>(dialog, tab.toLatin1().constData()));
            // This handler is registered inside the marker's modal loop so that it catches the
            // help window the button opens; it reads the browser's source and closes the window.
            test::OnNextModal([&](QWidget* help) {
                source = Child<QTextBrowser>(*help, "brwMain")->source();
                help->close();
            });
            Click(dialog, button.toLatin1().constData());
        });
        // All three help buttons lead to the same topic fragment.
        QCOMPARE(source.fragment(), QStringLiteral("m7"));
    }
};

// QTEST_MAIN provides main with an application object for the widgets; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(MarkerTest)
#include "MarkerTest.moc"
