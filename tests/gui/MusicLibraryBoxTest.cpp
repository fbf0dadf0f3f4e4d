// The music-library box of the folder page: the notice, the check that the library
// can be read, and a search of the library's tracks alone.

#include "app/DMMain.h"
#include "app/Main.h"
#include "app/StepStorage.h"
#include "fixtures/TempTree.h"
#include "gui/GuiTestSupport.h"
#include "shell/Language.h"
#include "shell/Settings.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

using namespace ts;
using namespace ts::gui;

namespace {

std::string LibraryOf(const std::vector<std::string>& paths)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                      "<key>Tracks</key>\n<dict>\n";
    int id = 100;
    for (const std::string& path : paths) {
        xml += "<key>" + std::to_string(id) + "</key><dict><key>Track ID</key><integer>" + std::to_string(id)
            + "</integer><key>Track Type</key><string>File</string><key>Location</key><string>file://" + path
            + "</string></dict>\n";
        ++id;
    }
    return xml + "</dict>\n<key>Playlists</key><array/>\n</dict>\n</plist>\n";
}

} // namespace

class MusicLibraryBoxTest : public QObject, private test::TMainWindowFixture {
    Q_OBJECT

private:
    QCheckBox* Box() const { return Control<QCheckBox>("cbxFoldersITunes"); }

    // Clicks the box; the notice is closed by OK, with the library file typed when given.
    // Returns the notice's text.
    QString TickThroughTheNotice(const QString& libraryFile)
    {
        QString shown;
        test::OnNextModal([&](QWidget* notice) {
            // The notice's text and title are read before OK so that the caller can check them
            // once the click returns.
            shown = test::Child<QLabel>(*notice, "lblComment")->text();
            QCOMPARE(notice->windowTitle(), window_->Text("2045"));
            // With an empty string nothing is typed, and the field keeps whatever the notice
            // shows.
            if (!libraryFile.isEmpty())
                test::Child<QLineEdit>(*notice, "edtLibraryFile")->setText(libraryFile);
            test::SaveShot(*notice, QStringLiteral("music-library-notice"));
            test::Child<QPushButton>(*notice, "btnOK")->click();
        });
        // The click blocks until the notice's modal loop ends, by which point the handler has
        // already pressed OK.
        Box()->click();
        return shown;
    }

    // With the methods as they come.
    void NextToFolders()
    {
        // With the default methods, two steps forward from the first page reach the folder page.
        Next();
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsFolders"));
    }

private Q_SLOTS:
    void init() { OpenWindow(); }
    void cleanup() { CloseWindow(); }

    void unreadableLibraryUnticksTheBox_data()
    {
        // Each row either writes the given content to Library.xml or, when it is empty, leaves the
        // path without a file.
        QTest::addColumn<QString>("content"); // empty: no file at all
        QTest::newRow("missing") << QString();
        QTest::newRow("no property list") << QStringLiteral("not a library");
    }
    void unreadableLibraryUnticksTheBox()
    {
        QFETCH(QString, content);
        test::MessageLog messages;
        test::TempTree tree;
        const std::string library = tree.Path("Library.xml");
        if (!content.isEmpty())
            tree.File("Library.xml", content.toStdString());
        NextToFolders();
        const QString notice = TickThroughTheNotice(QString::fromStdString(library));
        // The notice shows text 333 with its surrounding whitespace trimmed.
        QCOMPARE(notice, window_->Text("333").trimmed());
        QVERIFY(!Box()->isChecked());
        // A failed read leaves the box unticked and produces exactly one error message, whose text
        // starts with text 334 filled in with the path.
        QCOMPARE(messages.Kinds, QList<TMessageKind>{TMessageKind::Error});
        QVERIFY2(messages.Texts.first().startsWith(FormatText(window_->Text("334"), {QString::fromStdString(library)})),
                 qPrintable(messages.Texts.first()));
        // The file typed stays the library of the next attempt.
        QCOMPARE(ReadStringValue(QStringLiteral("MusicLibraryFile"), QString()), QString::fromStdString(library));
    }

    void libraryAloneIsSearched()
    {
        test::MessageLog messages;
        test::TempTree tree;
        const std::string a = tree.File("music/a.mp3", "the same sound");
        const std::string b = tree.File("music/b.mp3", "the same sound");
        tree.File("music/c.mp3", "another sound");
        // a and b have the same content and c differs, with all three listed as tracks.
        const std::string library = tree.File("Library.xml", LibraryOf({a, b, tree.Path("music/c.mp3")}));
        NextToFolders();
        TickThroughTheNotice(QString::fromStdString(library));
        QVERIFY(Box()->isChecked());
        QVERIFY(messages.Texts.isEmpty());

        // Unticking asks nothing.
        Box()->click();
        QVERIFY(!Box()->isChecked());
        QVERIFY(messages.Texts.isEmpty());
        // Nothing is typed this time, and the box still ends up ticked.
        TickThroughTheNotice(QString());
        QVERIFY(Box()->isChecked());

        // No folder ticked or listed: only the tracks are searched.
        Control<QPushButton>("btnNext")->click();
        QCOMPARE(messages.Texts, QStringList{});
        QCOMPARE(window_->CurrentPage(), window_->PageNamed("tbsResults"));
        QCOMPARE(window_->StepStorage().ShownMethod(), 1);
        const TUseFileList& list = window_->FileList();
        QStringList grouped;
        // A file belongs to a group for method 1 when GroupOf(1) is not -1; c has no twin, so only
        // a and b are expected.
        for (std::int32_t i = 0; i < list.Count(); ++i)
            if (list[i].Viewed.GroupOf(1) != -1)
                grouped << QString::fromStdString(list.FullPath(i));
        // The paths are sorted so that the comparison does not depend on the list's order.
        grouped.sort();
        QCOMPARE(grouped, (QStringList{QString::fromStdString(a), QString::fromStdString(b)}));
    }

    void leavingTheFirstPageUnticksTheBox()
    {
        test::TempTree tree;
        const std::string library = tree.File("Library.xml", LibraryOf({}));
        NextToFolders();
        TickThroughTheNotice(QString::fromStdString(library));
        QVERIFY(Box()->isChecked());
        // Going back to the first page and forward again clears the box.
        window_->ShowPage(window_->PageNamed("tbsFirst"));
        NextToFolders();
        QVERIFY(!Box()->isChecked());
    }
};

// QTEST_MAIN provides main, and the moc include is needed for the Q_OBJECT class declared in this
// file.
QTEST_MAIN(MusicLibraryBoxTest)
#include "MusicLibraryBoxTest.moc"
