/*
 * Builds the mail result page: a toolbar and a pop-up menu whose paired actions share one handler,
 * a flat tree view on TMailResultModel, and a status line with the marked and total row counts.
 * Actions and column titles start without text, so ApplyLanguage must run to fill them. Marking
 * handlers pass a lambda to the model's ChangeMarks, and the model's marksChanged signal refreshes
 * the status line. Showing a mail reads its body through the store given by SetMailStore, and a
 * palette change recomputes the group colours.
 */
#include "mail/MailResultPage.h"

#include "mail/MailMarkerFilter.h"
#include "mail/ShowMail.h"
#include "shell/Language.h"
#include "widgets/ErrorTexts.h"
#include "widgets/Icons.h"
#include "widgets/MessageBoxes.h"
#include "widgets/NamedWidget.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace ts::gui {

// The model is a child of the page; the toolbar, tree and status bar become children when the
// layout at the end of the constructor takes them.
TMailResultPage::TMailResultPage(const TLangList& texts, QWidget* parent)
    : QGroupBox(parent), texts_(texts), model_(new TMailResultModel(this)),
      tbrMailResult_(Named<QToolBar>("tbrMailResult")), mnuMailResult_(Named<QMenu>("mnuMailResult", this)),
      trvMailResult_(Named<QTreeView>("trvMailResult")), barMailResult_(Named<QStatusBar>("barMailResult")),
      statusPanel_(Named<QLabel>("lblMailResultStatus"))
{
    setObjectName(QStringLiteral("gbxMailResultClient"));
    tbrMailResult_->setIconSize(QSize(32, 32));
    // The call order fixes the order of toolbar buttons, menu items and commands_.
    AddCommand("MailSelect", "2056", 1, &TMailResultPage::btnMailSelectClick);
    AddCommand("MailSelectCopies", "2057", 2, &TMailResultPage::btnMailSelectCopiesClick);
    AddCommand("MailSelectAutomatically", "2058", 3, &TMailResultPage::btnMailSelectAutomaticallyClick);
    // These two separators split the single-row marks from the all-row marks in both the toolbar
    // and the menu.
    tbrMailResult_->addSeparator();
    mnuMailResult_->addSeparator();
    AddCommand("MailSelectAll", "2059", 4, &TMailResultPage::btnMailSelectAllClick);
    AddCommand("MailSelectNone", "2060", 5, &TMailResultPage::btnMailSelectNoneClick);
    AddCommand("MailSelectInvert", "2061", 6, &TMailResultPage::btnMailSelectInvertClick);
    mnuMailResult_->addSeparator();
    AddCommand("MailShow", "3724", -1, &TMailResultPage::mniMailShowClick); // in the menu only

    // The header's sections come from the model, so the model is set before they are sized below.
    trvMailResult_->setModel(model_);
    trvMailResult_->setRootIsDecorated(false);
    trvMailResult_->setIndentation(0);
    trvMailResult_->setUniformRowHeights(true);
    trvMailResult_->setAllColumnsShowFocus(true);
    trvMailResult_->setSelectionMode(QAbstractItemView::SingleSelection);
    trvMailResult_->setSelectionBehavior(QAbstractItemView::SelectRows);
    trvMailResult_->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView* header = trvMailResult_->header();
    header->setSectionsMovable(true);
    header->setSectionsClickable(false);
    header->setStretchLastSection(false);
    // The subject takes the width that is left; the time fits its text.
    const int widths[TMailResultModel::kColumnCount] = {180, 0, 180, 180, 0};
    // A zero width skips a column; the subject and time columns are sized by the resize modes set
    // next instead, while folder, from and to start at 180 pixels.
    for (int column = 0; column < TMailResultModel::kColumnCount; ++column)
        if (widths[column] > 0)
            header->resizeSection(column, widths[column]);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(TMailResultModel::kColumnCount - 1, QHeaderView::ResizeToContents);
    applyGroupColours();
    // The request position is in viewport coordinates and must be mapped to global ones for popup.
    connect(trvMailResult_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { mnuMailResult_->popup(trvMailResult_->viewport()->mapToGlobal(at)); });
    // The handler ignores the index and shows the selected row, which the press of the
    // double-click has already selected.
    connect(trvMailResult_, &QTreeView::doubleClicked, this, &TMailResultPage::mniMailShowClick);
    connect(model_, &TMailResultModel::marksChanged, this, &TMailResultPage::UpdateMailStatus);

    barMailResult_->setSizeGripEnabled(false);
    statusPanel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    statusPanel_->setMinimumWidth(200);
    barMailResult_->addPermanentWidget(statusPanel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbrMailResult_);
    layout->addWidget(trvMailResult_, 1);
    layout->addWidget(barMailResult_);
}

// Makes the menu item always and the toolbar button only when icon is not negative, both with
// empty text; the text id is kept in commands_ for ApplyLanguage, so it must outlive the page, as
// the literals passed in do.
void TMailResultPage::AddCommand(const char* name, const char* textId, int icon, void (TMailResultPage::*handler)())
{
    QAction* button = nullptr;
    if (icon >= 0) {
        button = tbrMailResult_->addAction(ToolbarIcon(icon), QString());
        button->setObjectName(QStringLiteral("btn") + QLatin1String(name));
        connect(button, &QAction::triggered, this, handler);
    }
    QAction* menuItem = mnuMailResult_->addAction(QString());
    menuItem->setObjectName(QStringLiteral("mni") + QLatin1String(name));
    connect(menuItem, &QAction::triggered, this, handler);
    commands_.push_back({button, menuItem, textId});
}

void TMailResultPage::ApplyLanguage()
{
    // Toolbar buttons show icons, so their text doubles as tool tip; the titles are asked in
    // column order, and the status line is redone because its text comes from the language list
    // too.
    for (const TCommand& command : commands_) {
        const QString text = texts_.GetText(QLatin1String(command.TextId));
        if (command.Button != nullptr) {
            command.Button->setText(text);
            command.Button->setToolTip(text);
        }
        command.MenuItem->setText(text);
    }
    QStringList titles;
    for (const char* id : {"3710", "3711", "3712", "3713", "3714"})
        titles << texts_.GetText(QLatin1String(id));
    model_->SetColumnTitles(titles);
    UpdateMailStatus();
}

void TMailResultPage::UpdateMailStatus()
{
    // The format text gets the marked count first and the row count second, e.g. 3 of 40 rows
    // marked passes "3" then "40".
    statusPanel_->setText(FormatText(texts_.GetText(QStringLiteral("379")),
                                     {QString::number(model_->MarkedCount()), QString::number(model_->rowCount())}));
}

int TMailResultPage::CurrentRow() const
{
    const QModelIndexList rows = trvMailResult_->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TMailResultPage::btnMailSelectClick()
{
    const int row = CurrentRow();
    // With nothing selected the click only beeps and marks nothing.
    if (row < 0)
        return Beep();
    model_->ChangeMarks([row](TMailRows& rows) { ToggleMailMark(rows, static_cast<std::size_t>(row)); });
}

void TMailResultPage::btnMailSelectCopiesClick()
{
    const int row = CurrentRow();
    if (row < 0)
        return Beep();
    model_->ChangeMarks([row](TMailRows& rows) { MarkMailCopies(rows, static_cast<std::size_t>(row)); });
}

void TMailResultPage::btnMailSelectAutomaticallyClick()
{
    TfrmMailMarker marker(*model_, texts_, window());
    marker.exec();
}

void TMailResultPage::MarkAll(TMailMarkAll how)
{
    model_->ChangeMarks([how](TMailRows& rows) { MarkAllMails(rows, how); });
}

void TMailResultPage::btnMailSelectAllClick() { MarkAll(TMailMarkAll::All); }
void TMailResultPage::btnMailSelectNoneClick() { MarkAll(TMailMarkAll::None); }
void TMailResultPage::btnMailSelectInvertClick() { MarkAll(TMailMarkAll::Invert); }

void TMailResultPage::mniMailShowClick()
{
    const int row = CurrentRow();
    if (row < 0)
        return Beep();
    const TMailRowResult& mail = model_->Row(row);
    std::string body;
    try {
        // Without a store the body stays empty and only the subject is shown.
        if (store_)
            body = store_->ReadItem(mail.FolderId, mail.EntryID).Body;
    } catch (const EMailError& error) {
        return ShowError(ErrorText(texts_, error));
    }
    TfrmShowMail show(QString::fromUtf8(mail.Subject), QString::fromUtf8(body), window());
    show.exec();
}

void TMailResultPage::changeEvent(QEvent* event)
{
    QGroupBox::changeEvent(event);
    // A palette change, such as a switch to a dark theme, moves the base colour the group colours
    // are chosen for.
    if (event->type() == QEvent::PaletteChange)
        applyGroupColours();
}

void TMailResultPage::applyGroupColours()
{
    model_->SetGroupColours(GroupColoursOn(palette().color(QPalette::Base).rgb()));
}

} // namespace ts::gui
