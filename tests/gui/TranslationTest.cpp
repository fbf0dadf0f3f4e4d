// The window in Russian: no page or dialog shows a text in English where the Russian
// language file has one of its own; dates and sizes are written the Russian way; report
// lines and their reasons, the program's own failures, and the Maildir's own folder,
// are in Russian.

#include "app/ArchiveInformation.h"
#include "app/CheckDirectorionDialog.h"
#include "app/NetworkDriveDialog.h"
#include "app/Options.h"
#include "engine/AdditionOptions.h"
#include "engine/ITunesInformationForm.h"
#include "filter/FileGroupExt.h"
#include "filter/Filter.h"
#include "filter/FilterGroupExt.h"
#include "fixtures/TempTree.h"
#include "gui/GuiTestSupport.h"
#include "mail/MailFolderView.h"
#include "mail/MailReport.h"
#include "mail/MailStore.h"
#include "results/FileActions.h"
#include "results/Marker.h"
#include "results/ReportLog.h"
#include "results/ResultShow.h"
#include "shell/CoreError.h"
#include "shell/DateTime.h"
#include "widgets/ErrorTexts.h"
#include "widgets/FormSelDir.h"
#include "widgets/SizeText.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>

#include <climits>
#include <functional>
#include <memory>

using namespace ts;
using namespace ts::gui;

// Registers the dialog factory type and TCodedText, so the data rows can carry them in QTest
// columns.
Q_DECLARE_METATYPE(std::function<std::unique_ptr<QWidget>(ts::TLangList&)>)
Q_DECLARE_METATYPE(ts::TCodedText)

namespace {

// The language name used to choose the Russian file for the window and for the language lists.
const QString kRussian = QStringLiteral("Русский");

// The text as shown: Alt key marks taken out ("&&" stays one "&").
QString WithoutAltMarks(const QString& text)
{
    // An '&' is dropped and the character after it is kept, so "&Save" becomes "Save" and "&&"
    // keeps one '&'; a lone '&' at the very end is kept because nothing follows it.
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

// Every text below root that a user can read: captions, titles, tab and list items,
// column headings, menu items and tool tips; each with the name of its control.
QList<std::pair<QString, QString>> ShownTexts(const QWidget& root)
{
    QList<std::pair<QString, QString>> texts;
    // Empty texts are skipped; each text is paired with the object name of the control that shows
    // it.
    const auto add = [&texts](const QObject* control, const QString& text) {
        if (!text.isEmpty())
            texts.append({control->objectName(), WithoutAltMarks(text)});
    };
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    // findChildren does not return root itself, so root is added in front to have its own title
    // and tool tip read.
    widgets.prepend(const_cast<QWidget*>(&root));
    for (const QWidget* widget : widgets) {
        add(widget, widget->toolTip());
        // Only windows have their title taken; a child widget's title is not shown.
        if (widget->isWindow())
            add(widget, widget->windowTitle());
        // Each widget is read only as the first kind it matches: label, button, group box, combo
        // items, tab texts, or header sections.
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            add(label, label->text());
        else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            add(button, button->text());
        else if (const auto* box = qobject_cast<const QGroupBox*>(widget))
            add(box, box->title());
        else if (const auto* combo = qobject_cast<const QComboBox*>(widget))
            for (int i = 0; i < combo->count(); ++i)
                add(combo, combo->itemText(i));
        else if (const auto* tabs = qobject_cast<const QTabWidget*>(widget))
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs, tabs->tabText(i));
        else if (const auto* header = qobject_cast<const QHeaderView*>(widget); header && header->model())
            for (int i = 0; i < header->count(); ++i)
                add(header->parent(), header->model()->headerData(i, header->orientation()).toString());
    }
    // Actions are not widgets, so menu and tool bar texts and tips are collected from them
    // separately.
    for (const QAction* action : root.findChildren<QAction*>()) {
        add(action, action->text());
        add(action, action->toolTip());
    }
    return texts;
}

// The English texts whose Russian text differs, as a control shows them ('|' of a
// language file breaks the line); the languages' own names are names.
QSet<QString> EnglishWithRussian()
{
    const TLangList english = test::ShippedLanguages(QStringLiteral("English"));
    const TLangList russian = test::ShippedLanguages(kRussian);
    QSet<QString> texts;
    // The list may hold more than one language, so only the one whose "Language" entry reads
    // English is used.
    for (const TLang& language : english.Languages) {
        if (language.Find(QStringLiteral("Language")) != QStringLiteral("English"))
            continue;
        for (const TLangItem& item : language.Items) {
            // Empty texts, the language's own name and texts the Russian file gives unchanged are
            // left out, so only English that should have been replaced counts.
            if (item.Text.isEmpty() || item.Name == QStringLiteral("Language")
                || russian.GetText(item.Name) == item.Text)
                continue;
            // Each text is kept in three forms; "Save|result" adds "Save|result", "Save" and
            // "result" on two lines, and "Saveresult".
            texts << item.Text << QString(item.Text).replace(u'|', u'\n') << QString(item.Text).remove(u'|');
        }
    }
    return texts;
}

} // namespace

// The window fixture opens the window in Russian for each test; the results-page fixture is used
// only by the automatic selection test.
class TranslationTest : public QObject, private test::TMainWindowFixture, private test::TResultsPageFixture {
    Q_OBJECT

private:
    // Both are built when the test object is built and are shared by every test.
    QSet<QString> english_ = EnglishWithRussian();
    TLangList russian_ = test::ShippedLanguages(kRussian);

    // "place/control: text" for each text of root that is English with a Russian text.
    QStringList EnglishLeft(const QString& place, const QWidget& root) const
    {
        QStringList left;
        for (const auto& [control, text] : ShownTexts(root))
            if (english_.contains(text))
                left << place + QLatin1Char('/') + control + QStringLiteral(": ") + text;
        return left;
    }

private Q_SLOTS:
    void init() { OpenWindow(kRussian); }
    void cleanup()
    {
        CloseWindow();
        // QLocale's default is set back to the system's, so the next test does not start with the
        // locale the Russian window left.
        QLocale::setDefault(QLocale::system());
    }

    // Where the Russian file keeps the English text, the English is the same word in Russian.
    void theRussianFileTranslatesAllButNamesThatStay()
    {
        const TLangList english = test::ShippedLanguages(QStringLiteral("English"));
        // These entries, named by their ids, may read the same in both files; every other entry
        // must differ.
        const QStringList sameInBoth{QStringLiteral("Translator"), QStringLiteral("209"), QStringLiteral("3733"),
                                     QStringLiteral("3734")};
        QStringList same;
        for (const TLang& language : english.Languages)
            if (language.Find(QStringLiteral("Language")) == QStringLiteral("English"))
                for (const TLangItem& item : language.Items)
                    if (russian_.GetText(item.Name) == item.Text && !sameInBoth.contains(item.Name))
                        same << item.Name + QLatin1Char('=') + item.Text;
        QVERIFY2(same.isEmpty(), qPrintable(same.join(QLatin1Char('\n'))));
    }

    void noPageOfTheWindowShowsEnglish()
    {
        auto* pages = Control<QStackedWidget>("pgcMain");
        QStringList left = EnglishLeft(QStringLiteral("window"), *window_);
        // Each page is shown in turn and the whole window read again, since a page's texts are
        // read only while it is the one shown.
        for (int i = 0; i < pages->count(); ++i) {
            window_->ShowPage(pages->widget(i));
            left += EnglishLeft(pages->widget(i)->objectName(), *window_);
        }
        // Controls outside the pages are found on every pass, so their findings are kept once.
        left.removeDuplicates();
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
    }

    // Each row builds its dialog from the language list handed to it, so the test can build it
    // with the Russian texts.
    void noDialogShowsEnglish_data()
    {
        QTest::addColumn<std::function<std::unique_ptr<QWidget>(TLangList&)>>("open");
        using TOpen = std::function<std::unique_ptr<QWidget>(TLangList&)>;
        QTest::newRow("settings") << TOpen([](TLangList& texts) { return std::make_unique<TfrmOptions>(texts, nullptr); });
        QTest::newRow("search options") << TOpen([](TLangList& texts) {
            // Static, so the options handed to the dialog live on after the factory returns.
            static TSearchOptions options;
            return std::make_unique<TfrmAdditionOptions>(options, texts, true);
        });
        QTest::newRow("archives") << TOpen([](TLangList& texts) { return std::make_unique<TfrmArchiveInformation>(texts); });
        QTest::newRow("system folders") << TOpen([](TLangList& texts) {
            return std::make_unique<TfrmCheckDirectorionDialog>(texts, std::vector<std::string>{"/etc/"});
        });
        QTest::newRow("network drive") << TOpen([](TLangList& texts) {
            return std::make_unique<TfrmNetworkDrive>(texts, TfrmNetworkDrive::TMode::Mount);
        });
        QTest::newRow("music library") << TOpen([](TLangList& texts) {
            return std::make_unique<TfrmITunesInformation>(texts, QStringLiteral("/nowhere/Library.xml"));
        });
        QTest::newRow("folder choice") << TOpen([](TLangList& texts) {
            // Static for the same reason as the options above: the string passed to the dialog
            // outlives the factory call.
            static QString last;
            return std::make_unique<TfrmSelDir>(texts, last);
        });
    }
    void noDialogShowsEnglish()
    {
        QFETCH(std::function<std::unique_ptr<QWidget>(TLangList&)>, open);
        // The dialog is built with the Russian list and shown before its texts are read, and it is
        // reported under its own object name.
        const std::unique_ptr<QWidget> dialog = open(russian_);
        dialog->show();
        const QStringList left = EnglishLeft(dialog->objectName(), *dialog);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
    }

    // Each tab of the filter and its groups dialog, the size and date lists included.
    void theFilterShowsNoEnglish()
    {
        TSearchFilter filter;
        // The groups are built from the Russian list with a callback that supplies one extension,
        // then loaded before either dialog reads them.
        TListFileGroupExt groups(russian_, [] { return std::vector<std::string>{".PNG"}; });
        groups.Load();
        TfrmFilter dialog(filter, groups, russian_, nullptr);
        dialog.show();
        QStringList left = EnglishLeft(QStringLiteral("frmFilter"), dialog);
        TfrmFilterGroupExt groupDialog(groups, russian_, nullptr);
        groupDialog.show();
        left += EnglishLeft(QStringLiteral("frmFilterGroupExt"), groupDialog);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
        // Besides the English check, the size tab's "and" label and the fourth item of the size
        // choice must read as in Russian.
        QCOMPARE(test::Child<QLabel>(dialog, "lblSizeSpecifyAnd")->text(), QStringLiteral("и"));
        QCOMPARE(test::Child<QComboBox>(dialog, "cmbSizeSpecify")->itemText(3), QStringLiteral("между"));
        // The size choice is turned on and set to its fourth item before each screenshot, then the
        // date choice likewise.
        test::SetControls(dialog, {"rbtSizeSpecify=1", "cmbSizeSpecify=3"});
        test::Child<QTabWidget>(dialog, "pgcFilter")->setCurrentIndex(1);
        test::SaveShot(dialog, QStringLiteral("russian-filter-size"));
        test::SetControls(dialog, {"rbtDateSpecify=1"});
        test::Child<QTabWidget>(dialog, "pgcFilter")->setCurrentIndex(2);
        test::SaveShot(dialog, QStringLiteral("russian-filter-date"));
    }

    // A copy run through the window: its report in Russian.
    void theActionReportIsRussian()
    {
        test::MessageLog messages;
        test::TempTree tree;
        tree.File("files/a/one.txt", "the same words");
        tree.File("files/b/two.txt", "the same words");
        const std::string target = tree.Folder("target");
        // The grace is set to 0 ms, so the copy runs at once.
        window_->SetActionGraceMs(0);
        SearchFolder(QString::fromStdString(tree.Path("files")));
        const QModelIndexList rows = test::ResultFileRows(*Control<QTreeView>("trvResult")->model());
        QCOMPARE(rows.size(), 2);
        // Only the second file is ticked, so the copy acts on one file.
        QVERIFY(Control<QTreeView>("trvResult")->model()->setData(rows[1], Qt::Checked, Qt::CheckStateRole));
        test::SaveShot(*window_, QStringLiteral("russian-results"));
        // Next goes from the results to the action choice, then to the target folder, then runs
        // the copy and shows the log page.
        Next();
        Control<QRadioButton>("rbtActionCopy")->setChecked(true);
        Next();
        Control<QLineEdit>("edtFolder")->setText(QString::fromStdString(target));
        Next();
        QCOMPARE(Page(), window_->PageNamed("tbsLog"));
        const QString report = Control<QTextEdit>("memLog")->toPlainText();
        // A successful line ends in the Russian word, and the English ending appears nowhere in
        // the log.
        QVERIFY2(report.contains(QStringLiteral(" - успешно")), qPrintable(report));
        QVERIFY2(!report.contains(QStringLiteral(" - ok")), qPrintable(report));
        QVERIFY2(EnglishLeft(QStringLiteral("tbsLog"), *window_).isEmpty(),
                 qPrintable(EnglishLeft(QStringLiteral("tbsLog"), *window_).join(QLatin1Char('\n'))));
        test::SaveShot(*window_, QStringLiteral("russian-report"));
    }

    void theAutomaticSelectionShowsNoEnglish()
    {
        // The Russian texts are set before the list and page are made, so both are built with
        // them.
        texts_ = std::make_unique<TLangList>(russian_);
        NewList();
        // One file is added by hand and put in content group 0, giving the page a one-row result
        // without any search.
        const std::int32_t index = list_->AddFile("/home/ann/", "a.txt", kNoArchiveLink, 10);
        (*list_)[index].Viewed.SetGroup(smContent, 0);
        rows_.push_back(index);
        OpenPage();
        // The selection dialog opens over the page, and the page is checked as well as the dialog.
        TfrmMarker marker(*list_, *page_, *texts_, page_.get());
        marker.show();
        QStringList left = EnglishLeft(QStringLiteral("frmMarker"), marker);
        left += EnglishLeft(QStringLiteral("results"), *page_);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
    }

    // Dates as Russian writes them, not the C locale's "13 Dec 2026", whatever the
    // system's language.
    void datesAreWrittenTheRussianWay()
    {
        // The day comes first, with dots and a 24-hour time, whatever the system language is.
        QCOMPARE(DateTimeText(MakeDateTime(2026, 12, 13, 10, 30, 0)), QStringLiteral("13.12.2026 10:30"));
        TSearchFilter filter;
        TListFileGroupExt groups(russian_, [] { return std::vector<std::string>{}; });
        TfrmFilter dialog(filter, groups, russian_, nullptr);
        auto* date = test::Child<QDateEdit>(dialog, "edtDateLeftDate");
        date->setDate(QDate(2026, 12, 13));
        QCOMPARE(date->text(), QStringLiteral("13.12.2026"));
    }

    // Sizes as Russian writes numbers, with the Russian unit, in the file list, its group
    // lines and the status bar; an export writes the sizes as the list shows them.
    void sizesAreWrittenTheRussianWay()
    {
        // 1023 bytes are 0.999 KB; the expected 0,99 shows that for this value the hundredths are
        // cut off rather than rounded, and that a size under one KB is still given in KB.
        QCOMPARE(SizeText(russian_, 1023), QStringLiteral("0,99 КБ"));
        test::MessageLog messages;
        test::TempTree tree;
        const std::string words(1536000, 'w');
        tree.File("files/a/one.txt", words);
        tree.File("files/b/two.txt", words);
        SearchFolder(QString::fromStdString(tree.Path("files")));
        // The thousands separator is taken from the default locale rather than written out, so the
        // expectation matches whatever character that locale uses.
        const QString group = QLocale().groupSeparator();
        const QAbstractItemModel* view = Control<QTreeView>("trvResult")->model();
        const QModelIndexList rows = test::ResultFileRows(*view);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].siblingAtColumn(2).data().toString(), QStringLiteral("1") + group + QStringLiteral("500,00 КБ"));
        // The model's first top-level row is the group line, whose text carries the group's total
        // size.
        const QString line = view->index(0, 0).data().toString();
        QVERIFY2(line.contains(QStringLiteral("3") + group + QStringLiteral("000,00 КБ")), qPrintable(line));
        // Ticking one file makes the status bar show that file's size.
        QVERIFY(Control<QTreeView>("trvResult")->model()->setData(rows[1], Qt::Checked, Qt::CheckStateRole));
        const QString status = Control<QStatusBar>("barResult")->findChild<QLabel*>()->text();
        QVERIFY2(status.contains(QStringLiteral("1") + group + QStringLiteral("500,00 КБ")), qPrintable(status));
        // The table an export is written from holds the same size text as the view.
        QCOMPARE(QString::fromStdString(window_->ResultsPage().ShownTable().Rows.at(0).at(2)),
                 rows[0].siblingAtColumn(2).data().toString());
        window_->resize(1280, 720);
        test::SaveShot(*window_, QStringLiteral("russian-result-sizes"));
    }

    // A result file that is none: the window says so in Russian, naming the file.
    void aDamagedResultFileIsReportedInRussian()
    {
        test::TempTree tree;
        // A file with the result extension but plain text inside.
        tree.File("notes.qbr", "just some notes\r\nabout nothing\r\n");
        const QString path = QString::fromStdString(tree.Path("notes.qbr"));
        window_->resize(1280, 720);
        QString shown;
        test::OnNextModal([&shown](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            QVERIFY(box != nullptr);
            shown = box->text();
            test::SaveShot(*box, QStringLiteral("russian-result-file-error"));
            box->accept();
        });
        window_->OpenResult(path);
        // The path is set in Russian quotation marks and the reason is in Russian; the window
        // stays on the open-result page.
        QCOMPARE(shown, QStringLiteral("«") + path + QStringLiteral("»: это не файл результатов"));
        QCOMPARE(window_->CurrentPage(), window_->PageNamed("tbsOpenResult"));
    }

    // Every failure core names by a code has its words in both files, with a place for
    // each of its parts; the English file says what the command line prints.
    void everyCodedFailureHasItsWords()
    {
        const TLangList english = test::ShippedLanguages(QStringLiteral("English"));
        QStringList wrong;
        // Every code after Other up to the last one is checked.
        for (int value = static_cast<int>(TErrorCode::Other) + 1; value <= static_cast<int>(kLastErrorCode); ++value) {
            const auto code = static_cast<TErrorCode>(value);
            const QString id = QString::number(ErrorTextId(code));
            const QString englishText = english.GetText(id);
            const QString russianText = russian_.GetText(id);
            // The number of "%s" places in the English text is taken as the number of parts the
            // code needs.
            const auto places = englishText.count(QLatin1String("%s"));
            // Each part is filled with "%s" itself, so the command-line text comes out equal to
            // the English file's text exactly when the two wordings match.
            const QString cli = QString::fromStdString(
                EnglishErrorText(code, std::vector<std::string>(static_cast<std::size_t>(places), "%s")));
            // A code also fails when its Russian text is untranslated or has a different number of
            // places.
            if (englishText != cli || russianText == kNoTranslated || russianText.count(QLatin1String("%s")) != places)
                wrong << id + QStringLiteral(": ") + englishText + QStringLiteral(" / ") + russianText;
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    // Causes are worded too; paths and the system's messages stay as they are.
    void failuresAreWordedInRussian_data()
    {
        QTest::addColumn<TCodedText>("reason");
        QTest::addColumn<QString>("shown");
        // Paths and the system's own messages inside a reason stay as given; only the program's
        // words are Russian.
        QTest::newRow("maildir") << TCodedText{TErrorCode::MailCannotRead, {"/home/ann/Mail/cur/1", "Permission denied"}}
                                 << QStringLiteral("не удаётся прочитать /home/ann/Mail/cur/1: Permission denied");
        QTest::newRow("mbox lock") << TCodedText{TErrorCode::MboxLocked, {"/home/ann/mail/Inbox"}}
                                   << QStringLiteral("/home/ann/mail/Inbox заблокирован другой программой; ничего не изменено");
        QTest::newRow("imap login") << TCodedText{TErrorCode::ImapLoginRefused, {"mail.example.org:993", "ann"}}
                                    << QStringLiteral("сервер IMAP mail.example.org:993 отклонил вход пользователя ann");
        // An own text is shown unchanged.
        QTest::newRow("own text") << TCodedText::Own("no STATUS data") << QStringLiteral("no STATUS data");
        QTest::newRow("skipped archive") << TCodedText{TErrorCode::SkippedArchiveInPart, {}}
                                         << QStringLiteral("повреждённый архив: искали только среди файлов до повреждения");
        QTest::newRow("kept mail unreadable")
            << TCodedText::Because(TErrorCode::KeptMailUnreadable, {"Встреча", "/Входящие"},
                                   {TErrorCode::MailCannotRead, {"/m/cur/1", "Input/output error"}})
            << QStringLiteral("остающееся письмо «Встреча» в /Входящие не удаётся прочитать: "
                              "не удаётся прочитать /m/cur/1: Input/output error");
        QTest::newRow("fingerprint store set aside")
            << TCodedText::Because(TErrorCode::FingerprintSetAside, {"/c/f.db", "/c/f.db.damaged-1"},
                                   {TErrorCode::FingerprintForeign, {}})
            << QStringLiteral("Хранилище отпечатков /c/f.db отложено как /c/f.db.damaged-1, начато новое; им нельзя "
                              "было пользоваться: это не хранилище отпечатков этой версии");
        QTest::newRow("fingerprint store failed")
            << TCodedText{TErrorCode::FingerprintFailed, {"/c/f.db", "disk I/O error"}}
            << QStringLiteral("Сбой хранилища отпечатков /c/f.db (disk I/O error); поиск продолжается без него");
        QTest::newRow("music library") << TCodedText::Because(TErrorCode::LibraryFailed, {"/m/Library.xml"},
                                                              {TErrorCode::LibraryNoTracks, {}})
                                       << QStringLiteral("музыкальная библиотека «/m/Library.xml»: нет словаря Tracks");
        QTest::newRow("damaged options") << TCodedText::Because(TErrorCode::ResultFileDamagedOptions, {"/r.qbr"},
                                                                {TErrorCode::NotANumber, {"x", "Level"}})
                                         << QStringLiteral("«/r.qbr»: повреждена строка настроек: «x» — недопустимое "
                                                           "число для Level");
    }
    void failuresAreWordedInRussian()
    {
        QFETCH(TCodedText, reason);
        QFETCH(QString, shown);
        // The same words whether the reason is worded directly or carried inside a core exception.
        QCOMPARE(ErrorText(russian_, reason), shown);
        QCOMPARE(ErrorText(russian_, std::make_exception_ptr(ECoreError(reason))), shown);
    }

    // The search's message about what it skipped gives each reason in Russian; the
    // system's own message stays as the system gives it.
    void skippedPathsAreReportedInRussian()
    {
        test::TempTree tree;
        tree.File("one.txt", "same");
        tree.File("two.txt", "same");
        // A file with a .zip name that is not an archive, so searching inside archives must skip
        // it.
        const QString broken = QString::fromStdString(tree.File("broken.zip", "no archive at all"));
        std::string tooLong;
        // Keeps the first of the deep folders whose path is at least PATH_MAX long; the check
        // after the loop requires that one exists.
        for (const std::string& folder : tree.DeepFolders("", 25, std::string(200, 'd'), "f"))
            if (tooLong.empty() && folder.size() >= PATH_MAX)
                tooLong = folder;
        QVERIFY(!tooLong.empty());
        window_->resize(1280, 720);
        // Goes to the folders page with the CRC method on.
        GoToFolders(QString::fromStdString(tree.Root()), {"cbxSearchMethodCrc"});
        // Ticking the archive search brings up a notice, which this handler closes with OK.
        test::OnNextModal([](QWidget* notice) { test::Child<QPushButton>(*notice, "btnOK")->click(); });
        test::Child<QCheckBox>(*window_, "cbxSearchArchive")->setChecked(true);
        QString shown;
        // The message after the search is captured and saved as a screenshot before being closed.
        test::OnNextModal([&shown](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            QVERIFY(box != nullptr);
            shown = box->text();
            test::SaveShot(*box, QStringLiteral("russian-skipped-paths"));
            box->accept();
        });
        Next();
        // The broken archive appears on a line of its own with its reason in Russian.
        QVERIFY2(shown.contains(QStringLiteral("\n") + broken + QStringLiteral(" (не открывается как архив ZIP или RAR)")),
                 qPrintable(shown));
        // The too-long path carries the system's own message, unchanged.
        QVERIFY2(shown.contains(QString::fromStdString(tooLong) + QStringLiteral(" (File name too long)")), qPrintable(shown));
        QCOMPARE(window_->CurrentPage(), window_->PageNamed("tbsResults"));
    }

    // Warnings that do not stop the search, and a music library that cannot be read.
    void warningsAreRussian()
    {
        test::TempTree tree;
        tree.File("one.txt", "same");
        tree.File("two.txt", "same");
        // A file is created where the cache folder would be, so creating the program's folder
        // under it fails.
        const std::string notAFolder = tree.File("cache", "a file where the cache folder belongs");
        const bool cacheSet = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
        const QByteArray cacheBefore = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(notAFolder));
        test::MessageLog messages;
        SearchFolder(QString::fromStdString(tree.Root()));
        // The variable is put back right after the search, so later tests see the cache location
        // as it was.
        if (cacheSet)
            qputenv("XDG_CACHE_HOME", cacheBefore);
        else
            qunsetenv("XDG_CACHE_HOME");
        // The only message is the failure to create the folder, in Russian, followed by the
        // system's message.
        QCOMPARE(messages.Texts, QStringList{QStringLiteral("не удаётся создать папку ") + QString::fromStdString(notAFolder)
                                             + QStringLiteral("/twinsifter: Not a directory")});

        messages.Texts.clear();
        const QString library = QString::fromStdString(tree.File("Library.xml", "no library"));
        window_->ShowPage(window_->PageNamed("tbsFolders"));
        // The library notice is given the path of a file that is not a library and closed with OK.
        test::OnNextModal([&library](QWidget* notice) {
            test::Child<QLineEdit>(*notice, "edtLibraryFile")->setText(library);
            test::Child<QPushButton>(*notice, "btnOK")->click();
        });
        test::Child<QCheckBox>(*window_, "cbxFoldersITunes")->click();
        QCOMPARE(messages.Texts.size(), 1);
        // Everything after the first blank line of the message, which holds the detail.
        const QString detail = messages.Texts.first().section(QStringLiteral("\n\n"), 1);
        QVERIFY2(detail.startsWith(QStringLiteral("музыкальная библиотека «") + library
                                   + QStringLiteral("»: это не список свойств (строка 1, столбец ")),
                 qPrintable(messages.Texts.first()));
    }

    // Each line of a report in the words of the language file; each of the program's
    // own reasons has a Russian text.
    void reportLinesAreRussian()
    {
        TReportLog log(russian_, "memLog");
        TActionLine line;
        line.Path = "/home/ann/a.txt";
        line.Ok = true;
        // A successful line is the path, a dash and the Russian word.
        QCOMPARE(log.LineText(line), QStringLiteral("/home/ann/a.txt - успешно"));
        line.Ok = false;
        line.Problem = TActionProblem::NoTrashFolder;
        line.Message = "No such file or directory";
        // A failed line gives the reason in quotes after the Russian word, with the system's
        // message after a colon.
        QCOMPARE(log.LineText(line),
                 QStringLiteral("/home/ann/a.txt - ошибка:\"на его файловой системе нет корзины: No such file or directory\""));
        QStringList untranslated;
        // Each problem from ChangedSinceSearch to RemovedAfterCopy is worded with the same line.
        for (int problem = static_cast<int>(TActionProblem::ChangedSinceSearch);
             problem <= static_cast<int>(TActionProblem::RemovedAfterCopy); ++problem) {
            line.Problem = static_cast<TActionProblem>(problem);
            line.Other = "/home/ann/b.txt";
            line.Link = TLinkProblem::CannotShare; // for LinkFailed
            const QString text = log.LineText(line);
            // The reason is the text after the opening quote, with the closing quote cut off.
            const QString reason = text.section(QStringLiteral("ошибка:\""), 1).chopped(1);
            // A reason counts as untranslated when it is empty or equals what DescribeProblem
            // gives for the line.
            if (reason.isEmpty() || reason == QString::fromStdString(DescribeProblem(line)))
                untranslated << QString::number(problem) + QStringLiteral(": ") + text;
        }
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QLatin1Char('\n'))));

        TReportLog mailLog(russian_, "memMailLog");
        TMailReport mails(mailLog, russian_);
        // One successful line and one failed line are written to the mail log after its start.
        mails.Start();
        TMailRowResult row;
        row.Subject = "Встреча";
        TMailActionLine mail;
        mail.Ok = true;
        mails.Line(mail, row);
        mail.Ok = false;
        mail.Problem = TMailProblem::KeptGone;
        mail.Reason = TCodedText{TErrorCode::KeptMailGone, {"Встреча", "/Входящие"}};
        mails.Line(mail, row);
        const QStringList shown = mailLog.toPlainText().split(QLatin1Char('\n'));
        // The first line starts with the Russian date label and ends with the subject and the
        // Russian word for done.
        QVERIFY2(shown.value(0).startsWith(QStringLiteral("Дата письма: ")), qPrintable(shown.value(0)));
        QVERIFY2(shown.value(0).endsWith(QStringLiteral("; Тема: Встреча - выполнено")), qPrintable(shown.value(0)));
        // The failed line ends with the coded reason in Russian, naming the subject and the
        // folder.
        QVERIFY2(shown.value(1).endsWith(QStringLiteral(" (остающегося письма «Встреча» в /Входящие больше нет в его папке)")),
                 qPrintable(shown.value(1)));
    }

    // A Maildir's own folder takes the window's word, in the tree and in what the search reports.
    void theMaildirsOwnFolderIsNamedInRussian()
    {
        TMailFolderView view;
        // The inbox name is taken from the Russian list before the folders are added.
        view.SetInboxName(russian_.GetText(QStringLiteral("20759")));
        // Two folders are named "Inbox"; the check below expects only the first to be shown with
        // the Russian word.
        view.AddFolders({TMailFolder{"Inbox", "", "/Inbox", -1, true}, TMailFolder{"Inbox", "Inbox", "/Inbox2", -1, false}});
        QCOMPARE(view.topLevelItem(0)->text(0), QStringLiteral("Входящие"));
        QCOMPARE(view.topLevelItem(1)->text(0), QStringLiteral("Inbox"));
        // The renamed folder is ticked by its Russian path.
        QVERIFY(view.TickFolder(QStringLiteral("/Входящие")));
        const std::vector<TMailFolder> ticked = view.TickedFolders();
        QCOMPARE(ticked.size(), std::size_t{1});
        // The ticked folder carries the Russian path and an empty FolderId.
        QCOMPARE(QString::fromStdString(ticked[0].Path), QStringLiteral("/Входящие"));
        QCOMPARE(ticked[0].FolderId, std::string());
    }
};

QTEST_MAIN(TranslationTest)
#include "TranslationTest.moc"
