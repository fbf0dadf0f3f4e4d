// Every page in every shipped language: no control shows the "no translated"
// text, and every page renders. With TWINSIFTER_SCREENSHOTS set to a folder, the
// pages are saved there as pictures, for a look by eye.

#include "app/DMMain.h"
#include "app/Main.h"
#include "gui/GuiTestSupport.h"
#include "shell/Settings.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>

using namespace ts;
using namespace ts::gui;

namespace {

QStringList UntranslatedControls(const QWidget& window)
{
    QStringList names;
    for (const QLabel* label : window.findChildren<QLabel*>())
        if (label->text().contains(kNoTranslated))
            names << label->objectName();
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (button->text().contains(kNoTranslated) || button->toolTip().contains(kNoTranslated))
            names << button->objectName();
    for (const QGroupBox* box : window.findChildren<QGroupBox*>())
        if (box->title().contains(kNoTranslated))
            names << box->objectName();
    for (const QAction* action : window.findChildren<QAction*>())
        if (action->text().contains(kNoTranslated) || action->toolTip().contains(kNoTranslated))
            names << action->objectName();
    return names;
}

} // namespace

class PagesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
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
        WriteStringValue(QStringLiteral("Language"), language);
        TdtmMain dataModule;
        TfrmMain window(dataModule, test::LanguageFolderOfSources());
        QCOMPARE(window.LangList().CurrentLanguage, language);
        window.show();
        QCOMPARE(UntranslatedControls(window), QStringList());

        QString shots = qEnvironmentVariable("TWINSIFTER_SCREENSHOTS");
        auto* pages = window.findChild<QStackedWidget*>(QStringLiteral("pgcMain"));
        for (int i = 0; i < pages->count(); ++i) {
            window.ShowPage(pages->widget(i));
            QPixmap picture = window.grab();
            QVERIFY(!picture.isNull());
            if (!shots.isEmpty()) {
                QDir().mkpath(shots);
                picture.save(QStringLiteral("%1/%2-%3.png").arg(shots, language, pages->widget(i)->objectName()));
            }
        }
    }
};

QTEST_MAIN(PagesTest)
#include "PagesTest.moc"
