/*
 * Builds the restore page and drives one listing at a time. StartListing stops any earlier worker,
 * clears the model and starts a TRestoreFilesLoad whose batches are appended to the model on this
 * thread. A generation counter, raised by each start and each stop, tags every batch and the
 * finished handler, so anything from an older worker is dropped. The status panel shows checked
 * and total files and sizes: from running counts during the listing, and from the model's totals
 * afterwards and after each check change.
 */
#include "results/RestorePage.h"

#include "results/OpenWithShell.h"
#include "results/RestoreFilesLoad.h"
#include "shell/Language.h"
#include "widgets/Icons.h"
#include "widgets/MessageBoxes.h"
#include "widgets/NamedWidget.h"
#include "widgets/SizeText.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace ts::gui {

namespace {

// The listing reports its progress every this many files.
constexpr std::int64_t kStatusEveryFiles = 10;
constexpr std::size_t kExpandedEntries = 2000;

} // namespace

TRestorePage::TRestorePage(const TLangList& texts, QWidget* parent)
    : QGroupBox(parent), texts_(texts), model_(new TRestoreFileModel(this)),
      trvRestoreFiles_(Named<QTreeView>("trvRestoreFiles")),
      cbxRestoreCreateDir_(Named<QCheckBox>("cbxRestoreCreateDir")),
      cbxRestoreCopyExist_(Named<QCheckBox>("cbxRestoreCopyExist")), statusPanel_(new QLabel)
{
    setObjectName(QStringLiteral("boxRestoreFilesClient"));
    auto* layout = new QVBoxLayout(this);

    QToolBar* toolbar = Named<QToolBar>("tbrRestoreFiles");
    toolbar->setIconSize(QSize(32, 32));
    const auto command = [this, toolbar](const char* name, int icon, auto handler) {
        QAction* action = toolbar->addAction(ToolbarIcon(icon), QString());
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, handler);
    };
    command("btnRestoreRun", 0, &TRestorePage::btnRestoreRunClick);
    toolbar->addSeparator();
    command("btnRestoreSelect", 8, &TRestorePage::btnRestoreSelectClick);
    toolbar->addSeparator();
    using TRule = TRestoreFileModel::TCheckRule;
    command("btnRestoreSelectAll", 4, [this] { model_->SetChecks(TRule::All); });
    command("btnRestoreSelectNone", 5, [this] { model_->SetChecks(TRule::None); });
    command("btnRestoreSelectInvert", 6, [this] { model_->SetChecks(TRule::Invert); });
    layout->addWidget(toolbar);

    trvRestoreFiles_->setModel(model_);
    trvRestoreFiles_->setHeaderHidden(true);
    trvRestoreFiles_->setIndentation(10);
    trvRestoreFiles_->setUniformRowHeights(true);
    layout->addWidget(trvRestoreFiles_, 1);
    for (QCheckBox* box : {cbxRestoreCreateDir_, cbxRestoreCopyExist_}) {
        // Both options start ticked; Options reads their current state.
        box->setChecked(true);
        layout->addWidget(box);
    }
    QStatusBar* bar = Named<QStatusBar>("barRestoreFiles");
    statusPanel_->setMinimumWidth(200);
    bar->addPermanentWidget(statusPanel_);
    layout->addWidget(bar);
    // qOverload picks the no-argument form, the one that recounts from the model, out of the two
    // overloads.
    connect(model_, &TRestoreFileModel::checksChanged, this, qOverload<>(&TRestorePage::UpdateRestoreStatus));
}

TRestorePage::~TRestorePage() = default;

void TRestorePage::StartListing(const std::string& folder)
{
    StopListing();
    // StopListing comes first so the old worker is gone before its rows are cleared.
    Clear();
    const std::uint64_t generation = ++generation_;
    // The callback carries this generation so EntriesListed can drop batches still queued from a
    // stopped listing.
    loader_ = std::make_unique<TRestoreFilesLoad>(folder, this, [this, generation](std::vector<TRestoreEntry> entries) {
        EntriesListed(generation, std::move(entries));
    });
    connect(loader_.get(), &QThread::finished, this, [this, generation] {
        // After a stop, loader_ may be gone or may be a newer worker; this check keeps that
        // worker's Skipped from being read as this run's.
        if (generation != generation_)
            return;
        skipped_ = loader_->Skipped();
        // The files are what the user came to tick: show them, unless there are so many
        // that a collapsed tree reads better.
        if (model_->EntryCount() <= kExpandedEntries)
            trvRestoreFiles_->expandAll();
        UpdateRestoreStatus();
        Q_EMIT listingRunning(false);
    });
    Q_EMIT listingRunning(true);
    // Started after listingRunning(true), so the false sent by the finished handler always follows
    // it.
    loader_->start();
}

void TRestorePage::StopListing()
{
    if (!loader_)
        return;
    // Raised before the reset so that this worker's finished signal and batches, possibly still
    // queued, are ignored.
    ++generation_;
    loader_.reset(); // stops and waits
    Q_EMIT listingRunning(false);
}

bool TRestorePage::Listing() const { return loader_ && loader_->isRunning(); }

void TRestorePage::Clear()
{
    model_->Clear();
    skipped_.clear();
    listedFiles_ = 0;
    listedSize_ = 0;
    UpdateRestoreStatus();
}

void TRestorePage::EntriesListed(std::uint64_t generation, std::vector<TRestoreEntry> entries)
{
    if (generation != generation_)
        return;
    // The status is redrawn only when the file count crosses a multiple of 10. From 7 files, a
    // batch of 5 files gives 12; 7 / 10 = 0 against 12 / 10 = 1, so one update runs.
    const std::int64_t before = listedFiles_ / kStatusEveryFiles;
    for (const TRestoreEntry& entry : entries)
        if (entry.IsFile) {
            ++listedFiles_;
            listedSize_ += entry.FileSize;
        }
    model_->Append(entries);
    // Appended rows start unchecked, so the checked figures are passed as 0 without walking the
    // model.
    if (listedFiles_ / kStatusEveryFiles != before)
        UpdateRestoreStatus(listedFiles_, listedSize_, 0, 0);
}

TRestoreOptions TRestorePage::Options() const
{
    return TRestoreOptions{cbxRestoreCreateDir_->isChecked(), cbxRestoreCopyExist_->isChecked()};
}

const TRestoreFileShow* TRestorePage::SelectedRestoreFile() const
{
    // On a hidden page there is no row, so both toolbar handlers beep.
    if (!isVisible())
        return nullptr;
    const TRestoreFileShow* row = model_->Row(trvRestoreFiles_->currentIndex());
    return row && row->Entry.IsFile ? row : nullptr;
}

void TRestorePage::UpdateRestoreStatus()
{
    const TRestoreFileModel::TTotals totals = model_->Totals();
    UpdateRestoreStatus(totals.Files, totals.Size, totals.CheckedFiles, totals.CheckedSize);
}

void TRestorePage::UpdateRestoreStatus(std::int64_t files, std::int64_t size, std::int64_t checkedFiles,
                                       std::int64_t checkedSize)
{
    // The text's four fields take, in order: checked files, all files, checked size and total
    // size.
    statusPanel_->setText(FormatText(texts_.GetText(QStringLiteral("243")) + QStringLiteral("  "),
                                     {QString::number(checkedFiles), QString::number(files),
                                      SizeText(texts_, checkedSize), SizeText(texts_, size)}));
}

void TRestorePage::btnRestoreRunClick()
{
    // Opens the selected file where it lies in the moved-files folder. A folder row or no
    // selection beeps instead.
    if (const TRestoreFileShow* row = SelectedRestoreFile())
        OpenWithShell(QString::fromUtf8(row->Entry.EntryPath), texts_.GetText(QStringLiteral("20122")));
    else
        Beep();
}

void TRestorePage::btnRestoreSelectClick()
{
    // Toggles through the model, so the status refreshes by way of checksChanged.
    if (SelectedRestoreFile())
        model_->ToggleCheck(trvRestoreFiles_->currentIndex());
    else
        Beep();
}

} // namespace ts::gui
