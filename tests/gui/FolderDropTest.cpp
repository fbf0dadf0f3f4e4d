// Folders dropped from a file manager onto the folder page: ticked in the tree in
// simple mode, listed in tuned mode; files and remote places are refused.

#include "app/FoldersPage.h"
#include "fixtures/TempTree.h"
#include "gui/GuiTestSupport.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QtTest>

#include <memory>

using namespace ts;
using namespace ts::gui;

class FolderDropTest : public QObject {
    Q_OBJECT
private:
    // Texts of the shipped languages handed to every page built by init.
    TLangList texts_ = test::ShippedLanguages();
    // Last browsed folder shared with each page, which takes it by reference.
    QString lastBrowsed_;
    std::unique_ptr<TFoldersPage> page_;
    // One temporary tree for the whole test object: initTestCase fills it with two folders and one
    // file, and every test reuses them.
    test::TempTree tree_;

    // Full path of an entry of the temporary tree, as a QString.
    QString InTree(const char* relative) const { return QString::fromStdString(tree_.Path(relative)); }

    // Drags the URLs over the page and drops them; whether the page took the drag.
    bool Drop(const QList<QUrl>& urls)
    {
        QMimeData data;
        data.setUrls(urls);
        const QPoint centre = page_->rect().center();
        // The enter event goes first: in a real drag a page that refuses it never gets the drop,
        // so Drop returns false at once.
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(page_.get(), &enter);
        if (!enter.isAccepted())
            return false;
        // The drop is sent at the same centre point; its accepted flag is the page's verdict on
        // the URLs.
        QDropEvent drop(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(page_.get(), &drop);
        return drop.isAccepted();
    }

    // Texts of the tuned-mode list rows, in row order.
    QStringList Listed() const
    {
        QStringList texts;
        const auto& list = *test::Child<QListWidget>(*page_, "lbxFoldersInclude");
        for (int row = 0; row < list.count(); ++row)
            texts << list.item(row)->text();
        return texts;
    }

private Q_SLOTS:
    void initTestCase()
    {
        tree_.Folder("photos");
        tree_.Folder("music");
        tree_.File("notes.txt", "a file, not a folder");
    }
    void init()
    {
        test::ResetSettings();
        // Makes sure the home folder exists before the page, whose tree opens at home, is built.
        QDir().mkpath(QDir::homePath());
        page_ = std::make_unique<TFoldersPage>(texts_, lastBrowsed_);
        // Shown so the page has a real size; the centre point used by Drop comes from rect().
        page_->show();
    }
    // Destroys the page after every test, so each test starts with a fresh one.
    void cleanup() { page_.reset(); }

    void dragsOverTheTreeAndTheListReachThePage()
    {
        QVERIFY(page_->acceptDrops());
        // A view that took drops itself would swallow them before the page sees them.
        for (const char* name : {"trvFolders", "lbxFoldersInclude"}) {
            const auto* view = test::Child<QAbstractItemView>(*page_, name);
            QVERIFY2(!view->acceptDrops() && !view->viewport()->acceptDrops(), name);
        }
    }

    void foldersAreTakenInEitherMode_data()
    {
        QTest::addColumn<bool>("simple");
        QTest::newRow("simple: ticked in the tree") << true;
        QTest::newRow("tuned: listed") << false;
    }
    void foldersAreTakenInEitherMode()
    {
        QFETCH(bool, simple);
        // Ticked selects simple mode (the tree), unticked tuned mode (the list).
        test::Child<QCheckBox>(*page_, "cbxFolderSelectType")->setChecked(simple);
        // A file and a remote place among the folders are left out.
        QVERIFY(Drop({QUrl::fromLocalFile(InTree("photos")), QUrl::fromLocalFile(InTree("notes.txt")),
                      QUrl(QStringLiteral("sftp://host/srv")), QUrl::fromLocalFile(InTree("music/"))}));
        // Sorted, each with a trailing slash: "music/" given with a slash and "photos" without
        // come out alike, and music comes first though it was dropped last.
        const std::vector<std::string> expected{tree_.Path("music/"), tree_.Path("photos/")};
        QCOMPARE(page_->ChosenFolders(), expected);
        // In simple mode the folders are ticked in the tree only, so the tuned list stays empty.
        if (simple)
            QVERIFY(Listed().isEmpty());
        else
            QCOMPARE(Listed(), (QStringList{InTree("music/"), InTree("photos/")}));
    }

    void dragWithoutAFolderIsRefused_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        // Each row holds nothing the page takes, so Drop must return false and no folder is
        // chosen.
        QTest::newRow("a file") << QList<QUrl>{QUrl::fromLocalFile(InTree("notes.txt"))};
        QTest::newRow("a missing folder") << QList<QUrl>{QUrl::fromLocalFile(InTree("gone"))};
        QTest::newRow("a remote place") << QList<QUrl>{QUrl(QStringLiteral("smb://server/share"))};
        QTest::newRow("no URL") << QList<QUrl>{};
    }
    void dragWithoutAFolderIsRefused()
    {
        QFETCH(QList<QUrl>, urls);
        QVERIFY(!Drop(urls));
        QVERIFY(page_->ChosenFolders().empty());
    }
};

// QTEST_MAIN creates the application and runs each private slot as a test.
QTEST_MAIN(FolderDropTest)
#include "FolderDropTest.moc"
