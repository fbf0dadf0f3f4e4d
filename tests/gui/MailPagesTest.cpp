// The mail task driven as a user would, against a Maildir the test makes: pick the
// folder, tick folders, search, mark, act, and look at the disk afterwards.

#include "app/DMMain.h"
#include "app/Main.h"
#include "fixtures/FakeSecretStore.h"
#include "fixtures/TempTree.h"
#include "gui/GuiTestSupport.h"
#include "mail/MailFolderView.h"
#include "mail/MailPassword.h"
#include "mail/MailResultModel.h"
#include "mail/MailResultPage.h"
#include "mail/MailSourceFinder.h"
#include "mail/MailWhatPage.h"
#include "results/ResultSort.h"
#include "shell/Settings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTextEdit>
#include <QTreeView>
#include <QTreeWidgetItemIterator>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>

using namespace ts;
using namespace ts::gui;

namespace {

// Epoch seconds, each January value one day (86400 s) after the last. They serve both as the Date
// header and as the file time that gives a Maildir mail its received time.
constexpr std::int64_t kJan1 = 1704103200; // 2024-01-01 10:00 UTC
constexpr std::int64_t kJan2 = 1704189600;
constexpr std::int64_t kJan3 = 1704276000;
constexpr std::int64_t kJan4 = 1704362400;
constexpr std::int64_t kFeb1 = 1706781600;
constexpr std::int64_t kMar1 = 1709287200;

// Builds a mail with LF line ends. The Message-ID is subject followed by date, so two mails share
// an id only when both match. In ManyMails all 3000 mails of one subject therefore share one id.
std::string Mail(const std::string& subject, const std::string& body, const std::string& date)
{
    return "From: ann@example.org\nTo: bob@example.org\nSubject: " + subject + "\nDate: " + date +
           "\nMessage-ID: <" + subject + date + "@example.org>\n\n" + body + "\n";
}

// Reads the whole file as raw bytes. A missing or unreadable file yields an empty string rather
// than an error.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A Maildir: Inbox, Archive and Archive/Old. "Hello" three times (two in the archive),
// "Meeting" twice, and two mails of their own.
struct TMailTree {
    // `root` is initialised from `tree`, so `tree` must stay declared before it.
    test::TempTree tree;
    std::string root = tree.Folder("Maildir");
    // The cur/new/tmp folders are made first, because Put writes into cur.
    TMailTree()
    {
        for (const char* folder : {"Maildir/cur", "Maildir/new", "Maildir/tmp", "Maildir/.Archive/cur",
                                   "Maildir/.Archive/new", "Maildir/.Archive/tmp", "Maildir/.Archive.Old/cur",
                                   "Maildir/.Archive.Old/new", "Maildir/.Archive.Old/tmp"})
            tree.Folder(folder);
        // A Maildir mail's received time is its file's time.
        Put("Maildir/cur/1001.a1:2,S", "Hello", "Same body", kJan1);
        // The two "Meeting" mails differ in flags: 1002 is seen (S), 1003 has an empty flag list.
        Put("Maildir/cur/1002.m1:2,S", "Meeting", "Agenda", kJan2);
        Put("Maildir/cur/1003.m2:2,", "Meeting", "Agenda", kJan3);
        // "Alone" and the one in .Archive.Old have no copies and never appear in a result.
        Put("Maildir/cur/1004.u1:2,S", "Alone", "Nobody else", kJan4);
        Put("Maildir/.Archive/cur/1005.a2:2,S", "Hello", "Same body", kFeb1);
        Put("Maildir/.Archive/cur/1006.a3:2,S", "Hello", "Same body", kMar1);
        // Placed about five years (5 × 366 days) before kMar1. The .Archive.Old folder shows up as
        // Archive's child "Old".
        Put("Maildir/.Archive.Old/cur/1007.o1:2,S", "Old", "Long ago", kMar1 - 5 * 366 * 86400);
    }
    // Writes the mail with its Date header taken from `time` in RFC 2822 form. It keeps the
    // absolute path under its relative name in `files`, then sets the file time to the same
    // `time`.
    void Put(const std::string& relative, const std::string& subject, const std::string& body, std::int64_t time)
    {
        const QDateTime date = QDateTime::fromSecsSinceEpoch(time, QTimeZone::utc());
        files[relative] = tree.File(relative, Mail(subject, body, date.toString(Qt::RFC2822Date).toStdString()));
        const struct timespec times[2] = {{time, 0}, {time, 0}};
        // Both entries are set, so access and modification time equal `time`. The result of
        // utimensat is not checked.
        utimensat(AT_FDCWD, files[relative].c_str(), times, 0);
    }
    // The files of the tree now, by name, with their bytes.
    std::map<std::string, std::string> Disk() const
    {
        // Keys are bare file names, so this works only while every name in the tree is distinct,
        // as it is in TMailTree. A renamed file shows up under its new name.
        std::map<std::string, std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
            if (entry.is_regular_file())
                found[entry.path().filename().string()] = ReadAll(entry.path().string());
        return found;
    }
    // Relative path as given to Put, mapped to the absolute path that `tree.File` returned. Tests
    // use it to delete a mail behind the window's back.
    std::map<std::string, std::string> files;
};

} // namespace

class MailPagesTest : public QObject, private test::TMainWindowFixture {
    Q_OBJECT

private:
    QTemporaryDir home_;
    TMailFolderView* Folders() const { return Control<TMailFolderView>("trvMailFolders"); }
    TMailResultModel* Result() const
    {
        return static_cast<TMailResultModel*>(Control<QTreeView>("trvMailResult")->model());
    }
    // Buttons and menu items are reached alike as QActions by object name, as in
    // "btnMailSelectCopies" or "mniMailShow".
    void Trigger(const char* action) { Control<QAction>(action)->trigger(); }
    // Replaces the selection with the whole given row; commands such as Copies and Show act on it.
    void Select(int row)
    {
        auto* view = Control<QTreeView>("trvMailResult");
        view->selectionModel()->select(Result()->index(row, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Marks in model row order, which the data strings in marksFollowTheCommands compare against
    // character by character.
    std::vector<bool> Marks() const
    {
        std::vector<bool> marks;
        for (const TMailRowResult& row : Result()->Rows())
            marks.push_back(row.Marked);
        return marks;
    }

    // From the first page to the loaded folders of a source chosen by hand.
    void OpenFolder(const std::string& path)
    {
        // The source folder is set through ChooseFolder instead of a file dialog, then loaded;
        // loading is waited for by polling until Next is enabled.
        Control<QRadioButton>("rbtFirstMail")->setChecked(true);
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsMailWhat"));
        window_->findChild<TMailWhatPage*>()->ChooseFolder(QString::fromStdString(path));
        Control<QPushButton>("btnMailSourceLoad")->click();
        QTRY_VERIFY(Control<QPushButton>("btnNext")->isEnabled());
    }
    // Every folder ticked, the search run to the result page.
    void Search(const TMailTree& mails)
    {
        OpenFolder(mails.root);
        // Two top-level folders, Inbox and Archive. Ticking Archive also ticks its child Old,
        // hence three ticked below.
        QCOMPARE(Folders()->topLevelItemCount(), 2);
        for (int i = 0; i < Folders()->topLevelItemCount(); ++i)
            Folders()->topLevelItem(i)->setCheckState(0, Qt::Checked);
        QCOMPARE(Folders()->CountTickedMailFolders(), 3);
        Next();
        QTRY_COMPARE(Page(), window_->PageNamed("tbsMailResult"));
    }
    // Enough mails (two groups of 3000) that work on them is still running when Next pauses it.
    static constexpr int kMany = 6000;
    // `i % 2` gives two subjects, "Same 0" and "Same 1", with 3000 copies each. File names are
    // numbered so all 6000 stay distinct.
    static void ManyMails(test::TempTree& many)
    {
        for (const char* folder : {"cur", "new", "tmp"})
            many.Folder(folder);
        for (int i = 0; i < kMany; ++i)
            many.File("cur/" + std::to_string(i) + ".x:2,S",
                      Mail("Same " + std::to_string(i % 2), "Body", "Mon, 01 Jan 2024 10:00:00 +0000"));
    }
    // Marks the rows, runs the action and waits for the log.
    void Act(std::initializer_list<int> rows, const char* action)
    {
        // Each row is ticked through setData with CheckStateRole, as the check box would be. A
        // question raised by the second Next must be answered beforehand through a MessageLog.
        for (int row : rows)
            QVERIFY(Result()->setData(Result()->index(row, 0), Qt::Checked, Qt::CheckStateRole));
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsMailAction"));
        Control<QRadioButton>(action)->setChecked(true);
        Next();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The usual mail folders are looked for in the home folder: an empty one here.
        qputenv("HOME", home_.path().toUtf8());
    }
    // Each test gets a new window and closes it in cleanup, so page state never carries over.
    void init() { OpenWindow(); }
    void cleanup() { CloseWindow(); }

    void localMailFoldersAreFound_data()
    {
        // Each `made` entry is "path=contents". Each `found` entry is "program:path" relative to
        // the made home, in the order FindMailFolders returns them.
        QTest::addColumn<QStringList>("made");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("none") << QStringList{} << QStringList{};
        // profiles.ini names the profile by a relative path, and the Local Folders inside it are
        // found.
        QTest::newRow("profile named in profiles.ini")
            << QStringList{".thunderbird/profiles.ini=[Profile0]\nPath=x1.default\nIsRelative=1\n",
                           ".thunderbird/x1.default/Mail/Local Folders/Inbox="}
            << QStringList{"Thunderbird:.thunderbird/x1.default/Mail/Local Folders"};
        // There is no profiles.ini, so the profile folder must be found by looking at the disk.
        QTest::newRow("profile only on disk")
            << QStringList{".thunderbird/y2.default/Mail/Local Folders/Trash="}
            << QStringList{"Thunderbird:.thunderbird/y2.default/Mail/Local Folders"};
        // QCOMPARE on lists is order-sensitive, so this row also fixes the order in which the
        // places are reported.
        QTest::newRow("every other place")
            << QStringList{".local/share/evolution/mail/local/cur/x=", ".local/share/local-mail/cur/x=",
                           "Maildir/cur/x=", "mail/inbox="}
            << QStringList{"Evolution:.local/share/evolution/mail/local", "KMail:.local/share/local-mail",
                           "Maildir:Maildir", "mail:mail"};
    }
    void localMailFoldersAreFound()
    {
        QFETCH(QStringList, made);
        QFETCH(QStringList, found);
        test::TempTree home;
        for (const QString& file : made) {
            // Splits at the first '='. The part after it becomes the file's contents; an empty
            // part makes an empty file.
            const qsizetype split = file.indexOf(QLatin1Char('='));
            home.File(file.left(split).toStdString(), file.mid(split + 1).toStdString());
        }
        const QDir root(QString::fromStdString(home.Root()));
        QStringList seen;
        for (const TFoundMailFolder& folder : FindMailFolders(root.path()))
            seen << folder.Program + QLatin1Char(':') + root.relativeFilePath(folder.Path);
        QCOMPARE(seen, found);
    }

    void helpTopicsOfTheMailPages_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("topic");
        // Topic 0 stands for "no help"; the Help button must then be hidden and no anchor is
        // looked up.
        QTest::newRow("folders") << "tbsMailWhat" << 16;
        QTest::newRow("result") << "tbsMailResult" << 17;
        QTest::newRow("action") << "tbsMailAction" << 18;
        QTest::newRow("log") << "tbsMailLog" << 18;
        QTest::newRow("finding") << "tbsMailFinding" << 0;
    }
    void helpTopicsOfTheMailPages()
    {
        QFETCH(QString, page);
        QFETCH(int, topic);
        window_->ShowPage(window_->findChild<QWidget*>(page));
        QCOMPARE(window_->HelpTopic(), topic);
        QCOMPARE(Control<QPushButton>("btnHelp")->isVisible(), topic != 0);
        if (topic != 0)
            QVERIFY(ReadAll(TWINSIFTER_DATA_DIR "/Help/index.html").find("name=\"m" + std::to_string(topic) + "\"") !=
                    std::string::npos);
    }

    void folderFoundOnThisComputerLoadsAtOnce()
    {
        // The Maildir is made inside the test's HOME so the finder picks it up on opening. It is
        // removed at the end, so later tests see an empty home again.
        const QString maildir = home_.filePath(QStringLiteral("Maildir"));
        for (const char* sub : {"/cur", "/new", "/tmp"})
            QVERIFY(QDir().mkpath(maildir + QLatin1String(sub)));
        Control<QRadioButton>("rbtFirstMail")->setChecked(true);
        Next();
        // The found source is preselected with its path as the combo's data, and it loads without
        // pressing Load.
        QVERIFY(Control<QRadioButton>("rbtMailSourceFound")->isChecked());
        QCOMPARE(Control<QComboBox>("cmbMailSourceFound")->currentData().toString(), maildir);
        QTRY_COMPARE(Folders()->topLevelItemCount(), 1);
        QTRY_VERIFY(Control<QPushButton>("btnNext")->isEnabled());
        QVERIFY(QDir(maildir).removeRecursively());
    }

    void criteriaKeepOneTicked()
    {
        auto* subject = Control<QCheckBox>("cbxMailCriterionSubject");
        auto* body = Control<QCheckBox>("cbxMailCriterionBody");
        QVERIFY(subject->isChecked() && body->isChecked());
        // Unticking one of two criteria is allowed; unticking the last one turns the other back
        // on, so one always stays ticked.
        subject->click();
        QVERIFY(!subject->isChecked());
        body->click(); // the last one: the subject comes back
        QVERIFY(!body->isChecked());
        QVERIFY(subject->isChecked());
    }

    void tickingAFolderTicksItsSubfolders()
    {
        TMailTree mails;
        OpenFolder(mails.root);
        QStringList names;
        // The iterator walks the tree depth first, so a child follows its parent.
        for (QTreeWidgetItemIterator it(Folders()); *it; ++it)
            names << (*it)->text(0);
        QCOMPARE(names, (QStringList{"Inbox", "Archive", "Old"}));
        QVERIFY(Folders()->topLevelItem(1)->isExpanded());
        QTreeWidgetItem* top = Folders()->topLevelItem(1);
        // Ticking Archive ticks its child Old; Inbox stays unticked, which gives a count of two.
        top->setCheckState(0, Qt::Checked);
        QCOMPARE(top->child(0)->checkState(0), Qt::Checked);
        QCOMPARE(Folders()->CountTickedMailFolders(), 2);
        test::SaveShot(*window_, QStringLiteral("mail-folders"));
        top->setCheckState(0, Qt::Unchecked);
        QCOMPARE(Folders()->CountTickedMailFolders(), 0);
        test::MessageLog messages;
        // With nothing ticked, Next refuses with message 2038 and stays on the page.
        Next();
        QCOMPARE(messages.Texts, QStringList{window_->Text("2038")});
        QCOMPARE(Page(), window_->PageNamed("tbsMailWhat"));
    }

    // An account used last time is not opened, nor its password asked, when the page
    // opens; Next goes on with it and asks then.
    void imapPasswordIsAskedWhenGoingOn()
    {
        test::MessageLog messages;
        test::FakeSecretStore keyring;
        // The fake keyring is empty, so going on must ask. Settings are written as if the last run
        // used this IMAP account, and the window is reopened to read them.
        SetMailSecretStore(&keyring);
        WriteIntegerValue(QStringLiteral("MailSourceKind"), static_cast<int>(TMailSourceKind::Imap));
        WriteStringValue(QStringLiteral("MailImapServer"), QStringLiteral("127.0.0.1"));
        WriteStringValue(QStringLiteral("MailImapUser"), QStringLiteral("ann"));
        ReopenWindow(QString());
        int asked = 0;
        // Counts the password questions and rejects each one, which is a quiet cancel.
        test::OnNextModal([&asked](QWidget* dialog) {
            ++asked;
            static_cast<QDialog*>(dialog)->reject();
        });
        Control<QRadioButton>("rbtFirstMail")->setChecked(true);
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsMailWhat"));
        QVERIFY(Control<QRadioButton>("rbtMailSourceImap")->isChecked());
        const int askedOnOpening = asked;
        Next();
        // The local keyring is unregistered right after the last Next and before any QCOMPARE. A
        // failing QCOMPARE returns early, which would otherwise leave a destroyed store
        // registered.
        SetMailSecretStore(nullptr);
        QCOMPARE(askedOnOpening, 0);
        QCOMPARE(asked, 1);
        QVERIFY(messages.Texts.isEmpty());
        QCOMPARE(Page(), window_->PageNamed("tbsMailWhat"));
        QVERIFY(Control<QPushButton>("btnNext")->isEnabled());
    }

    void unreachableSourceStaysOnThePage()
    {
        test::MessageLog messages;
        test::TempTree other;
        // A folder holding no mail at all; loading it must fail.
        other.File("notes.txt", "no mail here");
        OpenFolder(other.Root());
        QTRY_COMPARE(messages.Texts.size(), 1);
        QVERIFY(messages.Texts[0].startsWith(window_->Text("3723")));
        // The store's reason in the words of the language file.
        QVERIFY2(messages.Texts[0].endsWith(FormatText(window_->Text("21062"), {QString()})), qPrintable(messages.Texts[0]));
        QCOMPARE(messages.Kinds[0], TMessageKind::Error);
        QCOMPARE(Page(), window_->PageNamed("tbsMailWhat"));
        QCOMPARE(Folders()->topLevelItemCount(), 0);
        QVERIFY(Control<QPushButton>("btnBack")->isEnabled());
    }

    void searchShowsTheGroups()
    {
        TMailTree mails;
        Search(mails);
        // "Hello" three times, then "Meeting" twice: the mail of its own is left out.
        QCOMPARE(Result()->rowCount(), 5);
        QStringList subjects;
        for (int row = 0; row < 5; ++row)
            subjects << Result()->index(row, 1).data().toString();
        QCOMPARE(subjects, (QStringList{"Hello", "Hello", "Hello", "Meeting", "Meeting"}));
        // Column 1 is the subject, 2 the sender and 3 the recipient.
        QCOMPARE(Result()->index(0, 2).data().toString(), QStringLiteral("ann@example.org"));
        QCOMPARE(Result()->index(0, 3).data().toString(), QStringLiteral("bob@example.org"));
        // Neighbouring groups alternate between two colours: row 0 is in the Hello group, row 3 in
        // the Meeting group.
        QCOMPARE(Result()->index(0, 0, {}).data(Qt::ForegroundRole).value<QColor>(), QColor(GroupColorA));
        QCOMPARE(Result()->index(3, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(GroupColorB));
        // Text 379 takes the marked count and the row count; nothing is marked after a search.
        QCOMPARE(Control<QLabel>("lblMailResultStatus")->text(), FormatText(window_->Text("379"), {"0", "5"}));
        QVERIFY(Control<QProgressBar>("pbrMailFinding")->maximum() - Control<QProgressBar>("pbrMailFinding")->minimum()
                >= 35);
        test::SaveShot(*window_, QStringLiteral("mail-result"));

        // Back asks first, then leaves the result.
        test::MessageLog messages;
        // The first Back question is not answered yes, so the page stays. The second, answered
        // yes, leaves for the folders and empties the model.
        Back();
        QCOMPARE(Page(), window_->PageNamed("tbsMailResult"));
        messages.AnswerNext(true);
        Back();
        QCOMPARE(Page(), window_->PageNamed("tbsMailWhat"));
        QCOMPARE(Result()->rowCount(), 0);
    }

    // The group colours follow the palette: readable on a dark base, groups still apart.
    void groupColoursReadOnADarkBase()
    {
        TMailTree mails;
        Search(mails);
        // The palette is changed on the result page itself. The row colours are read back from the
        // model afterwards, so they must follow it.
        QWidget* page = Control<TMailResultPage>("gbxMailResultClient");
        QPalette dark = page->palette();
        dark.setColor(QPalette::Base, QColor(30, 30, 30));
        dark.setColor(QPalette::Text, QColor(230, 230, 230));
        page->setPalette(dark);
        const QRgb base = page->palette().color(QPalette::Base).rgb();
        for (int row = 0; row < Result()->rowCount(); ++row) {
            const QColor colour = Result()->index(row, 0).data(Qt::ForegroundRole).value<QColor>();
            // 4.5:1 is the WCAG minimum contrast ratio for normal text.
            QVERIFY2(ContrastRatio(colour.rgb(), base) >= 4.5, qPrintable(colour.name()));
        }
        // Rows 0 and 3 belong to different groups and must still get different colours on the dark
        // base.
        QVERIFY(Result()->index(0, 0).data(Qt::ForegroundRole) != Result()->index(3, 0).data(Qt::ForegroundRole));
    }

    void searchThatFailsReturnsToTheFolders()
    {
        // An mbox folder whose file turns into a folder after it was listed.
        test::TempTree local;
        // A single-file mbox folder: a "From " separator line followed by one mail.
        local.File("Inbox", "From ann@example.org Mon Jan  1 10:00:00 2024\n" +
                                Mail("Hello", "Same body", "Mon, 01 Jan 2024 10:00:00 +0000"));
        OpenFolder(local.Root());
        QCOMPARE(Folders()->topLevelItemCount(), 1);
        Folders()->topLevelItem(0)->setCheckState(0, Qt::Checked);
        // Replacing the listed file with a folder makes the search fail after the folder list was
        // built.
        std::filesystem::remove(local.Path("Inbox"));
        local.Folder("Inbox");
        test::MessageLog messages;
        Next();
        QTRY_COMPARE(Page(), window_->PageNamed("tbsMailWhat"));
        QCOMPARE(messages.Kinds, QList<TMessageKind>{TMessageKind::Error});
        QCOMPARE(Result()->rowCount(), 0);
        // Removes the '&' mnemonic marker; the button text must be back to a plain Next.
        QCOMPARE(Control<QPushButton>("btnNext")->text().remove(u'&'), QStringLiteral("Next"));
    }

    void pausedSearchStopsWhenAsked_data()
    {
        QTest::addColumn<bool>("closeWindow");
        QTest::newRow("stop") << false;
        QTest::newRow("close the window") << true;
    }
    void pausedSearchStopsWhenAsked()
    {
        QFETCH(bool, closeWindow);
        test::TempTree many;
        ManyMails(many);
        OpenFolder(many.Root());
        Folders()->topLevelItem(0)->setCheckState(0, Qt::Checked);
        // The first Next starts the search and shows the finding page; the second pauses it, and
        // the Next button then reads text 2050.
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsMailFinding"));
        Next();
        QCOMPARE(Control<QPushButton>("btnNext")->text().remove(u'&'), window_->Text("2050"));
        test::MessageLog messages;
        if (closeWindow) {
            messages.AnswerNext(true);
            // close() is refused while the worker runs and asked to stop. The window then hides on
            // its own, which is polled for.
            QVERIFY(!window_->close()); // closes once the worker was told
            QTRY_VERIFY(!window_->isVisible());
            QCOMPARE(messages.Texts, QStringList{window_->Text("2047")});
            return; // the window waits for the worker when it goes
        }
        // Stopping a paused search asks text 2046. Answering no keeps the finding page; the second
        // Back, answered yes, returns to the folders with an empty result.
        messages.AnswerNext(false);
        Back();
        QCOMPARE(Page(), window_->PageNamed("tbsMailFinding"));
        messages.AnswerNext(true);
        Back();
        QTRY_COMPARE(Page(), window_->PageNamed("tbsMailWhat"));
        QCOMPARE(messages.Texts, (QStringList{window_->Text("2046"), window_->Text("2046")}));
        QCOMPARE(Result()->rowCount(), 0);
        QCOMPARE(Control<QPushButton>("btnNext")->text().remove(u'&'), QStringLiteral("Next"));
    }

    void stoppedActionKeepsWhatItDid()
    {
        test::TempTree many;
        ManyMails(many);
        OpenFolder(many.Root());
        Folders()->topLevelItem(0)->setCheckState(0, Qt::Checked);
        Next();
        QTRY_COMPARE(Page(), window_->PageNamed("tbsMailResult"));
        QCOMPARE(Result()->rowCount(), kMany);
        Select(0);
        // Copies on row 0 marks every other mail of its group: 3000 − 1 = 2999 rows to delete.
        Trigger("btnMailSelectCopies");
        Next();
        Control<QRadioButton>("rbtMailActionDelete")->setChecked(true);
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsMailDeleting"));
        // Pauses the deletion; Back, answered yes, stops it and returns to the action page.
        Next(); // pause
        test::MessageLog messages;
        messages.AnswerNext(true);
        Back();
        QTRY_COMPARE(Page(), window_->PageNamed("tbsMailAction"));
        // Every mail handled before the stop is logged, grey and gone from the disk; no other.
        int processed = 0;
        for (const TMailRowResult& row : Result()->Rows())
            processed += row.Processed ? 1 : 0;
        // Fewer than kMany / 2 − 1 = 2999 handled rows shows the stop came before all 2999 marked
        // mails were deleted.
        QVERIFY(processed < kMany / 2 - 1);
        const QString log = Control<QTextEdit>("memMailLog")->toPlainText();
        // Each deleted mail has one log entry, recognised by its "Mail date: " line.
        QCOMPARE(static_cast<int>(log.count(QStringLiteral("Mail date: "))), processed);
        // QDir::count includes "." and "..", hence the − 2. Exactly the handled mails are gone
        // from disk.
        QCOMPARE(static_cast<int>(QDir(QString::fromStdString(many.Path("cur"))).count()) - 2, kMany - processed);
        Back();
        QCOMPARE(Page(), window_->PageNamed("tbsMailResult"));
    }

    void russianResultAndLog()
    {
        ReopenWindow(QStringLiteral("Русский"));
        TMailTree mails;
        Search(mails);
        Select(0);
        Trigger("btnMailSelectCopies");
        // Copies on row 0 marks the two other "Hello" rows, so 2 of 5.
        QCOMPARE(Control<QLabel>("lblMailResultStatus")->text(), QStringLiteral("Отмечено 2 из 5"));
        test::SaveShot(*window_, QStringLiteral("mail-result-ru"));
        Next();
        test::SaveShot(*window_, QStringLiteral("mail-action-ru"));
        Next();
        QTRY_COMPARE(Page(), window_->PageNamed("tbsMailLog"));
        test::SaveShot(*window_, QStringLiteral("mail-log-ru"));
    }

    void marksFollowTheCommands_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("marks");
        // Marks read in row order over Hello, Hello, Hello, Meeting, Meeting. Copies on row 1
        // marks rows 0 and 2; on row 4 it marks row 3. Invert from nothing marked gives all.
        QTest::newRow("mark") << 1 << "btnMailSelect" << "01000";
        QTest::newRow("copies in the middle") << 1 << "btnMailSelectCopies" << "10100";
        QTest::newRow("copies of a pair") << 4 << "mniMailSelectCopies" << "00010";
        QTest::newRow("all") << -1 << "btnMailSelectAll" << "11111";
        QTest::newRow("invert") << -1 << "btnMailSelectInvert" << "11111";
        QTest::newRow("none") << -1 << "mniMailSelectNone" << "00000";
    }
    void marksFollowTheCommands()
    {
        QFETCH(int, row);
        QFETCH(QString, command);
        QFETCH(QString, marks);
        TMailTree mails;
        Search(mails);
        if (row >= 0)
            Select(row);
        Trigger(command.toLatin1().constData());
        QString seen;
        for (bool marked : Marks())
            seen += marked ? QLatin1Char('1') : QLatin1Char('0');
        QCOMPARE(seen, marks);
        // The status line follows every command with the new marked count out of five.
        QCOMPARE(Control<QLabel>("lblMailResultStatus")->text(),
                 FormatText(window_->Text("379"), {QString::number(marks.count(QLatin1Char('1'))), "5"}));
    }

    void automaticSelectionKeepsOneByDate_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QList<qint64>>("kept");
        // Hello arrived kJan1, kFeb1, kMar1; Meeting kJan2, kJan3. rbtMax marks the later ones,
        // keeping kJan1 and kJan2. rbtMin marks the earlier ones, keeping kMar1 and kJan3.
        // Unmarked times are listed in row order.
        QTest::newRow("mark the later ones") << "rbtMax" << QList<qint64>{kJan1, kJan2};
        QTest::newRow("mark the earlier ones") << "rbtMin" << QList<qint64>{kMar1, kJan3};
    }
    void automaticSelectionKeepsOneByDate()
    {
        QFETCH(QString, choice);
        QFETCH(QList<qint64>, kept);
        TMailTree mails;
        Search(mails);
        test::OnNextModal([choice](QWidget* dialog) {
            test::SaveShot(*dialog, QStringLiteral("mail-marker"));
            test::Child<QRadioButton>(*dialog, choice.toLatin1().constData())->setChecked(true);
            test::Child<QPushButton>(*dialog, "btnSelect")->click();
        });
        Trigger("btnMailSelectAutomatically");
        QList<qint64> unmarked;
        for (const TMailRowResult& row : Result()->Rows())
            if (!row.Marked)
                unmarked << row.ReceivedTime;
        QCOMPARE(unmarked, kept);
        // One mail kept per group leaves 5 − 2 = 3 marked.
        QCOMPARE(Result()->MarkedCount(), 3);
    }

    void showMailOpensItsText()
    {
        TMailTree mails;
        Search(mails);
        Select(3);
        QString caption;
        QString text;
        test::OnNextModal([&](QWidget* dialog) {
            test::SaveShot(*dialog, QStringLiteral("mail-show"));
            caption = dialog->windowTitle();
            text = test::Child<QPlainTextEdit>(*dialog, "memMain")->toPlainText();
            dialog->close();
        });
        Trigger("mniMailShow");
        QCOMPARE(caption, QStringLiteral("Meeting"));
        QCOMPARE(text.trimmed(), QStringLiteral("Agenda"));
    }

    // The text is read when shown: a mail deleted meanwhile says so instead of showing nothing.
    void showingAMailGoneSinceTheSearchSaysSo()
    {
        TMailTree mails;
        Search(mails);
        // The order inside the Meeting group is not fixed, so the row holding 1002.m1 is found
        // first.
        const int row = Result()->Row(3).EntryID == "1002.m1" ? 3 : 4;
        QCOMPARE(Result()->Row(row).EntryID, std::string("1002.m1"));
        std::filesystem::remove(mails.files.at("Maildir/cur/1002.m1:2,S"));
        Select(row);
        test::MessageLog messages;
        Trigger("mniMailShow");
        QCOMPARE(messages.Kinds, QList<TMessageKind>{TMessageKind::Error});
    }

    void prefixRewritesOnlyTheMarkedMails()
    {
        TMailTree mails;
        const auto before = mails.Disk();
        Search(mails);
        // Rows 1 and 4 are a Hello and a Meeting copy; neither is its group's first row.
        Act({1, 4}, "rbtMailActionRename");
        QTRY_COMPARE(Page(), window_->PageNamed("tbsMailLog"));
        QVERIFY(!Control<QPushButton>("btnNext")->isEnabled());
        const QString log = Control<QTextEdit>("memMailLog")->toPlainText();
        QCOMPARE(log.count(QStringLiteral("Mail date: ")), 2);
        // The log lists the mails but not the added prefix.
        QVERIFY(!log.contains(QStringLiteral("[DUPLICATE]")));
        test::SaveShot(*window_, QStringLiteral("mail-log"));

        const auto after = mails.Disk();
        // Only the count is compared here, since a rewritten mail may appear under another file
        // name. Every file without the prefix must be byte-identical to before.
        QCOMPARE(after.size(), before.size());
        int prefixed = 0;
        for (const auto& [name, bytes] : after) {
            if (bytes.find("Subject: [DUPLICATE]") != std::string::npos)
                ++prefixed;
            else
                QVERIFY2(before.count(name) && before.at(name) == bytes, name.c_str());
        }
        QCOMPARE(prefixed, 2);

        // Back on the result page: the handled rows are grey and cannot be marked.
        Back();
        QCOMPARE(Page(), window_->PageNamed("tbsMailResult"));
        QVERIFY(Result()->Row(1).Processed && Result()->Row(4).Processed);
        // Handled rows lose their check box. The model still shows the subject as it was at search
        // time.
        QVERIFY(!(Result()->flags(Result()->index(1, 0)) & Qt::ItemIsUserCheckable));
        QCOMPARE(Result()->Row(1).Subject, std::string("Hello"));
        Trigger("btnMailSelectAll");
        // Select all marks only rows not yet handled: 0, 2 and 3.
        QCOMPARE(Marks(), (std::vector<bool>{true, false, true, true, false}));
    }

    void deleteAsksBeforeAWholeGroupGoes_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no keeps every mail") << false;
        QTest::newRow("yes deletes them") << true;
    }
    void deleteAsksBeforeAWholeGroupGoes()
    {
        QFETCH(bool, yes);
        TMailTree mails;
        const auto before = mails.Disk();
        Search(mails);
        test::MessageLog messages;
        messages.AnswerNext(yes);
        // Rows 3 and 4 make up the whole Meeting group, so deleting asks first; text 3739 is
        // counted with one group.
        Act({3, 4}, "rbtMailActionDelete");
        QCOMPARE(messages.Texts.size(), 1);
        QVERIFY(messages.Texts[0].startsWith(window_->CountedText("3739", 1)));
        // Answering no keeps the action page and touches no file.
        if (!yes) {
            QCOMPARE(Page(), window_->PageNamed("tbsMailAction"));
            QCOMPARE(mails.Disk(), before);
            return;
        }
        QTRY_COMPARE(Page(), window_->PageNamed("tbsMailLog"));
        const auto after = mails.Disk();
        QCOMPARE(after.size(), before.size() - 2);
        for (const auto& [name, bytes] : after)
            QCOMPARE(bytes, before.at(name));
        // Both Meeting files are gone; every other file is unchanged.
        QVERIFY(after.count("1002.m1:2,S") == 0 && after.count("1003.m2:2,") == 0);
    }

    void mboxFoldersAreSearchedAndRewritten()
    {
        // Local folders as Thunderbird keeps them: a file per folder, NAME.sbd/ for subfolders.
        test::TempTree local;
        // Each entry is a "From " separator, the mail and a blank line, as mbox files join them.
        const auto entry = [](const std::string& subject, const std::string& body, const char* day) {
            return "From ann@example.org Mon Jan  1 10:00:00 2024\n" +
                   Mail(subject, body, std::string(day) + " Jan 2024 10:00:00 +0000") + "\n";
        };
        const std::string inbox = local.File("Inbox", entry("Hello", "Same body", "01") + entry("Alone", "Other", "02") +
                                                          entry("Hello", "Same body", "03"));
        const std::string sub = local.File("Inbox.sbd/Sub", entry("Hello", "Same body", "04"));
        OpenFolder(local.Root());
        QStringList names;
        for (QTreeWidgetItemIterator it(Folders()); *it; ++it)
            names << (*it)->text(0);
        QCOMPARE(names, (QStringList{"Inbox", "Sub"}));
        // Only Inbox is ticked, but its subfolder Sub is ticked with it. That gives three Hello
        // rows across both files; "Alone" has no copy.
        Folders()->topLevelItem(0)->setCheckState(0, Qt::Checked);
        Next();
        QTRY_COMPARE(Page(), window_->PageNamed("tbsMailResult"));
        QCOMPARE(Result()->rowCount(), 3);
        Select(0);
        Trigger("btnMailSelectCopies");
        Next();
        Control<QRadioButton>("rbtMailActionDelete")->setChecked(true);
        Next();
        QTRY_COMPARE(Page(), window_->PageNamed("tbsMailLog"));
        const std::string left = ReadAll(inbox) + ReadAll(sub);
        std::size_t hellos = 0;
        for (std::size_t at = left.find("Subject: Hello"); at != std::string::npos; at = left.find("Subject: Hello", at + 1))
            ++hellos;
        QCOMPARE(hellos, std::size_t(1));
        QVERIFY(left.find("Subject: Alone") != std::string::npos);
        // One Hello is left across both files, "Alone" stays, and no backup file is left beside
        // the rewritten mbox.
        QVERIFY(!std::filesystem::exists(inbox + ".bak"));
    }

    void mailGoneSinceTheSearchIsSkipped()
    {
        TMailTree mails;
        Search(mails);
        // Another mail program deletes the mail of one of the two marked rows.
        std::filesystem::remove(mails.files.at("Maildir/.Archive/cur/1005.a2:2,S"));
        // Rows 1 and 2 are the two Archive Hellos in no fixed order; the one whose file was
        // deleted is looked up by id.
        const int gone = Result()->Row(1).EntryID == "1005.a2" ? 1 : 2;
        QCOMPARE(Result()->Row(gone).EntryID, std::string("1005.a2"));
        Act({1, 2}, "rbtMailActionDelete");
        QTRY_COMPARE(Page(), window_->PageNamed("tbsMailLog"));
        const QStringList lines = Control<QTextEdit>("memMailLog")->toPlainText().split(QLatin1Char('\n'));
        // One line per marked mail, one for the mail not found (3741), one for the deleted mail
        // (3750) and a summary line.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.filter(window_->Text("3741")).size(), 1);
        QCOMPARE(lines.filter(QStringLiteral(" - ") + window_->Text("3750")).size(), 1);
        // Summary 3751 with 1 deleted, 1 skipped and 0 failed. Seven files minus the
        // deleted-by-hand one and the deleted one leaves five.
        QCOMPARE(lines.back(), FormatText(window_->Text("3751"), {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0")}));
        QVERIFY(!Result()->Row(gone).Processed);
        QVERIFY(Result()->Row(3 - gone).Processed);
        QCOMPARE(mails.Disk().size(), std::size_t(5));
    }

    void everyRunHasAReportOfItsOwnThatCanBeSaved()
    {
        TMailTree mails;
        Search(mails);
        // Another mail program deletes the Hello mail that stays: its duplicates stay too.
        QCOMPARE(Result()->Row(0).EntryID, std::string("1001.a1"));
        // Row 0 is the Hello that was to stay. With it gone, deleting its copies would leave none,
        // so both are skipped with text 3749.
        std::filesystem::remove(mails.files.at("Maildir/cur/1001.a1:2,S"));
        Act({1, 2}, "rbtMailActionDelete");
        QTRY_COMPARE(Page(), window_->PageNamed("tbsMailLog"));
        QStringList lines = Control<QTextEdit>("memMailLog")->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(lines.filter(window_->Text("3749")).size(), 2);
        // Nothing deleted and two skipped: all six remaining files stay.
        QCOMPARE(lines.back(), FormatText(window_->Text("3751"), {QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("0")}));
        QCOMPARE(mails.Disk().size(), std::size_t(6));

        Back();
        QCOMPARE(Page(), window_->PageNamed("tbsMailResult"));
        // The skipped mails stay marked; this time only a Meeting copy goes.
        for (int row : {1, 2})
            QVERIFY(Result()->setData(Result()->index(row, 0), Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(Result()->Row(4).Subject, std::string("Meeting"));
        Act({4}, "rbtMailActionDelete");
        QTRY_COMPARE(Page(), window_->PageNamed("tbsMailLog"));
        lines = Control<QTextEdit>("memMailLog")->toPlainText().split(QLatin1Char('\n'));
        // The new run's log holds only its own lines: the deleted Meeting and the summary, with no
        // lines left from the first run.
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[0].contains(QStringLiteral("Subject: Meeting - ") + window_->Text("3750")), qPrintable(lines[0]));
        QCOMPARE(lines.back(), FormatText(window_->Text("3751"), {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0")}));

        QTemporaryDir saved;
        const QString rtf = saved.filePath(QStringLiteral("mail.rtf"));
        // The saved RTF holds the current run's report only, so the Hello lines of the first run
        // must be absent.
        QVERIFY(window_->SaveMailLog(rtf));
        QFile file(rtf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.startsWith("{\\rtf1"));
        QVERIFY(text.contains("Subject: Meeting"));
        QVERIFY(!text.contains("Subject: Hello"));
    }
};

QTEST_MAIN(MailPagesTest)
#include "MailPagesTest.moc"
