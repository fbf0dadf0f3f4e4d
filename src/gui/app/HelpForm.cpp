/*
 * Builds a fixed-size modal help dialog around one text browser that opens external links itself.
 * ShowHelp makes a new dialog on the stack for each call, so nothing from an earlier view is kept.
 */
#include "app/HelpForm.h"

#include "shell/Language.h"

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

QString HelpFile() { return DataFolder(QStringLiteral("Help")) + QStringLiteral("/index.html"); }

void ShowHelp(QWidget* parent, int topic)
{
    TfrmHelpForm form(parent);
    QUrl url = QUrl::fromLocalFile(HelpFile());
    // Topic 16 gives the fragment "m16", so the page opens scrolled to that anchor.
    url.setFragment(QStringLiteral("m%1").arg(topic));
    form.brwMain()->setSource(url);
    form.exec();
}

} // namespace ts::gui
