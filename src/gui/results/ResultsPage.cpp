/*
 * Builds and runs the results page: a file list shown through a group-line proxy over
 * TResultModel, an optional folder grid below it, a preview pane beside them, toolbar and
 * context-menu commands, and a status line of marked and grouped totals. ShowMethod fills the
 * models; header clicks sort; every marking change ends in UpdateResultStatus, which also
 * recomputes the folder checks. Thumbnails come from a background loader: a generation counter
 * drops pictures from an outdated loader, and rows being painted are pushed to a queue the loader
 * is handed. Splitter positions and the two view toggles persist in the settings store.
 */
#include "results/ResultsPage.h"

#include "results/OpenWithShell.h"
#include "results/ResultDelegate.h"
#include "results/ResultPreview.h"
#include "results/ResultTree.h"
#include "widgets/MessageBoxes.h"
#include "widgets/NamedWidget.h"

#include "engine/MediaReaders.h"
#include "engine/UsePropertyFile.h"
#include "shell/Language.h"
#include "shell/Settings.h"
#include "widgets/SizeText.h"

#include <QAction>
#include <QClipboard>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace ts::gui {

namespace {

// Paths are held as UTF-8 bytes; the explicit length keeps the whole string.
QString PathText(const std::string& path) { return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())); }

// Splitter positions live in the settings store as text.
bool RestoreSplitter(QSplitter* splitter, const QString& setting)
{
    const QString state = ReadStringValue(setting, QString());
    // False when nothing is stored or the stored state is refused; the result seeds the flag that
    // keeps ShareOnce from overriding a position the user set.
    return !state.isEmpty() && splitter->restoreState(QByteArray::fromBase64(state.toLatin1()));
}

// Until the user moves the splitter, the files get three quarters of the room; the
// pane's own size wish would take much more of a small window.
void ShareOnce(QSplitter* splitter, bool& shared)
{
    // A hidden page keeps the size it was created with: only a page on screen has its real room.
    const int whole = splitter->orientation() == Qt::Vertical ? splitter->height() : splitter->width();
    // Waits for a later call when the second pane (folder grid or preview) is hidden, since there
    // would be nothing to share.
    if (shared || !splitter->isVisible() || whole <= 0 || !splitter->widget(1)->isVisibleTo(splitter))
        return;
    // For a height of 800 the sizes are 600 and 200; integer division gives any remainder to the
    // first pane.
    splitter->setSizes({whole - whole / 4, whole / 4});
    shared = true;
}

void RememberSplitter(QSplitter* splitter, const QString& setting)
{
    // Every drag saves the new state at once; the splitter as context object ends the connection
    // with it.
    QObject::connect(splitter, &QSplitter::splitterMoved, splitter, [splitter, setting] {
        WriteStringValue(setting, QString::fromLatin1(splitter->saveState().toBase64()));
    });
}

// Keys in the settings store for the two splitters and the two view toggles.
const QString kFolderSplitterSetting = QStringLiteral("ResultsFolderSplitter");
const QString kPreviewSplitterSetting = QStringLiteral("ResultsPreviewSplitter");
const QString kGroupLinesSetting = QStringLiteral("ResultsGroupLines");
const QString kPreviewSetting = QStringLiteral("ResultsPreview");

} // namespace

TResultsPage::TResultsPage(TUseFileList& fileList, const TLangList& texts, QWidget* parent)
    : QWidget(parent), fileList_(fileList), texts_(texts)
{
    // The group-line proxy wraps model_, so model_ must exist first.
    model_ = new TResultModel(fileList_, texts_, this);
    lines_ = new TGroupLineModel(*model_, texts_, this);
    lines_->SetLinesShown(ReadBoolValue(kGroupLinesSetting, true));
    folderModel_ = new TFolderResultModel(fileList_.Folders, this);

    boxResultsClient_ = new QGroupBox(this); // the method's title comes with the method
    boxResultsClient_->setObjectName(QStringLiteral("boxResultsClient"));
    tbrResults_ = Named<QToolBar>("tbrResults", boxResultsClient_);
    mnuResults_ = Named<QMenu>("mnuResults", this);

    // splPreview_ holds the vertical splFolder_ (file list above folder grid) on the left and the
    // preview on the right.
    splPreview_ = new QSplitter(Qt::Horizontal, boxResultsClient_);
    splPreview_->setObjectName(QStringLiteral("splPreview"));
    splFolder_ = new QSplitter(Qt::Vertical, splPreview_);
    splFolder_->setObjectName(QStringLiteral("splFolder"));
    trvResult_ = new TResultTree(splFolder_);
    trvResult_->setObjectName(QStringLiteral("trvResult"));
    trvResult_->setRootIsDecorated(false);
    trvResult_->setIndentation(0);
    trvResult_->setAllColumnsShowFocus(true);
    trvResult_->setSelectionMode(QAbstractItemView::SingleSelection);
    trvResult_->setSelectionBehavior(QAbstractItemView::SelectRows);
    trvResult_->setContextMenuPolicy(Qt::CustomContextMenu);
    trvResult_->setTextElideMode(Qt::ElideMiddle); // the end of a long path, the file's own folder, stays visible
    // Each painted index is mapped back to a source row to queue its thumbnail, so rows on screen
    // are loaded first; indexes that map to no source row are skipped.
    trvResult_->setItemDelegate(new TResultDelegate(
        [this](const QModelIndex& index) {
            if (const QModelIndex row = lines_->mapToSource(index); row.isValid())
                trvResultBeforeItemPaint(row.row());
        },
        trvResult_));
    trvResult_->setModel(lines_);
    QHeaderView* header = trvResult_->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Column -1 shows no arrow until the first sort.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setStretchLastSection(false);
    // Starting widths only: fitColumns later recomputes every column except the stretched path
    // column.
    const int widths[TResultModel::kColumnCount] = {150, 200, 80, 60, 80};
    for (int column = 0; column < TResultModel::kColumnCount; ++column)
        header->resizeSection(column, widths[column]);
    // The path takes whatever width the other columns leave.
    header->setSectionResizeMode(1, QHeaderView::Stretch);

    gbxFolderResult_ = Named<QGroupBox>("gbxFolderResult", splFolder_);
    grdFolderResult_ = Named<QTreeView>("grdFolderResult", gbxFolderResult_);
    grdFolderResult_->setRootIsDecorated(false);
    grdFolderResult_->setIndentation(0);
    grdFolderResult_->setUniformRowHeights(true);
    grdFolderResult_->setSelectionMode(QAbstractItemView::SingleSelection);
    grdFolderResult_->setModel(folderModel_);
    grdFolderResult_->setItemDelegate(new TCheckFrameDelegate(grdFolderResult_));
    grdFolderResult_->setTextElideMode(Qt::ElideMiddle);
    grdFolderResult_->header()->setStretchLastSection(true);
    auto* folderLayout = new QVBoxLayout(gbxFolderResult_);
    folderLayout->addWidget(grdFolderResult_);
    // Stays hidden until ShowMethod finds folder rows to show.
    gbxFolderResult_->hide();
    // A taller window gives its height to the file list; the folder grid keeps its share.
    splFolder_->setStretchFactor(0, 1);
    splFolder_->setStretchFactor(1, 0);
    // The file list cannot be dragged shut.
    splFolder_->setCollapsible(0, false);
    // True when a saved position was restored, which stops ShareOnce from replacing it.
    folderSplitSet_ = RestoreSplitter(splFolder_, kFolderSplitterSetting);
    RememberSplitter(splFolder_, kFolderSplitterSetting);

    preview_ = new TResultPreview(splPreview_);
    preview_->setVisible(ReadBoolValue(kPreviewSetting, true));
    splPreview_->setStretchFactor(0, 1);
    splPreview_->setStretchFactor(1, 0);
    splPreview_->setCollapsible(0, false);
    previewSplitSet_ = RestoreSplitter(splPreview_, kPreviewSplitterSetting);
    RememberSplitter(splPreview_, kPreviewSplitterSetting);

    auto* clientLayout = new QVBoxLayout(boxResultsClient_);
    clientLayout->addWidget(tbrResults_);
    clientLayout->addWidget(splPreview_, 1);

    barResult_ = Named<QStatusBar>("barResult", this);
    barResult_->setSizeGripEnabled(false);
    statusPanel_ = Named<QLabel>("lblResultStatus", barResult_);
    statusPanel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    statusPanel_->setMinimumWidth(200);
    barResult_->addPermanentWidget(statusPanel_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(boxResultsClient_, 1);
    layout->addWidget(barResult_);

    // Needs the toolbar, menu, preview and lines_ built above: the command setup reads their
    // state.
    buildCommands();

    connect(header, &QHeaderView::sectionClicked, this, &TResultsPage::trvResultHeaderClick);
    connect(model_, &TResultModel::rowChecked, this, &TResultsPage::trvResultChecking);
    connect(folderModel_, &TFolderResultModel::folderChecking, this, &TResultsPage::grdFolderResultChecking);
    // The request gives the point in viewport coordinates, so it is mapped from the viewport, not
    // the tree.
    connect(trvResult_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { mnuResults_->popup(trvResult_->viewport()->mapToGlobal(at)); });
    // A click makes the row current before it selects it: the preview follows the selection.
    connect(trvResult_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TResultsPage::updatePreview);

    // One queued row per 60 pixels of screen height, e.g. 18 on a 1080-pixel screen; with no
    // primary screen the queue keeps its default limit.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        SetThumbnailQueueLimit(screen->geometry().height() / 60);
    applyGroupColours();
    // Also sets the column titles, fits the columns and fills the status line.
    ApplyLanguage();
}

TResultsPage::~TResultsPage()
{
    // Loaders asked to stop may still finish their current picture; none may outlive the page.
    for (TResultShowLoadImages* loader : findChildren<TResultShowLoadImages*>()) {
        loader->RequestStop();
        loader->wait();
    }
}

void TResultsPage::addCommand(const char* name, const char* textId, void (TResultsPage::*handler)(), bool separatorAfter)
{
    // Each command gets two actions, a toolbar button and a menu item, wired to the same handler;
    // the text id is kept so ApplyLanguage can set both texts.
    auto* button = new QAction(this);
    button->setObjectName(QStringLiteral("btn") + QLatin1String(name));
    auto* menuItem = new QAction(this);
    menuItem->setObjectName(QStringLiteral("mni") + QLatin1String(name));
    tbrResults_->addAction(button);
    mnuResults_->addAction(menuItem);
    if (separatorAfter) {
        tbrResults_->addSeparator();
        mnuResults_->addSeparator();
    }
    connect(button, &QAction::triggered, this, handler);
    connect(menuItem, &QAction::triggered, this, handler);
    commands_.push_back({button, menuItem, textId});
}

void TResultsPage::buildCommands()
{
    // The order here is the toolbar and menu order; SaveResult must stay last, because
    // ApplyLanguage gives the last command's menu item its trailing dots.
    addCommand("Run", "2054", &TResultsPage::btnRunClick, true);
    addCommand("Select", "2056", &TResultsPage::btnSelectClick, false);
    addCommand("SelectCopies", "2057", &TResultsPage::btnSelectCopiesClick, false);
    addCommand("SelectAutomatically", "2058", &TResultsPage::selectAutomaticallyRequested, true);
    addCommand("SelectAll", "2059", &TResultsPage::btnSelectAllClick, false);
    addCommand("SelectNone", "2060", &TResultsPage::btnSelectNoneClick, false);
    addCommand("SelectInvert", "2061", &TResultsPage::btnSelectInvertClick, true);
    addCommand("SaveResult", "2062", &TResultsPage::saveResultRequested, false);

    mnuResults_->addSeparator();
    connect(addMenuItem("OpenFolder", "20212"), &QAction::triggered, this, &TResultsPage::mniOpenFolderClick);
    connect(addMenuItem("CopyPath", "20213"), &QAction::triggered, this, &TResultsPage::mniCopyPathClick);
    mnuResults_->addSeparator();
    mniGroupLines_ = addMenuItem("GroupLines", "20214");
    mniGroupLines_->setCheckable(true);
    // The check is set before the toggled signal is connected, so the initial state does not write
    // the setting back.
    mniGroupLines_->setChecked(lines_->LinesShown());
    connect(mniGroupLines_, &QAction::toggled, this, &TResultsPage::mniGroupLinesClick);
    mniPreview_ = addMenuItem("Preview", "20215");
    mniPreview_->setCheckable(true);
    mniPreview_->setChecked(!preview_->isHidden());
    connect(mniPreview_, &QAction::toggled, this, &TResultsPage::mniPreviewClick);
}

// Menu-only items; their text ids go to menuItems_ for ApplyLanguage.
QAction* TResultsPage::addMenuItem(const char* name, const char* textId)
{
    auto* item = new QAction(this);
    item->setObjectName(QStringLiteral("mni") + QLatin1String(name));
    mnuResults_->addAction(item);
    menuItems_.emplace_back(item, textId);
    return item;
}

void TResultsPage::ApplyLanguage()
{
    for (const TCommand& command : commands_) {
        const QString text = texts_.GetText(QLatin1String(command.textId));
        command.button->setText(text);
        command.button->setToolTip(text);
        command.menuItem->setText(text);
    }
    // The menu item opens a dialog.
    commands_.back().menuItem->setText(commands_.back().menuItem->text() + QStringLiteral("..."));
    QStringList titles;
    for (const char* id : {"2063", "2064", "2065", "2066"})
        titles << texts_.GetText(QLatin1String(id));
    // The last column gets no title.
    titles << QString();
    model_->SetColumnTitles(titles);
    for (const auto& [item, textId] : menuItems_)
        item->setText(texts_.GetText(QLatin1String(textId)));
    folderModel_->SetTitle(texts_.GetText(QStringLiteral("20210")));
    gbxFolderResult_->setTitle(texts_.GetText(QStringLiteral("302")));
    preview_->SetNote(texts_.GetText(QStringLiteral("20216")));
    // Column widths depend on the title widths, so they are refitted after the titles change.
    fitColumns();
    UpdateResultStatus();
}

void TResultsPage::SetMethodCaption(const QString& caption)
{
    boxResultsClient_->setTitle(caption);
}

void TResultsPage::SetThumbnailQueueLimit(int limit)
{
    thumbnailQueue_.SetLimit(limit);
}

void TResultsPage::ShowMethod(int method, const std::vector<std::int32_t>& rows)
{
    // Hidden first so the grid is shown again only when the new method has folder rows.
    gbxFolderResult_->hide();
    folderModel_->Fill(method);
    gbxFolderResult_->setVisible(folderModel_->rowCount() > 0);
    // After the grid's visibility is known, because ShareOnce waits while the second pane is
    // hidden.
    ShareOnce(splFolder_, folderSplitSet_);
    ShareOnce(splPreview_, previewSplitSet_);

    // The old loader's rows belong to the previous list; stopping it before the fill makes its
    // late pictures stale.
    StopThumbnails();
    // The file kinds are read once from the media readers and reused for every later method.
    if (!kinds_)
        kinds_ = TFileKinds::FromMediaReaders();
    model_->Fill(method, rows, *kinds_);
    // Equal heights let the view skip asking every row.
    trvResult_->setUniformRowHeights(!model_->AnyTallRow());
    // Another method's list is a new list: it starts at its top.
    trvResult_->scrollToTop();
    fitColumns();
    updatePreview();
    startThumbnails();
    UpdateResultStatus();
}

void TResultsPage::fitColumns()
{
    QHeaderView* header = trvResult_->header();
    const QFontMetrics metrics = trvResult_->fontMetrics();
    // Room for two average characters plus the header's sort-arrow mark.
    const int margin = 2 * metrics.averageCharWidth() + style()->pixelMetric(QStyle::PM_HeaderMarkSize);
    const auto titleWidth = [&](int column) {
        return metrics.horizontalAdvance(model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()) + margin;
    };
    header->resizeSection(2, std::max(titleWidth(2), model_->WidestSize(metrics) + margin));
    // The count column is as wide as five digits.
    header->resizeSection(3, std::max(titleWidth(3), metrics.horizontalAdvance(QStringLiteral("99999")) + margin));
    header->resizeSection(4, std::max(80 + margin, model_->WidestMusicLine(metrics) + margin));
    // The names as wide as the longest one needs, but never more than two fifths:
    // the path needs the room more.
    const int checkBox = style()->pixelMetric(QStyle::PM_IndicatorWidth) + 2 * margin;
    const int names = std::max(titleWidth(0), model_->WidestName(metrics) + checkBox);
    // Capped at two fifths of the viewport but never below 150: in a 1000-pixel viewport a
    // 520-pixel name gets 400 and a 100-pixel one gets 150; below 375 pixels the width stays 150.
    header->resizeSection(0, std::clamp(names, 150, std::max(150, trvResult_->viewport()->width() * 2 / 5)));
}

void TResultsPage::ClearResult()
{
    // The loader is stopped before the rows it points at go away.
    StopThumbnails();
    thumbnailQueue_.Clear();
    model_->Clear();
    folderModel_->Clear();
    gbxFolderResult_->hide();
    updatePreview();
}

bool TResultsPage::IsEmpty() const
{
    return model_->rowCount() == 0;
}

TResultTable TResultsPage::ShownTable() const
{
    return model_->Table();
}

void TResultsPage::ReapplySort()
{
    // Nothing to reapply before the first sort.
    if (sortColumn_ < 0)
        return;
    reapplySort_ = true;
    // The guard clears the flag on every way out, so the next real click sorts normally.
    const auto clear = qScopeGuard([this] { reapplySort_ = false; });
    trvResultHeaderClick(sortColumn_);
}

void TResultsPage::trvResultHeaderClick(int column)
{
    QHeaderView* header = trvResult_->header();
    // The header flips its own indicator on a click; ours is the one that counts.
    const auto showIndicator = qScopeGuard([this, header] { header->setSortIndicator(sortColumn_, sortOrder_); });
    // The last column cannot be sorted, and a click during a sort is ignored.
    if (column == TResultModel::kColumnCount - 1 || sortBusy_)
        return;
    sortBusy_ = true;
    // Clicks are refused until the sort ends; the guard restores them even if the sort throws.
    header->setSectionsClickable(false);
    const auto done = qScopeGuard([this, header] {
        header->setSectionsClickable(true);
        sortBusy_ = false;
    });
    try {
        StopThumbnails();
        // A reapply keeps column and order; a click takes the clicked column and flips the order.
        if (!reapplySort_) {
            sortColumn_ = column;
            sortOrder_ = sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        }
        model_->Sort(sortColumn_, sortOrder_);
    } catch (const std::exception&) {
        // A failed sort leaves the rows as they were; the user may click again.
    }
    // Rows have moved, so the thumbnails are restarted for the new order even after a failed sort.
    startThumbnails();
}

int TResultsPage::selectedRow() const
{
    // A hidden page reports no selection, so its commands only beep.
    if (!isVisible())
        return -1;
    const QModelIndexList selected = trvResult_->selectionModel()->selectedRows();
    // The selection is in proxy rows; mapping gives the model row the other methods use.
    return selected.isEmpty() ? -1 : lines_->mapToSource(selected.first()).row();
}

std::int32_t TResultsPage::selectedDiskFile() const
{
    const int row = selectedRow();
    if (row < 0)
        return -1;
    const std::int32_t index = model_->Row(row).FileIndex;
    // A member has no file of its own on disk: its archive stands for it.
    return fileList_[index].IsArchiveMember(index) ? fileList_[index].ArchiveLink : index;
}

const TUseFileProperty* TResultsPage::SelectedResultFile() const
{
    const int row = selectedRow();
    return row < 0 ? nullptr : &fileList_[model_->Row(row).FileIndex];
}

void TResultsPage::UpdateResultStatus()
{
    // Both counts are indexed by folder number, sized to the whole folder list.
    std::vector<std::int32_t> rowsIn(static_cast<std::size_t>(fileList_.Folders.Count()));
    std::vector<std::int32_t> markedIn(rowsIn.size());
    for (int row = 0; row < model_->rowCount(); ++row) {
        const TUseFileProperty& file = fileList_[model_->Row(row).FileIndex];
        const auto folder = static_cast<std::size_t>(file.Item.PathIndex);
        ++rowsIn[folder];
        // Removed files are counted as rows but never as marked.
        if (file.Marked && !file.Removed)
            ++markedIn[folder];
    }
    for (int row = 0; row < folderModel_->rowCount(); ++row) {
        const std::int32_t folder = folderModel_->Row(row).FolderIndex;
        const std::int32_t rows = rowsIn[static_cast<std::size_t>(folder)];
        const std::int32_t marked = markedIn[static_cast<std::size_t>(folder)];
        // A folder is checked when every row is marked, partly when some are: 1 of 3 gives
        // partially checked; a folder with no rows counts as checked.
        fileList_.Folders.Print(folder).ViewFlag = marked == rows;
        folderModel_->SetCheck(row, marked == rows ? Qt::Checked : marked > 0 ? Qt::PartiallyChecked : Qt::Unchecked);
    }

    const TTotals totals = fileList_.GetTotals();
    // The four totals fill the status text's placeholders: marked count, grouped count, marked
    // size, grouped size.
    statusPanel_->setText(FormatText(texts_.GetText(QStringLiteral("243")) + QStringLiteral("  "),
                                     {QString::number(totals.MarkedCount), QString::number(totals.GroupedCount),
                                      SizeText(texts_, totals.MarkedSize), SizeText(texts_, totals.GroupedSize)}));
}

void TResultsPage::SetRowsMark(TMarkRule rule, std::int32_t folderIndex)
{
    model_->SetRowsMark(rule, folderIndex);
    UpdateResultStatus();
}

void TResultsPage::MarkRows(const std::function<void(TMarkerRows&)>& marking)
{
    model_->MarkRows(marking);
    UpdateResultStatus();
}

void TResultsPage::trvResultChecking()
{
    UpdateResultStatus();
}

void TResultsPage::grdFolderResultChecking(std::int32_t folderIndex, bool checked)
{
    // The folder's flag is set at once; UpdateResultStatus recomputes it from the marks that
    // result.
    fileList_.Folders.Print(folderIndex).ViewFlag = checked;
    SetRowsMark(checked ? TMarkRule::Mark : TMarkRule::Unmark, folderIndex);
}

void TResultsPage::btnRunClick()
{
    const std::int32_t index = selectedDiskFile();
    if (index < 0) {
        Beep();
        return;
    }
    // Beeps when no row is selected, as the other row commands do.
    OpenWithShell(PathText(fileList_.FullPath(index)), texts_.GetText(QStringLiteral("20122")));
}

void TResultsPage::mniOpenFolderClick()
{
    const std::int32_t index = selectedDiskFile();
    if (index < 0) {
        Beep();
        return;
    }
    OpenWithShell(PathText(fileList_.Folders.Text(fileList_[index].Item.PathIndex)), texts_.GetText(QStringLiteral("20122")));
}

void TResultsPage::mniCopyPathClick()
{
    const int row = selectedRow();
    if (row < 0) {
        Beep();
        return;
    }
    // As the list shows it: a member's path names its archive, then its place inside.
    const std::int32_t index = model_->Row(row).FileIndex;
    // Folder text plus file name, so a member's copied path starts with its archive.
    QGuiApplication::clipboard()->setText(PathText(ResultFolderText(fileList_, index)) +
                                          PathText(std::string(fileList_[index].Item.FileName.View())));
}

void TResultsPage::mniGroupLinesClick(bool shown)
{
    WriteBoolValue(kGroupLinesSetting, shown);
    lines_->SetLinesShown(shown);
}

void TResultsPage::mniPreviewClick(bool shown)
{
    WriteBoolValue(kPreviewSetting, shown);
    preview_->setVisible(shown);
    // Once the preview is visible it may take its first share of the room.
    ShareOnce(splPreview_, previewSplitSet_);
    updatePreview();
}

void TResultsPage::updatePreview()
{
    if (preview_->isHidden())
        return;
    const int row = selectedRow();
    // Music rows, archive members and removed files get no preview; an empty path is passed
    // instead.
    const bool shown = row >= 0 && model_->Row(row).Kind != TRowKind::Music && !model_->IsArchiveMember(row) &&
                       !fileList_[model_->Row(row).FileIndex].Removed;
    preview_->ShowFile(shown ? PathText(fileList_.FullPath(model_->Row(row).FileIndex)) : QString(),
                       shown && model_->Row(row).Kind == TRowKind::Picture);
}

void TResultsPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Filled while hidden, the page measured a room it did not have yet.
    ShareOnce(splFolder_, folderSplitSet_);
    ShareOnce(splPreview_, previewSplitSet_);
    // The name column's cap depends on the viewport width, which a hidden page does not have yet.
    fitColumns();
}

void TResultsPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A new palette may bring a new base colour, so the group colours are measured again.
    if (event->type() == QEvent::PaletteChange)
        applyGroupColours();
}

void TResultsPage::applyGroupColours()
{
    const TGroupColours colours = GroupColoursOn(palette().color(QPalette::Base).rgb());
    model_->SetGroupColours(colours);
    folderModel_->SetGroupColours(colours);
}

void TResultsPage::btnSelectClick()
{
    const int row = selectedRow();
    if (row < 0) {
        Beep();
        return;
    }
    // Toggles the selected row's mark, then tells the model which span changed.
    model_->SetRowMark(row, !model_->RowMarked(row));
    model_->RowsMarkChanged(row, row);
    UpdateResultStatus();
}

void TResultsPage::btnSelectCopiesClick()
{
    const int selected = selectedRow();
    if (selected < 0) {
        Beep();
        return;
    }
    // Marks every other row of the selected row's group and unmarks the selected one, walking
    // outward while the group number matches, so it relies on a group's rows being contiguous.
    const std::int32_t group = model_->GroupOf(selected);
    model_->SetRowMark(selected, false);
    int last = selected;
    while (last + 1 < model_->rowCount() && model_->GroupOf(last + 1) == group)
        model_->SetRowMark(++last, true);
    int first = selected;
    while (first > 0 && model_->GroupOf(first - 1) == group)
        model_->SetRowMark(--first, true);
    // Rows 4 to 7 in one group with row 5 selected: 4, 6 and 7 are marked, 5 unmarked, and the
    // span 4 to 7 is reported.
    model_->RowsMarkChanged(first, last);
    UpdateResultStatus();
}

void TResultsPage::btnSelectAllClick()
{
    SetRowsMark(TMarkRule::Mark);
}

void TResultsPage::btnSelectNoneClick()
{
    SetRowsMark(TMarkRule::Unmark);
}

void TResultsPage::btnSelectInvertClick()
{
    SetRowsMark(TMarkRule::Invert);
}

// --- thumbnails

void TResultsPage::StopThumbnails()
{
    // A new generation makes any picture still queued from the old loader stale; the loader is not
    // waited on, and deletes itself when it finishes.
    ++thumbnailGeneration_;
    if (thumbnailLoader_)
        thumbnailLoader_->RequestStop();
    thumbnailLoader_ = nullptr;
}

void TResultsPage::startThumbnails()
{
    thumbnailQueue_.Clear();
    std::vector<TThumbnailJob> jobs;
    for (int row = 0; row < model_->rowCount(); ++row)
        if (model_->NeedsThumbnail(row))
            jobs.push_back({row, fileList_.FullPath(model_->Row(row).FileIndex)});
    // With nothing to load, no loader starts.
    if (jobs.empty())
        return;
    TMediaReaders* readers = nullptr;
    try {
        readers = &MediaReaders();
    } catch (const EMediaUnavailable&) {
        return; // without the media module there are no pictures to show
    }
    // Stopped again here so the new loader gets a generation of its own.
    StopThumbnails();
    auto* loader = new TResultShowLoadImages(*readers, thumbnailGeneration_, model_->rowCount(), std::move(jobs), this);
    // The loader runs on its own thread; the queued connection delivers pictures on the page's
    // thread.
    connect(loader, &TResultShowLoadImages::thumbnailMade, this, &TResultsPage::thumbnailMade, Qt::QueuedConnection);
    connect(loader, &QThread::finished, loader, &QObject::deleteLater);
    thumbnailLoader_ = loader;
    loader->start(QThread::LowestPriority);
}

void TResultsPage::trvResultBeforeItemPaint(int row)
{
    // Only a change to the queue is handed on to the loader.
    if (model_->NeedsThumbnail(row) && thumbnailQueue_.Push(row))
        publishQueue();
}

void TResultsPage::publishQueue()
{
    // Without a running loader the queue is kept for the next one.
    if (!thumbnailLoader_)
        return;
    std::vector<TThumbnailJob> queued;
    for (const int row : thumbnailQueue_.Rows())
        if (model_->NeedsThumbnail(row))
            queued.push_back({row, fileList_.FullPath(model_->Row(row).FileIndex)});
    thumbnailLoader_->PublishQueue(std::move(queued));
}

void TResultsPage::thumbnailMade(quint64 generation, int row, const QImage& image, int pictureWidth, int pictureHeight)
{
    // Pictures from an older generation, or for a row beyond the current list, are dropped.
    if (generation != thumbnailGeneration_ || row >= model_->rowCount())
        return;
    model_->SetThumbnail(row, image, pictureWidth, pictureHeight);
}

} // namespace ts::gui
