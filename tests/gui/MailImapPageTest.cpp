// The mail task against a real IMAP server (Dovecot on 127.0.0.1): the account on
// the first mail page, the password asked once and kept in the keyring, a search
// and a prefix read back from the server.

#include "app/DMMain.h"
#include "app/Main.h"
#include "fixtures/DovecotServer.h"
#include "fixtures/FakeSecretStore.h"
#include "gui/GuiTestSupport.h"
#include "mail/ImapConnection.h"
#include "mail/ImapStore.h"
#include "mail/MailFolderView.h"
#include "mail/MailPassword.h"
#include "mail/MailResultModel.h"

#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>

#include <memory>

using namespace ts;
using namespace ts::gui;

namespace {

// The user and password that initTestCase gives the Dovecot fixture. The blank in the password is
// checked later: the keyring must hold exactly this string after a successful login.
constexpr char kUser[] = "ann";
constexpr char kPassword[] = "pa55 word";

// Builds one message with CRLF line ends. Only the Message-ID depends on n, so every appended copy
// has an id of its own. Messages 1 and 2 share subject and body and form the one duplicate group;
// message 3 ("Alone") has no copy.
std::string MailBytes(const std::string& subject, int n)
{
    return "From: ann@example.com\r\nTo: bob@example.com\r\nSubject: " + subject +
           "\r\nDate: Tue, 14 Nov 2023 22:13:20 +0000\r\nMessage-ID: <" + std::to_string(n) +
           "@example.com>\r\n\r\nThe same words\r\n";
}

} // namespace

// The window, its pages and the `Control` lookup by object name come from the fixture; each test
// runs on a fresh window opened in init.
class MailImapPageTest : public QObject, private test::TMainWindowFixture {
    Q_OBJECT

private:
    // initTestCase points HOME at this empty temporary folder for the whole run.
    QTemporaryDir home_;
    // Created in initTestCase after HOME is set, and kept for every test. Its plain and TLS ports
    // differ, so Account and Load must pick the right one.
    std::unique_ptr<test::DovecotServer> server_;
    // Registered as the mail secret store for the whole run. Tests clear `Values` when they need
    // the password question to appear.
    test::FakeSecretStore keyring_;
    TMailFolderView* Folders() const { return Control<TMailFolderView>("trvMailFolders"); }
    TMailResultModel* Result() const
    {
        // The cast assumes the result tree's model is a TMailResultModel, which the result
        // assertions rely on.
        return static_cast<TMailResultModel*>(Control<QTreeView>("trvMailResult")->model());
    }
    // Describes the same account that Load types in with its default Plain security.
    // searchAndPrefixOnTheServer stores a password under this account and expects the page to find
    // it without asking, so host, port, user and security must match.
    TImapAccount Account() const
    {
        TImapAccount account;
        account.Host = "127.0.0.1";
        account.Port = static_cast<std::uint16_t>(server_->ImapPort());
        account.User = kUser;
        account.Security = EImapSecurity::Plain;
        return account;
    }
    // Fills in the account and loads its folders; typed answers the password question
    // (nothing: no question is expected).
    int asked_ = 0;
    // Order matters here. The IMAP radio must be checked first, because the server field is only
    // visible then and the QVERIFY checks that. The password handler is armed before the Load
    // click that raises the question. The wait on Next ends after failures as well (see
    // wrongPasswordIsAskedAgain), so callers check the outcome themselves.
    void Load(const QString& typed, EImapSecurity security = EImapSecurity::Plain, const QString& certificate = {})
    {
        Control<QRadioButton>("rbtMailSourceImap")->setChecked(true);
        QVERIFY(Control<QLineEdit>("edtMailImapServer")->isVisible());
        Control<QLineEdit>("edtMailImapServer")->setText(QStringLiteral("127.0.0.1"));
        // The combo index is the enum value cast to int, so the combo entries must follow
        // EImapSecurity's order.
        Control<QComboBox>("cmbMailImapSecurity")->setCurrentIndex(static_cast<int>(security));
        // Only implicit TLS uses the separate TLS port; Plain and StartTls both connect to the
        // plain port, where STARTTLS upgrades the same connection.
        Control<QSpinBox>("spnMailImapPort")->setValue(security == EImapSecurity::Tls ? server_->ImapsPort()
                                                                                     : server_->ImapPort());
        Control<QLineEdit>("edtMailImapCertificate")->setText(certificate);
        Control<QLineEdit>("edtMailImapUser")->setText(QString::fromLatin1(kUser));
        // With an empty `typed`, no handler is armed, and asked_ can only stay unchanged.
        if (!typed.isEmpty())
            test::OnNextModal([this, typed](QWidget* dialog) {
                ++asked_;
                auto* question = qobject_cast<QInputDialog*>(dialog);
                QVERIFY(question != nullptr);
                // The question must hide what is typed.
                QCOMPARE(question->textEchoMode(), QLineEdit::Password);
                question->setTextValue(typed);
                question->accept();
            });
        Control<QPushButton>("btnMailSourceLoad")->click();
        QTRY_VERIFY(Control<QPushButton>("btnNext")->isEnabled());
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("HOME", home_.path().toUtf8());
        SetMailSecretStore(&keyring_);
        server_ = std::make_unique<test::DovecotServer>();
        server_->AddUser(kUser, kPassword);
        // Seeds the server over IMAP directly, not through the window: an Archive folder, a
        // "Hello" in INBOX, its copy in Archive flagged \Seen, and "Alone" in INBOX.
        TImapConnection connection(Account(), kPassword);
        connection.Create("Archive");
        connection.Append("INBOX", MailBytes("Hello", 1), {}, 1700000000);
        connection.Append("Archive", MailBytes("Hello", 2), {"\\Seen"}, 1700000100);
        connection.Append("INBOX", MailBytes("Alone", 3), {}, 1700000200);
    }
    void cleanupTestCase() { SetMailSecretStore(nullptr); }
    void init()
    {
        // Every test starts on the mail folder page (tbsMailWhat) of a newly opened window.
        OpenWindow();
        window_->show();
        Control<QRadioButton>("rbtFirstMail")->setChecked(true);
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsMailWhat"));
    }
    void cleanup() { CloseWindow(); }

    // Rejecting the password question must count as a quiet cancel: no message, no folders, and
    // both Next and Load still enabled so the user can try again. There is no QTRY wait, so the
    // state is checked right after the click returns.
    void cancelledPasswordLoadsNothing()
    {
        test::MessageLog messages;
        keyring_.Values.clear();
        test::OnNextModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
        Control<QRadioButton>("rbtMailSourceImap")->setChecked(true);
        Control<QLineEdit>("edtMailImapServer")->setText(QStringLiteral("127.0.0.1"));
        Control<QLineEdit>("edtMailImapUser")->setText(QString::fromLatin1(kUser));
        Control<QPushButton>("btnMailSourceLoad")->click();
        QVERIFY(messages.Texts.isEmpty());
        QCOMPARE(Folders()->topLevelItemCount(), 0);
        QVERIFY(Control<QPushButton>("btnNext")->isEnabled());
        QVERIFY(Control<QPushButton>("btnMailSourceLoad")->isEnabled());
    }

    void securedConnectionsTakeTheServersCertificate_data()
    {
        // The security is carried as an int and cast back, so the rows follow EImapSecurity's
        // values.
        QTest::addColumn<int>("security");
        QTest::addColumn<bool>("withCertificate");
        QTest::newRow("TLS with its certificate") << static_cast<int>(EImapSecurity::Tls) << true;
        QTest::newRow("STARTTLS with its certificate") << static_cast<int>(EImapSecurity::StartTls) << true;
        // Without the server's certificate, the TLS handshake is expected to fail. That gives
        // exactly one message and no folders.
        QTest::newRow("TLS, a certificate nobody vouches for") << static_cast<int>(EImapSecurity::Tls) << false;
    }
    void securedConnectionsTakeTheServersCertificate()
    {
        QFETCH(int, security);
        QFETCH(bool, withCertificate);
        test::MessageLog messages;
        keyring_.Values.clear();
        // The keyring is cleared so the password question appears and Load's handler answers it.
        Load(QString::fromLatin1(kPassword), static_cast<EImapSecurity>(security),
             withCertificate ? QString::fromStdString(server_->CertificatePath()) : QString());
        QCOMPARE(Folders()->topLevelItemCount() > 0, withCertificate);
        QCOMPARE(messages.Texts.size(), withCertificate ? 0 : 1);
    }

    void wrongPasswordIsAskedAgain()
    {
        test::MessageLog messages;
        keyring_.Values.clear();
        // asked_ is reset here and counts across both Load calls below.
        asked_ = 0;
        // A wrong password gives one message starting with text 3723, loads no folders and must
        // not be stored.
        Load(QStringLiteral("wrong"));
        QCOMPARE(messages.Texts.size(), 1);
        QVERIFY(messages.Texts[0].startsWith(window_->Text("3723")));
        QCOMPARE(Folders()->topLevelItemCount(), 0);
        QVERIFY(keyring_.Values.isEmpty());
        // The next try asks again and keeps the password that worked.
        Load(QString::fromLatin1(kPassword));
        // Two questions for two loads: the rejected password was not kept or reused.
        QCOMPARE(asked_, 2);
        QVERIFY(Folders()->topLevelItemCount() > 0);
        // The keyring holds exactly one value, and it is the password that worked.
        QCOMPARE(keyring_.Values.values(), QStringList{QString::fromLatin1(kPassword)});
    }

    void searchAndPrefixOnTheServer()
    {
        // A password in the keyring: no question.
        QVERIFY(StoreImapPassword(keyring_, Account(), QString::fromLatin1(kPassword)));
        // The password was stored just above, so Load arms no handler and the count must stay at
        // zero.
        asked_ = 0;
        Load(QString());
        QCOMPARE(asked_, 0);
        test::SaveShot(*window_, QStringLiteral("mail-imap"));
        // Ticks every top-level folder, so INBOX and Archive are both searched.
        for (int i = 0; i < Folders()->topLevelItemCount(); ++i)
            Folders()->topLevelItem(i)->setCheckState(0, Qt::Checked);
        Next();
        QTRY_COMPARE(Page(), window_->PageNamed("tbsMailResult"));
        // Two rows, the two "Hello" copies; "Alone" has no copy and is left out.
        QCOMPARE(Result()->rowCount(), 2);
        // The order of the two rows between the folders is not fixed, so the Archive row is looked
        // up by its path.
        const int inArchive = Result()->Row(0).FolderPath == "/Archive" ? 0 : 1;
        QVERIFY(Result()->setData(Result()->index(inArchive, 0), Qt::Checked, Qt::CheckStateRole));
        Next();
        // The first Next goes from the result page to the action page. The second runs the action
        // page's default, the subject prefix, on the marked Archive copy.
        Next(); // the prefix is ticked at first
        QTRY_COMPARE(Page(), window_->PageNamed("tbsMailLog"));
        QVERIFY(Result()->Row(inArchive).Processed);

        // Reads the mails back through a separate store, independent of the window, to see what
        // the server now holds.
        TImapStore store(Account(), kPassword);
        std::map<std::string, std::vector<std::string>> subjects;
        for (const TMailFolder& folder : store.Folders())
            store.ForEachItem(folder.FolderId,
                              [&](const TMailMessage& mail) { subjects[folder.Path].push_back(mail.Subject); });
        // The prefix is put in front of the subject with no blank. The INBOX messages keep their
        // subjects, and their order matches the order they were appended.
        QCOMPARE(subjects["/Archive"], std::vector<std::string>{"[DUPLICATE]Hello"});
        QCOMPARE(subjects["/INBOX"], (std::vector<std::string>{"Hello", "Alone"}));
    }
};

QTEST_MAIN(MailImapPageTest)
#include "MailImapPageTest.moc"
