#include "app/HelpForm.h"

#include <QCoreApplication>
#include <QDir>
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
    setWindowTitle(QStringLiteral("Help"));
    brwMain_->setObjectName(QStringLiteral("brwMain"));
    brwMain_->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(brwMain_);
    setFixedSize(763, 449);
}

QString HelpFile()
{
    const QString exeDir = QCoreApplication::applicationDirPath();
    const QStringList candidates{
        QDir::cleanPath(exeDir + QStringLiteral("/Help/index.html")),
        QDir::cleanPath(exeDir + QStringLiteral("/../share/twinsifter/Help/index.html")),
    };
    for (const QString& candidate : candidates)
        if (QFileInfo(candidate).isFile())
            return candidate;
    return candidates.first();
}

void ShowHelp(QWidget* parent, int topic)
{
    TfrmHelpForm form(parent);
    QUrl url = QUrl::fromLocalFile(HelpFile());
    url.setFragment(QStringLiteral("m%1").arg(topic));
    form.brwMain()->setSource(url);
    form.exec();
}

} // namespace ts::gui
