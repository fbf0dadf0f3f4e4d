/*
 * Builds the folder page and answers the searches' questions about it. A check box switches
 * between a tree of ticked folders (simple mode) and a sorted list of folders (tuned mode). The
 * page also holds the library and archive boxes and the network drive links. ChosenFolders returns
 * the tree's ticks or the list's folders by mode. CheckListedFoldersExist and CheckSystemFolders
 * are the checks made before a search, and the second fills the caller's exclusion list. Dropped
 * local folders are ticked or listed by mode, and an accepted network drive dialog makes the tree
 * read the file system again.
 */
#include "app/FoldersPage.h"

#include "app/ArchiveInformation.h"
#include "app/CheckDirectorionDialog.h"
#include "app/FolderTree.h"
#include "app/NetworkDriveDialog.h"
#include "shell/Diverse.h"
#include "shell/FolderChecks.h"
#include "shell/FolderChoice.h"
#include "shell/Language.h"
#include "shell/Settings.h"
#include "widgets/FormSelDir.h"
#include "widgets/LinkLabel.h"
#include "widgets/MessageBoxes.h"
#include "widgets/NamedWidget.h"

#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ts::gui {

namespace {

// The list is sorted for reading without regard to case; equal names in other case keep a fixed order.
bool ListsBefore(const QString& a, const QString& b)
{
    // Compares without case and falls back to case only on a tie: "Music/" and "music/" tie, then
    // "Music/" lists first because 'M' sorts before 'm'.
    const int blind = a.compare(b, Qt::CaseInsensitive);
    return blind != 0 ? blind < 0 : a < b;
}

// The local folders among dropped items; files and remote places are left out.
QStringList DroppedFolders(const QMimeData* data)
{
    QStringList folders;
    for (const QUrl& url : data->urls()) {
        // A URL counts only if it is local and names an existing folder; the folder is then made
        // absolute and cleaned.
        const QFileInfo entry(url.toLocalFile());
        if (url.isLocalFile() && entry.isDir())
            folders << QDir::cleanPath(entry.absoluteFilePath());
    }
    return folders;
}

} // namespace

TFoldersPage::TFoldersPage(const TLangList& texts, QString& lastBrowsedFolder, QWidget* parent)
    : QWidget(parent), texts_(texts), lastBrowsedFolder_(lastBrowsedFolder)
{
    boxFoldersClient_ = Named<QGroupBox>("boxFoldersClient", this);
    auto* pnlOtherFolder = Named<QWidget>("pnlOtherFolder", boxFoldersClient_);
    cbxFoldersITunes_ = Named<QCheckBox>("cbxFoldersITunes", pnlOtherFolder);
    cbxFolderSelectType_ = Named<QCheckBox>("cbxFolderSelectType", boxFoldersClient_);
    pgcFolders_ = Named<QStackedWidget>("pgcFolders", boxFoldersClient_);
    tbsFolderSelectSimple_ = Named<QWidget>("tbsFolderSelectSimple", pgcFolders_);
    trvFolders_ = new TFolderTree(tbsFolderSelectSimple_);
    tbsFolderSelectTune_ = Named<QWidget>("tbsFolderSelectTune", pgcFolders_);
    btnFolderAdd_ = Named<QPushButton>("btnFolderAdd", tbsFolderSelectTune_);
    btnFolderDel_ = Named<QPushButton>("btnFolderDel", tbsFolderSelectTune_);
    lbxFoldersInclude_ = Named<QListWidget>("lbxFoldersInclude", tbsFolderSelectTune_);
    cbxSearchArchive_ = Named<QCheckBox>("cbxSearchArchive", boxFoldersClient_);
    lblMapDriveMount_ = new TLinkLabel("lblMapDriveMount", boxFoldersClient_);
    lblMapDriveUnmount_ = new TLinkLabel("lblMapDriveUnmount", boxFoldersClient_);

    auto* otherLayout = new QHBoxLayout(pnlOtherFolder);
    otherLayout->setContentsMargins(0, 0, 0, 0);
    otherLayout->addWidget(cbxFoldersITunes_);
    otherLayout->addStretch();

    auto* simpleLayout = new QVBoxLayout(tbsFolderSelectSimple_);
    simpleLayout->setContentsMargins(0, 0, 0, 0);
    simpleLayout->addWidget(trvFolders_);

    auto* tuneButtons = new QVBoxLayout;
    tuneButtons->addWidget(btnFolderAdd_);
    tuneButtons->addWidget(btnFolderDel_);
    tuneButtons->addStretch();
    auto* tuneLayout = new QHBoxLayout(tbsFolderSelectTune_);
    tuneLayout->setContentsMargins(0, 0, 0, 0);
    tuneLayout->addWidget(lbxFoldersInclude_, 1);
    tuneLayout->addLayout(tuneButtons);

    pgcFolders_->addWidget(tbsFolderSelectSimple_);
    pgcFolders_->addWidget(tbsFolderSelectTune_);

    auto* bottomLayout = new QHBoxLayout;
    bottomLayout->addWidget(cbxSearchArchive_);
    bottomLayout->addStretch();
    bottomLayout->addWidget(lblMapDriveMount_);
    bottomLayout->addWidget(lblMapDriveUnmount_);

    auto* boxLayout = new QVBoxLayout(boxFoldersClient_);
    boxLayout->addWidget(pnlOtherFolder);
    boxLayout->addWidget(cbxFolderSelectType_);
    boxLayout->addWidget(pgcFolders_, 1);
    boxLayout->addLayout(bottomLayout);

    auto* pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(boxFoldersClient_);

    // Starts in simple mode with the tree shown; from then on the toggle handler keeps the stack
    // in step with the box.
    cbxFolderSelectType_->setChecked(true);
    pgcFolders_->setCurrentWidget(tbsFolderSelectSimple_);
    // Drops are accepted on the whole page; dragEnterEvent narrows them to local folders.
    setAcceptDrops(true);

    connect(cbxFolderSelectType_, &QCheckBox::toggled, this, &TFoldersPage::cbxFolderSelectTypeClick);
    connect(btnFolderAdd_, &QPushButton::clicked, this, &TFoldersPage::btnFolderAddClick);
    connect(btnFolderDel_, &QPushButton::clicked, this, &TFoldersPage::btnFolderDelClick);
    connect(cbxSearchArchive_, &QCheckBox::toggled, this, &TFoldersPage::cbxSearchArchiveClick);
    connect(lblMapDriveMount_, &TLinkLabel::clicked, this, &TFoldersPage::lblMapDriveMountClick);
    connect(lblMapDriveUnmount_, &TLinkLabel::clicked, this, &TFoldersPage::lblMapDriveUnmountClick);

    ApplyLanguage();
}

void TFoldersPage::ApplyLanguage()
{
    boxFoldersClient_->setTitle(texts_.GetText(QStringLiteral("2036")));
    cbxSearchArchive_->setText(texts_.GetText(QStringLiteral("2037")));
    lblMapDriveMount_->SetLinkText(texts_.GetText(QStringLiteral("221")));
    lblMapDriveUnmount_->SetLinkText(texts_.GetText(QStringLiteral("222")));
    cbxFoldersITunes_->setText(texts_.GetText(QStringLiteral("331")));
    btnFolderAdd_->setText(texts_.GetText(QStringLiteral("341")));
    btnFolderDel_->setText(texts_.GetText(QStringLiteral("20101")));
    cbxFolderSelectType_->setText(texts_.GetText(QStringLiteral("342")));
}

// While set, ticking the archive box brings up no notice (see ShowArchiveNotice).
void TFoldersPage::SetCreating(bool creating) { creating_ = creating; }

void TFoldersPage::ResetForFileSearch()
{
    cbxFolderSelectType_->setChecked(true);
    lbxFoldersInclude_->clear();
}

bool TFoldersPage::IsSimpleMode() const { return cbxFolderSelectType_->isChecked(); }

std::vector<std::string> TFoldersPage::TunedEntries() const
{
    std::vector<std::string> entries;
    for (int row = 0; row < lbxFoldersInclude_->count(); ++row)
        entries.push_back(lbxFoldersInclude_->item(row)->text().toStdString());
    return entries;
}

std::vector<std::string> TFoldersPage::ChosenFolders() const
{
    // Tuned entries pass through TunedFolders first; the tree's ticks are returned as the tree
    // gives them.
    return IsSimpleMode() ? TickedPaths() : TunedFolders(TunedEntries());
}

std::vector<std::string> TFoldersPage::TickedPaths() const { return trvFolders_->TickedPaths(); }

bool TFoldersPage::CheckSystemFolders(std::vector<std::string>& excluded)
{
    excluded.clear();
    // With the warning turned off in the settings, nothing is excluded and the search goes on.
    if (!ReadBoolValue(QStringLiteral("ShowDialogWarningSystemDirectory"), true))
        return true;
    // The tree counts in both modes; in tuned mode the list is searched too, so it counts as well.
    std::vector<std::string> chosen = TickedPaths();
    if (!IsSimpleMode())
        for (std::string& folder : TunedFolders(TunedEntries()))
            chosen.push_back(std::move(folder));
    const std::vector<std::string> matches = MatchSystemFolders(SystemFolders(), chosen);
    if (matches.empty())
        return true;

    // Cancelling stops the search. Accepting either keeps the system folders or excludes every
    // system folder, not only the matched ones.
    TfrmCheckDirectorionDialog dialog(texts_, matches, window());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (!dialog.SearchSystemFolders())
        for (const std::string& folder : SystemFolders())
            excluded.push_back(IncludeTrailingSlash(folder));
    return true;
}

QCheckBox* TFoldersPage::archiveBox() const { return cbxSearchArchive_; }

QCheckBox* TFoldersPage::iTunesBox() const { return cbxFoldersITunes_; }

void TFoldersPage::TickFolder(const QString& path) { trvFolders_->TickFolder(path); }

void TFoldersPage::AddTunedFolder(const QString& path)
{
    // An empty path is ignored without a message.
    if (path.isEmpty())
        return;
    // A relative path names no folder in particular: the search would look wherever it runs.
    if (QDir::isRelativePath(path) || !IsFolder(path.toStdString())) {
        ShowInfo(FormatText(texts_.GetText(QStringLiteral("20241")), {path}));
        return;
    }
    // The path is cleaned and given a trailing slash, so "/a/b/../c" is listed as "/a/c/".
    const QString folder = QString::fromStdString(IncludeTrailingSlash(QDir::cleanPath(path).toStdString()));
    // Exact comparison: folders whose names differ only in case are different folders.
    const QList<QListWidgetItem*> same = lbxFoldersInclude_->findItems(folder, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // An entry already listed is only selected. A new one goes before the first entry that does
    // not list before it, keeping ListsBefore order. Example: with "/a/" and "/c/" listed, "/B/"
    // is inserted at row 1.
    QListWidgetItem* item = same.isEmpty() ? nullptr : same.first();
    if (item == nullptr) {
        int row = 0;
        while (row < lbxFoldersInclude_->count() && ListsBefore(lbxFoldersInclude_->item(row)->text(), folder))
            ++row;
        lbxFoldersInclude_->insertItem(row, folder);
        item = lbxFoldersInclude_->item(row);
    }
    lbxFoldersInclude_->setCurrentItem(item);
}

void TFoldersPage::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepted only if some dropped item is a local folder, so other drags are refused.
    if (!DroppedFolders(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TFoldersPage::dropEvent(QDropEvent* event)
{
    const QStringList folders = DroppedFolders(event->mimeData());
    for (const QString& folder : folders) {
        // In tuned mode each folder goes through AddTunedFolder, which only selects a folder that
        // is already listed.
        if (IsSimpleMode())
            TickFolder(folder);
        else
            AddTunedFolder(folder);
    }
    if (!folders.isEmpty())
        event->acceptProposedAction();
}

bool TFoldersPage::CheckListedFoldersExist() const
{
    // Only the tuned list is checked; in simple mode this passes.
    if (IsSimpleMode())
        return true;
    QStringList missing;
    // Every missing entry is gathered, so one message names them all, one per line.
    for (const std::string& entry : TunedEntries())
        if (!IsFolder(entry))
            missing << QString::fromStdString(entry);
    if (missing.isEmpty())
        return true;
    ShowInfo(FormatText(texts_.GetText(QStringLiteral("20242")), {missing.join(QLatin1Char('\n'))}));
    return false;
}

void TFoldersPage::cbxFolderSelectTypeClick(bool checked)
{
    pgcFolders_->setCurrentWidget(checked ? tbsFolderSelectSimple_ : tbsFolderSelectTune_);
}

void TFoldersPage::btnFolderAddClick() { AddTunedFolder(RunSelDir(window(), texts_, lastBrowsedFolder_)); }

void TFoldersPage::btnFolderDelClick()
{
    QListWidgetItem* item = lbxFoldersInclude_->currentItem();
    // With nothing selected, the press beeps and the list stays as it is.
    if (item == nullptr || !item->isSelected()) {
        Beep();
        return;
    }
    // Deleting a QListWidgetItem takes it out of its list.
    delete item;
}

void TFoldersPage::cbxSearchArchiveClick(bool checked) { ShowArchiveNotice(checked); }

void TFoldersPage::ShowArchiveNotice(bool checked)
{
    // No notice while creating_ is set, on unticking, or when the warning is turned off in the
    // settings.
    if (creating_ || !checked || !ReadBoolValue(QStringLiteral("ShowDialogWarningArchive"), true))
        return;
    TfrmArchiveInformation dialog(texts_, window());
    dialog.exec();
}

void TFoldersPage::lblMapDriveMountClick() { RunNetworkDrive(true); }

void TFoldersPage::lblMapDriveUnmountClick() { RunNetworkDrive(false); }

void TFoldersPage::RunNetworkDrive(bool mount)
{
    TfrmNetworkDrive dialog(texts_, mount ? TfrmNetworkDrive::TMode::Mount : TfrmNetworkDrive::TMode::Unmount,
                            window());
    // Only an accepted dialog rebuilds the tree's file system model; the ticks stay in the check
    // model.
    if (dialog.exec() == QDialog::Accepted)
        trvFolders_->Refresh();
}

} // namespace ts::gui
