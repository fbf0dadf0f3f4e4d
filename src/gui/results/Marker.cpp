/*
 * Builds the mark dialog: three tabs that mark or unmark rows of the results page by a keep
 * criterion, by folder or by extension. Each tab has its own OK, cancel and help buttons, and each
 * OK hands a marking function to page_.MarkRows and then accepts the dialog. FillLists fills the
 * folder tree and the extension list from the page's rows when the dialog opens. The criterion
 * tab's exclusions, held in filter_, are edited in a separate filter dialog that also gets that
 * tree and list.
 */
#include "results/Marker.h"

#include "results/MarkerFilter.h"
#include "results/MarkerLists.h"
#include "results/ResultsPage.h"
#include "widgets/DialogButtons.h"
#include "widgets/HelpForm.h"
#include "widgets/MessageBoxes.h"
#include "widgets/NamedWidget.h"

#include "engine/UsePropertyFile.h"
#include "results/LoadedDates.h"
#include "results/ProtectedFolders.h"
#include "shell/Language.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

#include <array>
#include <set>

namespace ts::gui {

namespace {

constexpr int kHelpTopic = 7;

// The hourglass while the dialog works.
auto WaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor when the caller's variable leaves scope, exceptions included,
    // so callers keep it in a named variable.
    return qScopeGuard([] { QApplication::restoreOverrideCursor(); });
}

void SetBold(QWidget& widget, bool bold)
{
    QFont font = widget.font();
    font.setBold(bold);
    widget.setFont(font);
}

// A tab: its group box filled by the caller, then the tab's closing buttons.
QWidget* Tab(const char* name, QGroupBox* box, QHBoxLayout* buttons)
{
    // The box takes all spare height, and the button row stays at the bottom.
    QWidget* tab = Named<QWidget>(name);
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(box, 1);
    layout->addLayout(buttons);
    return tab;
}

// The choice of marking or unmarking below a tree or list.
QHBoxLayout* MarkChoice(QRadioButton* check, QRadioButton* uncheck)
{
    // Marking is the default choice.
    check->setChecked(true);
    auto* row = new QHBoxLayout;
    row->addWidget(check);
    row->addWidget(uncheck);
    row->addStretch();
    return row;
}

} // namespace

TfrmMarker::TfrmMarker(TUseFileList& fileList, TResultsPage& page, const TLangList& texts, QWidget* parent)
    : QDialog(parent), fileList_(fileList), page_(page), texts_(texts)
{
    // The cursor stays an hourglass until the constructor returns, which covers the filling of the
    // lists.
    const auto wait = WaitCursor();
    setObjectName(QStringLiteral("frmMarker"));
    pgcMarker_ = Named<QTabWidget>("pgcMarker", this);
    tbsCriterions_ = CreateCriterionsTab();
    tbsFolders_ = CreateFoldersTab();
    tbsExtensions_ = CreateExtensionsTab();
    // The tabs are added as criteria, folders, extensions; okButtons below is indexed by the same
    // tab numbers.
    for (QWidget* tab : {tbsCriterions_, tbsFolders_, tbsExtensions_})
        pgcMarker_->addTab(tab, QString());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgcMarker_);

    // Enter presses the OK button of the tab shown.
    const std::array<QPushButton*, 3> okButtons{btnCriterionsOk_, btnFoldersOk_, btnExtensionsOk_};
    for (QPushButton* ok : okButtons)
        SetBold(*ok, true);
    // The tab index picks the default button from okButtons, so the tabs must stay in the order
    // they were added.
    connect(pgcMarker_, &QTabWidget::currentChanged, this,
            [okButtons](int tab) { okButtons[static_cast<std::size_t>(tab)]->setDefault(true); });
    for (QPushButton* cancel : {btnCriterionsCancel_, btnFoldersCancel_, btnExtensionsCancel_})
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // All three help buttons open the same topic, kHelpTopic.
    for (QPushButton* help : {btnHelp1_, btnHelp2_, btnHelp3_})
        connect(help, &QPushButton::clicked, this, [this] { ShowHelp(this, kHelpTopic); });
    connect(btnCriterionsOk_, &QPushButton::clicked, this, &TfrmMarker::btnCriterionsOkClick);
    connect(btnFoldersOk_, &QPushButton::clicked, this, &TfrmMarker::btnFoldersOkClick);
    connect(btnExtensionsOk_, &QPushButton::clicked, this, &TfrmMarker::btnExtensionsOkClick);
    connect(btnFilter_, &QPushButton::clicked, this, &TfrmMarker::btnFilterClick);

    // ApplyLanguage must come after the tabs are built, as it writes into the combo entries and
    // buttons made there; FillLists reads the page's rows once for the whole dialog.
    ApplyLanguage();
    FillLists();
    // setCurrentWidget emits nothing when the tab is already current, so the first tab's default
    // button is set explicitly.
    pgcMarker_->setCurrentWidget(tbsCriterions_);
    btnCriterionsOk_->setDefault(true);
    // The size is fixed but no smaller than 374 by 309, and it is taken after the texts are set so
    // the widest words fit.
    setFixedSize(sizeHint().expandedTo(QSize(374, 309)));
}

QWidget* TfrmMarker::CreateCriterionsTab()
{
    boxCriterions_ = Named<QGroupBox>("boxCriterions");
    rbtDateCreate_ = Named<QRadioButton>("rbtDateCreate", boxCriterions_);
    rbtDateCreate_->setChecked(true);
    cmbDateCreate_ = Named<QComboBox>("cmbDateCreate", boxCriterions_);
    rbtDateUpdate_ = Named<QRadioButton>("rbtDateUpdate", boxCriterions_);
    cmbDateUpdate_ = Named<QComboBox>("cmbDateUpdate", boxCriterions_);
    rbtSize_ = Named<QRadioButton>("rbtSize", boxCriterions_);
    cmbSize_ = Named<QComboBox>("cmbSize", boxCriterions_);
    // The entries get their words later: the dialog's fixed size must follow them.
    for (QComboBox* combo : {cmbDateCreate_, cmbDateUpdate_, cmbSize_}) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        combo->addItems({QString(), QString()});
    }
    // The modification-date choice starts on its second entry, which KeepRule reads as
    // NewestModified.
    cmbDateUpdate_->setCurrentIndex(1);
    cbxNotUseCheked_ = Named<QCheckBox>("cbxNotUseCheked", boxCriterions_);
    // Rows that are already marked are skipped by default (SkipMarked).
    cbxNotUseCheked_->setChecked(true);
    btnFilter_ = Named<QPushButton>("btnFilter", boxCriterions_);
    // The button is checkable only to show whether a filter is set, and ShowFilterState drives it;
    // without auto-default, Enter keeps going to the tab's OK button even when this button has
    // focus.
    btnFilter_->setCheckable(true);
    btnFilter_->setAutoDefault(false);

    auto* grid = new QGridLayout(boxCriterions_);
    int row = 0;
    // Rows 0 to 2 each hold a criterion radio with its combo beside it; column 1 stretches.
    for (const auto& [radio, combo] : {std::pair{rbtDateCreate_, cmbDateCreate_}, std::pair{rbtDateUpdate_, cmbDateUpdate_},
                                       std::pair{rbtSize_, cmbSize_}}) {
        grid->addWidget(radio, row, 0);
        grid->addWidget(combo, row, 1);
        ++row;
    }
    grid->addWidget(cbxNotUseCheked_, row++, 0, 1, 2);
    grid->addWidget(btnFilter_, row++, 0, Qt::AlignLeft);
    // Spare height goes below the filter button.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);

    return Tab("tbsCriterions", boxCriterions_,
               DialogButtonRow(this, {{&btnCriterionsOk_, "btnCriterionsOk"},
                                      {&btnCriterionsCancel_, "btnCriterionsCancel"},
                                      {&btnHelp1_, "btnHelp1"}}));
}

QWidget* TfrmMarker::CreateFoldersTab()
{
    boxFolders_ = Named<QGroupBox>("boxFolders");
    trvFolders_ = new TMarkerFolderTree("trvFolders", boxFolders_);
    rbtFoldersCheck_ = Named<QRadioButton>("rbtFoldersCheck", boxFolders_);
    rbtFoldersUnCheck_ = Named<QRadioButton>("rbtFoldersUnCheck", boxFolders_);
    auto* layout = new QVBoxLayout(boxFolders_);
    layout->addWidget(trvFolders_, 1);
    layout->addLayout(MarkChoice(rbtFoldersCheck_, rbtFoldersUnCheck_));
    return Tab("tbsFolders", boxFolders_,
               DialogButtonRow(this, {{&btnFoldersOk_, "btnFoldersOk"},
                                      {&btnFoldersCancel_, "btnFoldersCancel"},
                                      {&btnHelp2_, "btnHelp2"}}));
}

QWidget* TfrmMarker::CreateExtensionsTab()
{
    boxExtensions_ = Named<QGroupBox>("boxExtensions");
    lbxExtensions_ = new TMarkerExtensionList("lbxExtensions", boxExtensions_);
    rbtExtensionsCheck_ = Named<QRadioButton>("rbtExtensionsCheck", boxExtensions_);
    rbtExtensionsUnCheck_ = Named<QRadioButton>("rbtExtensionsUnCheck", boxExtensions_);
    auto* layout = new QVBoxLayout(boxExtensions_);
    layout->addWidget(lbxExtensions_, 1);
    layout->addLayout(MarkChoice(rbtExtensionsCheck_, rbtExtensionsUnCheck_));
    return Tab("tbsExtensions", boxExtensions_,
               DialogButtonRow(this, {{&btnExtensionsOk_, "btnExtensionsOk"},
                                      {&btnExtensionsCancel_, "btnExtensionsCancel"},
                                      {&btnHelp3_, "btnHelp3"}}));
}

void TfrmMarker::ApplyLanguage()
{
    auto text = [this](const char* id) { return texts_.GetText(QString::fromLatin1(id)); };
    setWindowTitle(text("2081"));
    pgcMarker_->setTabText(pgcMarker_->indexOf(tbsCriterions_), text("2083"));
    pgcMarker_->setTabText(pgcMarker_->indexOf(tbsFolders_), text("2084"));
    pgcMarker_->setTabText(pgcMarker_->indexOf(tbsExtensions_), text("241"));
    boxCriterions_->setTitle(text("2085"));
    rbtDateCreate_->setText(text("2086"));
    rbtDateUpdate_->setText(text("2087"));
    rbtSize_->setText(text("2088"));
    for (QComboBox* combo : {cmbDateCreate_, cmbDateUpdate_}) {
        // Both date lists share texts 2089 and 2090, in the order that KeepRule reads them.
        combo->setItemText(0, text("2089"));
        combo->setItemText(1, text("2090"));
    }
    // Each entry names the files that get marked, as the date entries do: the first
    // keeps the smallest file of a group and so marks the larger ones.
    cmbSize_->setItemText(0, text("2091"));
    cmbSize_->setItemText(1, text("2092"));
    cbxNotUseCheked_->setText(text("2094"));
    btnFilter_->setText(text("261"));
    boxFolders_->setTitle(text("2093"));
    boxExtensions_->setTitle(text("242"));
    for (QRadioButton* check : {rbtFoldersCheck_, rbtExtensionsCheck_})
        check->setText(text("2095"));
    for (QRadioButton* uncheck : {rbtFoldersUnCheck_, rbtExtensionsUnCheck_})
        uncheck->setText(text("2096"));
    for (QPushButton* ok : {btnCriterionsOk_, btnFoldersOk_, btnExtensionsOk_})
        ok->setText(text("2082"));
    for (QPushButton* cancel : {btnCriterionsCancel_, btnFoldersCancel_, btnExtensionsCancel_})
        cancel->setText(text("2010"));
    for (QPushButton* help : {btnHelp1_, btnHelp2_, btnHelp3_})
        help->setText(text("361"));
}

void TfrmMarker::FillLists()
{
    // The folder tree and the extension list are built from the same rows of the page's current
    // model.
    const TResultMarkerRows rows(page_.Model());
    trvFolders_->Fill(MarkerFolders(fileList_, rows));
    lbxExtensions_->Fill(MarkerExtensions(fileList_, rows));
}

// The first entry of each date names the files to mark, so it keeps the oldest; the
// size list starts with the smallest, which it keeps.
TKeepRule TfrmMarker::KeepRule() const
{
    if (rbtDateUpdate_->isChecked())
        return cmbDateUpdate_->currentIndex() == 0 ? TKeepRule::OldestModified : TKeepRule::NewestModified;
    if (rbtSize_->isChecked())
        return cmbSize_->currentIndex() == 0 ? TKeepRule::Smallest : TKeepRule::Largest;
    // Creation date is the fallback when neither other radio is ticked.
    return cmbDateCreate_->currentIndex() == 0 ? TKeepRule::OldestCreated : TKeepRule::NewestCreated;
}

void TfrmMarker::btnCriterionsOkClick()
{
    // The hourglass stays until the function ends, which covers reading dates and marking.
    const auto wait = WaitCursor();
    TCriterionSettings settings;
    settings.Keep = KeepRule();
    settings.SkipMarked = cbxNotUseCheked_->isChecked();
    // The criterion uses the exclusions chosen in the filter dialog.
    settings.Filter = filter_;
    // An excluded folder also covers the same folder reached by another path.
    ProtectFolders(fileList_, std::vector<std::string>(filter_.Folders().begin(), filter_.Folders().end()),
                   settings.Filter);
    // Marks apply to the groups of the method the page shows.
    const int method = page_.Model().Method();
    // dates.Read and dates.Unreadable are reported after the dialog closes; the unreadable ones
    // are also handed to TRowsWithout around the page's rows.
    const TDatesRead dates = ReadMissingDates(fileList_, settings.Keep);
    page_.MarkRows([&](TMarkerRows& rows) {
        TRowsWithout usable(rows, dates.Unreadable);
        MarkByCriterion(fileList_, method, usable, settings);
    });
    // Accepting before the message lets the info box take the main window as parent rather than
    // this closing dialog.
    accept();
    // E.g. 3 dates read and 1 unreadable give text 2441 with counts 3 and 1; with neither, no
    // message appears.
    if (dates.Read > 0 || !dates.Unreadable.empty())
        ShowInfo(texts_.GetCounted(QStringLiteral("2441"),
                                   {dates.Read, static_cast<std::int64_t>(dates.Unreadable.size())}),
                 parentWidget());
}

void TfrmMarker::btnFoldersOkClick()
{
    const auto wait = WaitCursor();
    const std::vector<std::string> checked = trvFolders_->CheckedPaths();
    // MarkByFolders receives the checked paths as a set; mark is true for marking and false for
    // unmarking.
    const std::set<std::string> folders(checked.begin(), checked.end());
    const bool mark = rbtFoldersCheck_->isChecked();
    page_.MarkRows([&](TMarkerRows& rows) { MarkByFolders(fileList_, rows, folders, mark); });
    accept();
}

void TfrmMarker::btnExtensionsOkClick()
{
    const auto wait = WaitCursor();
    const std::vector<std::string> checked = lbxExtensions_->CheckedExtensions();
    const std::set<std::string> extensions(checked.begin(), checked.end());
    const bool mark = rbtExtensionsCheck_->isChecked();
    page_.MarkRows([&](TMarkerRows& rows) { MarkByExtensions(fileList_, rows, extensions, mark); });
    accept();
}

void TfrmMarker::btnFilterClick()
{
    // filter_ is passed to the filter dialog, and the button state is refreshed from it whether
    // the dialog was accepted or not.
    TfrmMarkerFilter dialog(filter_, *trvFolders_, *lbxExtensions_, texts_, this);
    dialog.exec();
    ShowFilterState();
}

// Pressed and bold while the criterion respects exclusions.
void TfrmMarker::ShowFilterState()
{
    // An empty filter leaves the button up and at normal weight.
    btnFilter_->setChecked(!filter_.IsEmpty());
    SetBold(*btnFilter_, !filter_.IsEmpty());
}

} // namespace ts::gui
