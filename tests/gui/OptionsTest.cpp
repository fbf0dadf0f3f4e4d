// The Options dialog: what it shows from the settings, what OK and Cancel store,
// and the language switch that takes effect at once.

#include "app/Options.h"
#include "engine/FingerprintStore.h"
#include "gui/GuiTestSupport.h"
#include "shell/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace ts;
using namespace ts::gui;

namespace {
const QString kMissing = QStringLiteral("<missing>");

// Returns the stored string, or kMissing when the setting is absent, so a test can tell "never
// written" apart from any stored value.
QString Setting(const QString& name)
{
    return ReadStringValue(name, kMissing);
}

// Writes the value unless it is kMissing. After init's reset this leaves the setting absent, so a
// data row can test how the dialog reads a setting that was never stored.
void Store(const QString& name, const QString& value)
{
    if (value != kMissing)
        WriteStringValue(name, value);
}

// Looks the control up by its objectName. A missing name ends the whole run through qFatal instead
// of crashing later on a null pointer, so a renamed control fails with its name in the output.
template <typename T> T* Child(QWidget& dialog, const char* name)
{
    T* child = dialog.findChild<T*>(QLatin1String(name));
    if (!child)
        qFatal("no %s", name);
    return child;
}
} // namespace

class OptionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function and every data row, so settings written by one case never
    // reach the next.
    void init() { test::ResetSettings(); }

    // Each row pairs the two stored strings with the expected radio states. Only an absent value
    // or exactly "1" turns an option on: "2", "0" and "yes" all leave it off.
    void readsSettings_data()
    {
        QTest::addColumn<QString>("tray");
        QTest::addColumn<QString>("animation");
        QTest::addColumn<bool>("trayOn");
        QTest::addColumn<bool>("animationOn");
        QTest::newRow("missing values are on") << kMissing << kMissing << true << true;
        QTest::newRow("1 and 2") << "1" << "2" << true << false;
        QTest::newRow("2 and 1") << "2" << "1" << false << true;
        QTest::newRow("only exactly 1 is on") << "0" << "yes" << false << false;
    }
    void readsSettings()
    {
        QFETCH(QString, tray);
        QFETCH(QString, animation);
        QFETCH(bool, trayOn);
        QFETCH(bool, animationOn);
        // Both values are stored before the dialog is built, because the dialog reads the settings
        // when it is constructed.
        Store(QStringLiteral("MinimizeToTrayOfFind"), tray);
        Store(QStringLiteral("AnimationIcon"), animation);
        TLangList langList = test::ShippedLanguages();
        TfrmOptions dialog(langList, nullptr);
        // Each option is a pair of radio buttons, so the partner button must always hold the
        // opposite state.
        QCOMPARE(Child<QRadioButton>(dialog, "rbtMinimizeToTrayOfFind")->isChecked(), trayOn);
        QCOMPARE(Child<QRadioButton>(dialog, "rbtNoMinimizeToTrayOfFind")->isChecked(), !trayOn);
        QCOMPARE(Child<QRadioButton>(dialog, "rbtAnimationIcon")->isChecked(), animationOn);
        QCOMPARE(Child<QRadioButton>(dialog, "rbtNoAnimationIcon")->isChecked(), !animationOn);
        // The title comes from the list passed in, which shows the dialog translates itself
        // through that list.
        QCOMPARE(dialog.windowTitle(), langList.GetText(QStringLiteral("2011")));
        auto* languages = Child<QComboBox>(dialog, "cmbLanguage");
        // After the reset the combo lists the shipped languages, including the Russian entry, and
        // has English selected.
        QVERIFY(languages->findText(QStringLiteral("Русский")) >= 0);
        QCOMPARE(languages->currentText(), QStringLiteral("English"));
    }

    // All four on/off combinations, so neither option's stored value depends on the other.
    void okWrites_data()
    {
        QTest::addColumn<bool>("trayOn");
        QTest::addColumn<bool>("animationOn");
        QTest::newRow("both on") << true << true;
        QTest::newRow("tray off") << false << true;
        QTest::newRow("animation off") << true << false;
        QTest::newRow("both off") << false << false;
    }
    void okWrites()
    {
        QFETCH(bool, trayOn);
        QFETCH(bool, animationOn);
        TLangList langList = test::ShippedLanguages();
        TfrmOptions dialog(langList, nullptr);
        Child<QRadioButton>(dialog, trayOn ? "rbtMinimizeToTrayOfFind" : "rbtNoMinimizeToTrayOfFind")->setChecked(true);
        Child<QRadioButton>(dialog, animationOn ? "rbtAnimationIcon" : "rbtNoAnimationIcon")->setChecked(true);
        // OK accepts the dialog. It stores "1" for the checked "on" button and "2" for the "off"
        // one. It writes no Language setting, because the language was not changed.
        Child<QPushButton>(dialog, "btnOk")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(Setting(QStringLiteral("MinimizeToTrayOfFind")), trayOn ? "1" : "2");
        QCOMPARE(Setting(QStringLiteral("AnimationIcon")), animationOn ? "1" : "2");
        QCOMPARE(Setting(QStringLiteral("Language")), kMissing);
    }

    // A language picked in the combo takes effect and is stored at once. Cancel then discards only
    // the two radio choices.
    void cancelKeepsOnlyTheLanguage()
    {
        TLangList langList = test::ShippedLanguages();
        TfrmOptions dialog(langList, nullptr);
        // The spy has to exist before the combo changes, or the signal is missed.
        QSignalSpy changed(&dialog, &TfrmOptions::languageChanged);
        Child<QRadioButton>(dialog, "rbtNoMinimizeToTrayOfFind")->setChecked(true);
        Child<QRadioButton>(dialog, "rbtNoAnimationIcon")->setChecked(true);
        const QString russian = QStringLiteral("Русский");
        // Changing the combo text alone performs the switch. The signal fires once, the dialog
        // updates the caller's list in place, and the setting is written right away.
        Child<QComboBox>(dialog, "cmbLanguage")->setCurrentText(russian);

        QCOMPARE(changed.count(), 1);
        QCOMPARE(langList.CurrentLanguage, russian);
        QCOMPARE(Setting(QStringLiteral("Language")), russian);
        // The title is looked up again in the switched list. A fresh shipped list still starts in
        // English, so it must give a different text, which proves the title was retranslated.
        QCOMPARE(dialog.windowTitle(), langList.GetText(QStringLiteral("2011")));
        QVERIFY(dialog.windowTitle() != test::ShippedLanguages().GetText(QStringLiteral("2011")));

        // After Cancel the language stays as switched, but neither radio choice is stored.
        Child<QPushButton>(dialog, "btnCancel")->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(langList.CurrentLanguage, russian);
        QCOMPARE(Setting(QStringLiteral("Language")), russian);
        QCOMPARE(Setting(QStringLiteral("MinimizeToTrayOfFind")), kMissing);
        QCOMPARE(Setting(QStringLiteral("AnimationIcon")), kMissing);
    }

    void fingerprintStoreCanBeSwitchedOffAndCleared()
    {
        // A temporary cache folder is set in XDG_CACHE_HOME before the fingerprint path is
        // requested. The previous value is saved so the environment can be put back at the end.
        QTemporaryDir cache;
        QVERIFY(cache.isValid());
        const QByteArray before = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
        const std::string path = DefaultFingerprintFile();
        {
            // The inner scope destroys the store after Flush, so the entry is on disk before the
            // dialog reads it.
            TFingerprintStore store(path, {});
            TFingerprint values;
            values.Partial = 1;
            store.Put({1, 1, 1, 1, 1}, values);
            store.Flush();
        }
        TLangList langList = test::ShippedLanguages();
        TfrmOptions dialog(langList, nullptr);
        auto* remember = Child<QCheckBox>(dialog, "chkRememberFingerprints");
        QVERIFY(remember->isChecked());
        // With a fingerprint file present, the size label shows a value in KB.
        QVERIFY(Child<QLabel>(dialog, "lblFingerprintSize")->text().contains(QStringLiteral(" KB")));
        Child<QPushButton>(dialog, "btnClearFingerprints")->click();
        // Opening a new store on the same path checks the file itself, not the dialog's view of
        // it: clearing must leave zero entries.
        QCOMPARE(TFingerprintStore(path, {}).Stats().Entries, 0);

        // Unticking the box and pressing OK stores "2", the same off value the radio options use,
        // and FingerprintSettings then reports the store as unused.
        remember->setChecked(false);
        Child<QPushButton>(dialog, "btnOk")->click();
        QCOMPARE(Setting(QStringLiteral("RememberFingerprints")), QStringLiteral("2"));
        QVERIFY(!FingerprintSettings().Use);
        qputenv("XDG_CACHE_HOME", before);
    }

    void translatorLineFollowsTheLanguage()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // Returns true only if the file opened and every byte of the text was written, so a short
        // write fails the QVERIFY.
        const auto write = [&folder](const char* file, const QByteArray& text) {
            QFile out(folder.filePath(QLatin1String(file)));
            return out.open(QIODevice::WriteOnly) && out.write(text) == text.size();
        };
        // Two language files: Alpha names a translator, Beta has an empty Translator entry.
        QVERIFY(write("A.qbl", "Language=Alpha\nTranslator=Jane Doe\n2019=Translated by\n"));
        QVERIFY(write("B.qbl", "Language=Beta\nTranslator=\n2019=By\n"));
        // The list is built from the temporary folder and starts in Alpha.
        TLangList langList(folder.path(), QStringLiteral("Alpha"));
        TfrmOptions dialog(langList, nullptr);
        auto* translator = Child<QLabel>(dialog, "lblTranslator");
        // The label joins the language's prefix text and the translator's name with one space.
        QCOMPARE(translator->text(), QStringLiteral("Translated by Jane Doe"));
        Child<QComboBox>(dialog, "cmbLanguage")->setCurrentText(QStringLiteral("Beta"));
        // An empty translator empties the whole label: the prefix is not shown on its own.
        QCOMPARE(translator->text(), QString());
    }
};

QTEST_MAIN(OptionsTest)
#include "OptionsTest.moc"
