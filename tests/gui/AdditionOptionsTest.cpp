// The search options dialog: loading, OK and Cancel, defaults, and the rules
// that keep at least one comparison per method.

#include "engine/AdditionOptions.h"
#include "engine/SearchOptions.h"
#include "gui/GuiTestSupport.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace ts;
using namespace ts::gui;

// Each slot builds TfrmAdditionOptions on a TSearchOptions and reads or clicks its controls by
// object name.
class AdditionOptionsTest : public QObject {
    Q_OBJECT

private:
    // The shipped texts in the default language, shared by the slots that do not pick one.
    TLangList texts_ = test::ShippedLanguages();

    template <typename T>
    static T* Control(QWidget& dialog, const QString& name)
    {
        // qFatal ends the whole run when a name is missing, instead of leaving a null pointer in
        // the test.
        T* control = dialog.findChild<T*>(name);
        if (control == nullptr)
            qFatal("no control %s", qPrintable(name));
        return control;
    }

private Q_SLOTS:
    // Every tab is shown whole, without scroll arrows, in every shipped language.
    void everyTabFits_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "English";
        QTest::newRow("Russian") << "Русский";
    }
    void everyTabFits()
    {
        QFETCH(QString, language);
        // Texts loaded for the row's language, so the tab titles have that language's widths.
        const TLangList texts = test::ShippedLanguages(language);
        TSearchOptions options;
        TfrmAdditionOptions dialog(options, texts, true);
        dialog.show();
        // Lets the shown dialog lay itself out before the tab sizes are read.
        QCoreApplication::processEvents();
        test::SaveShot(dialog, QStringLiteral("addition-options-") + language);
        QTabBar* tabs = Control<QTabWidget>(dialog, "pgcOptions")->tabBar();
        QCOMPARE(tabs->count(), 3);
        // A tab rectangle that lies inside the bar's own rectangle means no tab is cut off and the
        // bar needs no scroll arrows.
        for (int tab = 0; tab < tabs->count(); ++tab)
            QVERIFY2(tabs->rect().contains(tabs->tabRect(tab)), qPrintable(tabs->tabText(tab)));
    }

    // Cancel leaves the options as given, and OK writes the controls back into the same
    // TSearchOptions object.
    void okStoresTheControlsCancelKeepsTheOptions()
    {
        TSearchOptions options;
        options.MusicTagArtistPercent = 80;
        options.SearchForDuplicateFolders = true;
        {
            TfrmAdditionOptions dialog(options, texts_, true);
            QCOMPARE(Control<QSpinBox>(dialog, "edtMusicTagArtist")->value(), 80);
            QVERIFY(Control<QCheckBox>(dialog, "cbxDuplicateFolder")->isChecked());
            Control<QSpinBox>(dialog, "edtFilePropertyName")->setValue(60);
            Control<QPushButton>(dialog, "btnCancel")->click();
        }
        // The 60 was dropped by Cancel; 100 is the default value this check relies on.
        QCOMPARE(options.FilePropertyNamePercent, 100);
        {
            TfrmAdditionOptions dialog(options, texts_, true);
            Control<QSpinBox>(dialog, "edtFilePropertyName")->setValue(60);
            Control<QCheckBox>(dialog, "cbxMusicTagAlbumDiffer")->setChecked(false);
            Control<QPushButton>(dialog, "btnOK")->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        QCOMPARE(options.FilePropertyNamePercent, 60);
        QVERIFY(!options.UseMusicTagAlbumDiffer);
        // Artist 80 was loaded into its control and written back unchanged.
        QCOMPARE(options.MusicTagArtistPercent, 80);
    }

    void defaultsResetTheControlsOnly()
    {
        TSearchOptions options;
        options.MusicTagSongPercent = 40;
        TfrmAdditionOptions dialog(options, texts_, true);
        // Default puts the controls back to their defaults (100 for song), but the options keep 40
        // because no OK follows.
        Control<QPushButton>(dialog, "btnDefault")->click();
        QCOMPARE(Control<QSpinBox>(dialog, "edtMusicTagSong")->value(), 100);
        QCOMPARE(options.MusicTagSongPercent, 40);
    }

    void oneComparisonStays_data()
    {
        QTest::addColumn<QStringList>("boxes");   // the group of boxes
        QTest::addColumn<QString>("ticked");      // the only box ticked before the click
        QTest::addColumn<QString>("expected");    // the box ticked after unticking it
        const QStringList music{"cbxMusicTagArtist", "cbxMusicTagSong"};
        const QStringList property{"cbxFilePropertyName", "cbxFilePropertyExt", "cbxFilePropertySize"};
        // Unticking the only ticked box ticks another one: artist and song swap, and so do name
        // and extension.
        QTest::newRow("artist") << music << "cbxMusicTagArtist" << "cbxMusicTagSong";
        QTest::newRow("title") << music << "cbxMusicTagSong" << "cbxMusicTagArtist";
        QTest::newRow("name") << property << "cbxFilePropertyName" << "cbxFilePropertyExt";
        QTest::newRow("extension") << property << "cbxFilePropertyExt" << "cbxFilePropertyName";
        // Size, when it is the only one ticked, stays ticked after the click.
        QTest::newRow("size") << property << "cbxFilePropertySize" << "cbxFilePropertySize";
    }
    void oneComparisonStays()
    {
        QFETCH(QStringList, boxes);
        QFETCH(QString, ticked);
        QFETCH(QString, expected);
        TSearchOptions options;
        TfrmAdditionOptions dialog(options, texts_, true);
        for (const QString& box : boxes)
            Control<QCheckBox>(dialog, box)->setChecked(box == ticked);
        Control<QCheckBox>(dialog, ticked)->click();
        for (const QString& box : boxes)
            QCOMPARE(Control<QCheckBox>(dialog, box)->isChecked(), box == expected);
    }

    void generalTabFollowsTheTask()
    {
        TSearchOptions options;
        TfrmAdditionOptions full(options, texts_, true);
        QCOMPARE(Control<QTabWidget>(full, "pgcOptions")->count(), 3);
        // SelectTab(-1) shows tbsGeneral.
        full.SelectTab(-1);
        QCOMPARE(Control<QTabWidget>(full, "pgcOptions")->currentWidget()->objectName(), QStringLiteral("tbsGeneral"));
        // Passing false leaves out one tab, 2 instead of 3, and index 1 is then tbsFileProperty.
        TfrmAdditionOptions copies(options, texts_, false);
        QCOMPARE(Control<QTabWidget>(copies, "pgcOptions")->count(), 2);
        copies.SelectTab(1);
        QCOMPARE(Control<QTabWidget>(copies, "pgcOptions")->currentWidget()->objectName(),
                 QStringLiteral("tbsFileProperty"));
    }
};

QTEST_MAIN(AdditionOptionsTest)
#include "AdditionOptionsTest.moc"
