/*
 * Shows the shipped HTML help in a modal browser of fixed size. The page is chosen from the help
 * language that SetHelpLanguage stores in a function-local static.
 */
#include "widgets/HelpForm.h"

#include "shell/Language.h"
#include "widgets/QtTranslations.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace ts::gui {

TfrmHelpForm::TfrmHelpForm(QWidget* parent)
    : QDialog(parent)
    , brwMain_(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("frmHelpForm"));
    brwMain_->setObjectName(QStringLiteral("brwMain"));
    // Links outside the help open in the system browser rather than in this window.
    brwMain_->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(brwMain_);
    setFixedSize(763, 449);
}

namespace {

struct THelpLanguage {
    QString Title = QStringLiteral("Help");
    QString LanguageName;
};

THelpLanguage& HelpLanguage()
{
    static THelpLanguage language;
    return language;
}

} // namespace

void SetHelpLanguage(const QString& title, const QString& languageName)
{
    HelpLanguage() = THelpLanguage{title, languageName};
}

QString HelpFile()
{
    const QString folder = DataFolder(QStringLiteral("Help"));
    // Only the language part of the locale name is kept: "ru_RU" gives "ru".
    const QString code = LanguageLocale(HelpLanguage().LanguageName).name().section(QLatin1Char('_'), 0, 0);
    const QString translated = folder + QStringLiteral("/index.%1.html").arg(code);
    // A language without its own page falls back to index.html.
    return QFileInfo::exists(translated) ? translated : folder + QStringLiteral("/index.html");
}

void ShowHelp(QWidget* parent, int topic)
{
    TfrmHelpForm form(parent);
    form.setWindowTitle(HelpLanguage().Title);
    QUrl url = QUrl::fromLocalFile(HelpFile());
    // Topic 12, for example, opens at the anchor "m12".
    url.setFragment(QStringLiteral("m%1").arg(topic));
    form.brwMain()->setSource(url);
    form.exec();
}

} // namespace ts::gui
