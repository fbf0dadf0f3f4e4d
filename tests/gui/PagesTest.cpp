// Every page in every shipped language: no control shows the "no translated"
// text, no label's text needs more room than its label has, and every page renders. With TWINSIFTER_SCREENSHOTS set to a folder, the
// pages are saved there as pictures, for a look by eye.

#include "app/DMMain.h"
#include "app/FoldersPage.h"
#include "app/Main.h"
#include "app/StepStorage.h"
#include "fixtures/TempTree.h"
#include "gui/GuiTestSupport.h"
#include "shell/Settings.h"
#include "widgets/Mnemonics.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QStackedWidget>
#include <QStatusBar>
#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

using namespace ts;
using namespace ts::gui;

namespace {

// Collects the objectNames of labels, buttons, group boxes and actions whose text contains the
// kNoTranslated marker. Tooltips are also checked for buttons and actions. Mnemonics are stripped
// only from label and button texts. An unnamed control adds an empty name. An empty result means
// every text was translated.
QStringList UntranslatedControls(const QWidget& window)
{
    QStringList names;
    for (const QLabel* label : window.findChildren<QLabel*>())
        if (WithoutMnemonic(label->text()).contains(kNoTranslated))
            names << label->objectName();
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (WithoutMnemonic(button->text()).contains(kNoTranslated) || button->toolTip().contains(kNoTranslated))
            names << button->objectName();
    for (const QGroupBox* box : window.findChildren<QGroupBox*>())
        if (box->title().contains(kNoTranslated))
            names << box->objectName();
    for (const QAction* action : window.findChildren<QAction*>())
        if (action->text().contains(kNoTranslated) || action->toolTip().contains(kNoTranslated))
            names << action->objectName();
    return names;
}

// Labels and buttons of the page whose text needs more room than they have: wider
// than a one-line control, or higher than a wrapped label.
QStringList ClippedTexts(const QWidget& page)
{
    QStringList clipped;
    for (const QWidget* control : page.findChildren<QWidget*>()) {
        // A control hidden within the page has no real geometry to measure, so it is skipped.
        if (!control->isVisibleTo(&page))
            continue;
        const auto* label = qobject_cast<const QLabel*>(control);
        const auto* button = qobject_cast<const QAbstractButton*>(control);
        // Only labels and buttons carry text here. Every other widget gives an empty string and is
        // skipped below.
        const QString text = label ? label->text() : button ? button->text() : QString();
        if (text.isEmpty())
            continue;
        // A word-wrapped label must fit its height at its current width; for example, width 200
        // with height 40 fails if heightForWidth(200) is 60. Every other control must be at least
        // as wide as its minimumSizeHint.
        const bool fits = label && label->wordWrap() ? label->heightForWidth(control->width()) <= control->height()
                                                     : control->minimumSizeHint().width() <= control->width();
        if (!fits)
            clipped << control->objectName() + QStringLiteral(": ") + text;
    }
    return clipped;
}

} // namespace

class PagesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One row per shipped language, keyed by the name the Language setting stores.
    void everyPageIsTranslated_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "English";
        QTest::newRow("Russian") << "Русский";
    }
    void everyPageIsTranslated()
    {
        QFETCH(QString, language);
        test::ResetSettings();
        // The language is written before the window is built, so the window starts in it. The next
        // check confirms that.
        WriteStringValue(QStringLiteral("Language"), language);
        TdtmMain dataModule;
        TfrmMain window(dataModule, test::LanguageFolderOfSources());
        QCOMPARE(window.LangList().CurrentLanguage, language);
        window.show();
        // The check runs on the whole window before any page change, so controls outside the page
        // stack are covered too.
        QCOMPARE(UntranslatedControls(window), QStringList());

        auto* pages = window.findChild<QStackedWidget*>(QStringLiteral("pgcMain"));
        for (int i = 0; i < pages->count(); ++i) {
            // Each page is shown and events are processed so its layout assigns real sizes.
            // Clipping can only be measured on laid-out controls.
            window.ShowPage(pages->widget(i));
            QCoreApplication::processEvents(); // the layout of the page shown
            test::SaveShot(window, language + QLatin1Char('-') + pages->widget(i)->objectName());
            QCOMPARE(ClippedTexts(*pages->widget(i)), QStringList());
            // No status bar inside a page may show a size grip. The failure message names the bar.
            for (const QStatusBar* bar : pages->widget(i)->findChildren<QStatusBar*>())
                QVERIFY2(!bar->isSizeGripEnabled(), qPrintable(bar->objectName()));
        }
    }

    // A search of pictures and text files, its results drawn with thumbnails.
    void resultsOfASearchAreDrawn()
    {
        // Two identical pictures in two folders and two text files with equal content, so the
        // search should report four files in result groups.
        test::ResetSettings();
        test::TempTree tree;
        QImage picture(320, 200, QImage::Format_RGB32);
        picture.fill(QColor(30, 120, 200));
        for (const char* name : {"photos/sea.png", "backup/sea copy.png"}) {
            // The picture's folder is created first, because QImage::save does not create
            // directories.
            tree.Folder(name == std::string("photos/sea.png") ? "photos" : "backup");
            QVERIFY(picture.save(QString::fromStdString(tree.Path(name))));
        }
        tree.File("photos/notes.txt", "the same notes");
        tree.File("backup/notes.txt", "the same notes");
        TdtmMain dataModule;
        TfrmMain window(dataModule, test::LanguageFolderOfSources());
        window.resize(760, 560);
        window.show();
        // The first Next leaves the task page. The image method is unticked before the second. The
        // tree root is then added as a folder, and the third Next runs the search.
        auto* next = window.findChild<QPushButton*>(QStringLiteral("btnNext"));
        next->click();
        window.findChild<QCheckBox*>(QStringLiteral("cbxSearchMethodImage"))->setChecked(false);
        next->click();
        window.findChild<QCheckBox*>(QStringLiteral("cbxFolderSelectType"))->setChecked(false);
        window.findChild<TFoldersPage*>()->AddTunedFolder(QString::fromStdString(tree.Root()));
        next->click();
        QCOMPARE(window.CurrentPage(), window.PageNamed("tbsResults"));
        // Group lines are not counted: the four rows are both pictures and both notes.
        QCOMPARE(test::ResultFileRows(*window.findChild<QTreeView*>(QStringLiteral("trvResult"))->model()).size(), 4);
        // The event loop runs for a while so the thumbnails from the worker are drawn before the
        // shot.
        QTest::qWait(400); // the thumbnails arrive from their worker
        test::SaveShot(window, QStringLiteral("results-content"));
    }
};

QTEST_MAIN(PagesTest)
#include "PagesTest.moc"
