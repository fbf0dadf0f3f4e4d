/*
 * Builds the wizard's pages and the parts they share. AddWizardPage gives a new page a vertical
 * layout: a top panel named "pnlTop" with the picture and a large bold title, then an optional
 * group box taking the spare height. PlaceClient and LowerTopPanel rely on that layout and that
 * name. The small builders return named controls set up for working and log pages, and
 * ApplyControlTexts finds controls by objectName to set their captions or tooltips from text IDs.
 */
#include "app/WizardPages.h"

#include "results/ReportLog.h"
#include "shell/Language.h"
#include "widgets/Icons.h"
#include "widgets/LinkLabel.h"
#include "widgets/NamedWidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ts::gui {

namespace {

void SetCaption(QObject* control, const QString& text)
{
    // The first cast that matches sets the text, so the link label is tried before the plain
    // label; a control of none of these kinds is left unchanged.
    if (auto* box = qobject_cast<QGroupBox*>(control))
        box->setTitle(text);
    else if (auto* link = qobject_cast<TLinkLabel*>(control))
        link->SetLinkText(text);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    else if (auto* action = qobject_cast<QAction*>(control))
        action->setText(text);
}

void SetHint(QObject* control, const QString& text)
{
    // Any widget takes a tooltip; an action is not a widget, so it is handled separately.
    if (auto* widget = qobject_cast<QWidget*>(control))
        widget->setToolTip(text);
    else if (auto* action = qobject_cast<QAction*>(control))
        action->setToolTip(text);
}

} // namespace

TWizardPage AddWizardPage(QStackedWidget& stack, const char* name, const char* top, const char* client, int picture,
                          bool pictureRight)
{
    TWizardPage page;
    page.Page = Named<QWidget>(name);
    auto* layout = new QVBoxLayout(page.Page);

    QWidget* panel = Named<QWidget>("pnlTop");
    // The panel stays at least 72 pixels high until LowerTopPanel clears this minimum.
    panel->setMinimumHeight(72);
    auto* panelLayout = new QHBoxLayout(panel);
    auto* image = new QLabel;
    image->setPixmap(PageTopPicture(picture));
    page.Top = Named<QLabel>(top);
    page.Top->setWordWrap(true);
    page.Top->setAlignment(Qt::AlignCenter);
    QFont font = page.Top->font();
    // The title is 1.3 times the page font's point size: 9 pt becomes 11.7 pt.
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setBold(true);
    page.Top->setFont(font);
    if (pictureRight) {
        panelLayout->addWidget(page.Top, 1);
        panelLayout->addWidget(image);
    } else {
        panelLayout->addWidget(image);
        panelLayout->addWidget(page.Top, 1);
    }
    layout->addWidget(panel);

    if (client != nullptr) {
        page.Client = Named<QGroupBox>(client);
        // Stretch 1 gives the group box all spare height, while the top panel keeps its own.
        layout->addWidget(page.Client, 1);
    }
    stack.addWidget(page.Page);
    return page;
}

void PlaceClient(const TWizardPage& page, QWidget* client)
{
    // The cast holds only for pages made by AddWizardPage, whose layout is a QVBoxLayout; the
    // client takes the spare height as a group box would.
    auto* layout = static_cast<QVBoxLayout*>(page.Page->layout());
    layout->addWidget(client, 1);
}

void LowerTopPanel(const TWizardPage& page)
{
    // Finds the panel by the name AddWizardPage gave it, so the page must come from there.
    page.Page->findChild<QWidget*>(QStringLiteral("pnlTop"))->setMinimumHeight(0);
}

QProgressBar* Bar(const char* name)
{
    QProgressBar* bar = Named<QProgressBar>(name);
    bar->setTextVisible(false);
    return bar;
}

QProgressBar* AnimatedBar(const char* name)
{
    QProgressBar* bar = Bar(name);
    // This wide range makes TThreadProgressing's step, a 35th of the range, 28 rather than zero.
    bar->setRange(0, 1000);
    return bar;
}

QLabel* CentredLabel(const char* name)
{
    QLabel* label = Named<QLabel>(name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel* PercentLabel(const char* name)
{
    QLabel* label = CentredLabel(name);
    label->setText(QStringLiteral("0%"));
    return label;
}

void ProgressLayout(QGroupBox* client, std::initializer_list<QWidget*> widgets)
{
    auto* layout = new QVBoxLayout(client);
    // Stretch 1 above and 2 below put the widgets about a third of the way down.
    layout->addStretch(1);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    layout->addStretch(2);
}

TReportLog* ReportLayout(QGroupBox* client, TLangList& langList, const char* report, const char* saveButton)
{
    auto* layout = new QVBoxLayout(client);
    auto* log = new TReportLog(langList, report);
    layout->addWidget(log, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(Named<QPushButton>(saveButton));
    layout->addLayout(row);
    return log;
}

QLineEdit* EditRow(QVBoxLayout* layout, const char* label, const char* edit, const char* button)
{
    QLabel* caption = Named<QLabel>(label);
    layout->addWidget(caption);
    auto* row = new QHBoxLayout;
    QLineEdit* line = Named<QLineEdit>(edit);
    // As buddy, the label's shortcut moves focus to the edit.
    caption->setBuddy(line);
    row->addWidget(line, 1);
    row->addWidget(Named<QPushButton>(button));
    layout->addLayout(row);
    return line;
}

void ApplyControlTexts(QWidget& root, std::initializer_list<TControlText> texts, const TLangList& langList)
{
    for (const TControlText& entry : texts) {
        const QString name = QString::fromLatin1(entry.Control);
        // findChild searches only below root, so root's own name is checked first. An entry whose
        // control is not found is skipped.
        QObject* control = root.objectName() == name ? &root : root.findChild<QObject*>(name);
        if (control == nullptr)
            continue;
        const QString text = langList.GetText(QString::fromLatin1(entry.Id));
        if (entry.Kind == TControlText::TKind::Hint)
            SetHint(control, text);
        else
            SetCaption(control, text);
    }
}

void ApplyControlTexts(std::initializer_list<QWidget*> pages, std::initializer_list<TControlText> texts,
                       const TLangList& langList)
{
    // Each page gets the whole table; entries for controls on other pages find nothing there and
    // are skipped.
    for (QWidget* page : pages)
        ApplyControlTexts(*page, texts, langList);
}

} // namespace ts::gui
