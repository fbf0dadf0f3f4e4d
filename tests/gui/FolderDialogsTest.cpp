// The folder chooser, the browse dialog, the two warnings and the network address check.

#include "app/ArchiveInformation.h"
#include "app/CheckDirectorionDialog.h"
#include "app/NetworkDriveDialog.h"
#include "fixtures/TempTree.h"
#include "gui/GuiTestSupport.h"
#include "shell/Settings.h"
#include "widgets/FormSelDir.h"
#include "widgets/SelectFolder.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace ts;
using namespace ts::gui;

namespace {

// Returns the first descendant with this object name and type, and aborts the whole run with
// qFatal when there is none, so callers never dereference a null pointer.
template <typename T> T* Child(QWidget& parent, const char* name)
{
    T* child = parent.findChild<T*>(QLatin1String(name));
    if (!child)
        qFatal("no %s", name);
    return child;
}

} // namespace

class FolderDialogsTest : public QObject {
    Q_OBJECT
private:
    // Texts of the shipped languages; captions are compared with entries looked up here by their
    // numeric key strings.
    TLangList texts_ = test::ShippedLanguages();

private Q_SLOTS:
    // Runs before every test function, so a setting written by one test (a warning switched off,
    // say) cannot change what the next one sees.
    void init() { test::ResetSettings(); }

    void selDirReturnsTheTypedFolder_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("okEnabled");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("result");
        // Columns: the text typed into the folder box, whether OK is enabled after typing, the
        // object name of the button clicked, and the folder RunSelDir must return.
        QTest::newRow("empty") << "" << false << "btnCancel" << "";
        QTest::newRow("blanks only") << "   " << false << "btnCancel" << "";
        // Blanks around the text are dropped, but no trailing slash is added and the folder need
        // not exist.
        QTest::newRow("trimmed, no slash added") << "  /srv/data  " << true << "btnOk" << "/srv/data";
        QTest::newRow("not tested for existence") << "/no/such/folder/" << true << "btnOk" << "/no/such/folder/";
        // Cancel gives an empty result even when OK was enabled for a valid entry.
        QTest::newRow("cancelled") << "/srv/data" << true << "btnCancel" << "";
    }
    void selDirReturnsTheTypedFolder()
    {
        QFETCH(QString, typed);
        QFETCH(bool, okEnabled);
        QFETCH(QString, button);
        QFETCH(QString, result);
        // Starts as the opposite of the expected value, so the comparison fails if the dialog
        // callback never ran.
        bool enabled = !okEnabled;
        QString title;
        // The callback works on the modal dialog once it is shown and must click a button itself,
        // otherwise RunSelDir would not return.
        test::OnNextModal([&](QWidget* dialog) {
            title = dialog->windowTitle();
            Child<QLineEdit>(*dialog, "edtFolder")->setText(typed);
            enabled = Child<QPushButton>(*dialog, "btnOk")->isEnabled();
            // The button name from the data table is turned into the Latin-1 C string that Child
            // takes.
            Child<QPushButton>(*dialog, button.toLatin1().constData())->click();
        });
        QString lastBrowsed;
        QCOMPARE(RunSelDir(nullptr, texts_, lastBrowsed), result);
        QCOMPARE(enabled, okEnabled);
        QCOMPARE(title, texts_.GetText(QStringLiteral("20115")));
    }

    void selectFolderStartsAtTheLastFolder()
    {
        test::TempTree tree;
        const QString start = QString::fromStdString(tree.Folder("start"));
        // lastBrowsed names the folder the browse dialog must open in; SelectFolder reads it and
        // writes the picked folder back.
        QString lastBrowsed = start;
        QString shownAt;
        test::OnNextModal([&](QWidget* dialog) {
            auto* browse = qobject_cast<QFileDialog*>(dialog);
            QVERIFY(browse != nullptr);
            shownAt = browse->directory().absolutePath();
            static_cast<QDialog*>(browse)->accept();
        });
        const QString picked = SelectFolder(nullptr, lastBrowsed);
        QCOMPARE(shownAt, QDir(start).absolutePath());
        // Accepting returns the shown folder with a trailing slash, and that same text is stored
        // into lastBrowsed.
        QCOMPARE(picked, QString::fromStdString(tree.Path("start/")));
        QCOMPARE(lastBrowsed, picked);

        test::OnNextModal([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
        // Rejecting returns an empty string and leaves lastBrowsed as the previous pick.
        QCOMPARE(SelectFolder(nullptr, lastBrowsed), QString());
        QCOMPARE(lastBrowsed, picked);
    }

    void systemFolderDialogShowsItsTexts()
    {
        // "/usr/" is given twice; the memo keeps both, one entry per line, joined by newlines with
        // none at the end.
        TfrmCheckDirectorionDialog dialog(texts_, {"/usr/", "/usr/", "/etc/"});
        QCOMPARE(dialog.windowTitle(), texts_.GetText(QStringLiteral("2045")));
        QCOMPARE(Child<QLabel>(dialog, "lblTitle")->text(), texts_.GetText(QStringLiteral("231")));
        QCOMPARE(Child<QLabel>(dialog, "lblDir")->text(), texts_.GetText(QStringLiteral("232")));
        QCOMPARE(Child<QPlainTextEdit>(dialog, "memDir")->toPlainText(), QStringLiteral("/usr/\n/usr/\n/etc/"));
        // "No" is preselected, so SearchSystemFolders stays false until "Yes" is clicked.
        QVERIFY(Child<QRadioButton>(dialog, "rbtNo")->isChecked());
        QVERIFY(!dialog.SearchSystemFolders());
        auto* proceed = Child<QPushButton>(dialog, "btnReturn");
        QVERIFY(proceed->isDefault());
        QCOMPARE(proceed->text(), texts_.GetText(QStringLiteral("235")));
        QCOMPARE(Child<QPushButton>(dialog, "btnCancel")->text(), texts_.GetText(QStringLiteral("236")));
        Child<QRadioButton>(dialog, "rbtYes")->click();
        QVERIFY(dialog.SearchSystemFolders());
    }

    // Every click of "don't warn me next time" stores the opposite of the tick.
    void noShowAfterWritesTheSetting_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<bool>("stored");
        for (const char* setting : {"ShowDialogWarningSystemDirectory", "ShowDialogWarningArchive"}) {
            // The box starts unticked: one click ticks it and stores false, a second unticks it
            // and stores true again.
            QTest::addRow("%s, once", setting) << setting << 1 << false;
            QTest::addRow("%s, twice", setting) << setting << 2 << true;
        }
    }
    void noShowAfterWritesTheSetting()
    {
        QFETCH(QString, setting);
        QFETCH(int, clicks);
        QFETCH(bool, stored);
        // Either dialog is held through its QDialog base, so the same checks run on both.
        std::unique_ptr<QDialog> dialog;
        if (setting == QStringLiteral("ShowDialogWarningArchive"))
            dialog = std::make_unique<TfrmArchiveInformation>(texts_);
        else
            dialog = std::make_unique<TfrmCheckDirectorionDialog>(texts_, std::vector<std::string>{"/etc/"});
        auto* box = Child<QCheckBox>(*dialog, "cbxNoShowAfter");
        QCOMPARE(box->text(), texts_.GetText(QStringLiteral("2049")));
        for (int click = 0; click < clicks; ++click)
            box->click();
        // The default handed to ReadBoolValue is the opposite of the expected value, so the
        // comparison passes only when the setting was really written.
        QCOMPARE(ReadBoolValue(setting, !stored), stored);
    }

    void archiveNoticeClosesWithOk()
    {
        TfrmArchiveInformation dialog(texts_);
        QCOMPARE(dialog.windowTitle(), texts_.GetText(QStringLiteral("2045")));
        auto* ok = Child<QPushButton>(dialog, "btnOK");
        QVERIFY(ok->isDefault());
        QCOMPARE(ok->text(), texts_.GetText(QStringLiteral("209")));
        // exec blocks until the callback clicks OK, which must end the dialog as Accepted.
        test::OnNextModal([](QWidget* shown) { Child<QPushButton>(*shown, "btnOK")->click(); });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    }

    void networkAddressIsChecked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        // Accepted: a scheme, "//" and an address, with surrounding blanks trimmed as the dav row
        // shows; ports and a user part are allowed.
        QTest::newRow("smb share") << "smb://server/share" << true;
        QTest::newRow("sftp with user") << "sftp://ann@host/home/ann" << true;
        QTest::newRow("dav, blanks around") << "  dav://host/dav  " << true;
        QTest::newRow("ftp with port") << "ftp://host:2121/" << true;
        QTest::newRow("empty") << "" << false;
        // Anything starting with "-" is refused, even after blanks or with a URL after the option;
        // so are text without a scheme, backslash shares and a scheme without "//".
        QTest::newRow("an option") << "-x" << false;
        QTest::newRow("an option that looks like a url") << "-u=smb://server/share" << false;
        QTest::newRow("an option after blanks") << "  --unmount" << false;
        QTest::newRow("no scheme") << "server/share" << false;
        QTest::newRow("windows share") << "\\\\server\\share" << false;
        QTest::newRow("scheme without address") << "smb:share" << false;
    }
    void networkAddressIsChecked()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(IsMountableUri(text), accepted);
    }

    void networkDialogOffersOkOnlyForAnAddress()
    {
        // In unmount mode OK starts disabled and is enabled only once the address box holds text
        // IsMountableUri accepts; "-x" leaves it disabled.
        TfrmNetworkDrive dialog(texts_, TfrmNetworkDrive::TMode::Unmount);
        QCOMPARE(dialog.windowTitle(), texts_.GetText(QStringLiteral("222")));
        auto* address = Child<QLineEdit>(dialog, "edtUri");
        auto* ok = Child<QPushButton>(dialog, "btnOk");
        QVERIFY(!ok->isEnabled());
        address->setText(QStringLiteral("-x"));
        QVERIFY(!ok->isEnabled());
        address->setText(QStringLiteral("smb://server/share"));
        QVERIFY(ok->isEnabled());
    }
};

// QTEST_MAIN creates the application and runs each private slot as a test; the .moc include
// provides the meta-object code Q_OBJECT needs for a class defined in a .cpp file.
QTEST_MAIN(FolderDialogsTest)
#include "FolderDialogsTest.moc"
