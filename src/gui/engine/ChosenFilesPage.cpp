/*
 * Keeps the copies task's list of chosen files, each item holding a path and, under kSizeRole, the
 * file's size. Files arrive from the Add menu's file dialog through AddFiles, or from a folder
 * walked by a TOneFolderAddThread through AddFolder; both feed Merge, which drops paths already
 * listed. The counter folderAdders_ spans overlapping folder walks, so addingFolder(true) and
 * addingFolder(false) each come once per busy spell. ChosenFiles reads the items back in row
 * order.
 */
#include "engine/ChosenFilesPage.h"

#include "engine/OneFolderAddThread.h"
#include "widgets/FormSelDir.h"
#include "widgets/MessageBoxes.h"
#include "widgets/NamedWidget.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace ts::gui {

namespace {

// Item data role holding the file size; Merge writes it as qlonglong and ChosenFiles reads it back
// with toLongLong.
constexpr int kSizeRole = Qt::UserRole;

} // namespace

TChosenFilesPage::TChosenFilesPage(QString& lastBrowsedFolder, const TLangList& texts, QWidget* parent)
    : QWidget(parent), lastBrowsedFolder_(lastBrowsedFolder), texts_(texts)
{
    lbxOneFoldersInclude_ = Named<QListWidget>("lbxOneFoldersInclude");
    lbxOneFoldersInclude_->setSortingEnabled(true);
    lbxOneFoldersInclude_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QPushButton* add = Named<QPushButton>("btnOneFileAdd");
    mnuOneFilesAdd_ = Named<QMenu>("mnuOneFilesAdd", this);
    connect(MenuItem(mnuOneFilesAdd_, "mniOneFileAdd"), &QAction::triggered, this,
            &TChosenFilesPage::mniOneFileAddClick);
    connect(MenuItem(mnuOneFilesAdd_, "mniOneFolderAdd"), &QAction::triggered, this,
            &TChosenFilesPage::mniOneFolderAddClick);
    // The Add button opens the menu with the file and folder choices instead of acting on its own.
    add->setMenu(mnuOneFilesAdd_);
    QPushButton* del = Named<QPushButton>("btnOneFileDel");
    connect(del, &QPushButton::clicked, this, &TChosenFilesPage::btnOneFileDelClick);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lbxOneFoldersInclude_, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(del);
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

void TChosenFilesPage::Clear() { lbxOneFoldersInclude_->clear(); }

bool TChosenFilesPage::IsEmpty() const { return lbxOneFoldersInclude_->count() == 0; }

std::vector<TChosenFile> TChosenFilesPage::ChosenFiles() const
{
    std::vector<TChosenFile> files;
    for (int row = 0; row < lbxOneFoldersInclude_->count(); ++row) {
        const QListWidgetItem* item = lbxOneFoldersInclude_->item(row);
        // An item without size data would yield 0 here, since an empty QVariant converts to 0.
        files.push_back({item->text().toStdString(), item->data(kSizeRole).toLongLong()});
    }
    return files;
}

void TChosenFilesPage::AddFiles(const QStringList& paths)
{
    std::vector<TChosenFile> files;
    for (const QString& path : paths)
        files.push_back(ChosenFileOf(path.toStdString()));
    Merge(files, true);
}

void TChosenFilesPage::AddFolder(const QString& folder)
{
    auto* thread = new TOneFolderAddThread(folder.toStdString(), this);
    // Queued: the merge runs on the main thread once the walk is over.
    connect(thread, &QThread::finished, this, [this, thread] {
        Merge(thread->Found(), false);
        // deleteLater defers the delete until control is back in the event loop, after this slot
        // has read Found().
        thread->deleteLater();
        // Example: two folders added one after the other raise the count to 2 and emit
        // addingFolder(true) once; only the second finish brings it back to 0 and emits
        // addingFolder(false).
        if (--folderAdders_ == 0)
            Q_EMIT addingFolder(false);
    });
    if (folderAdders_++ == 0)
        Q_EMIT addingFolder(true);
    thread->start(QThread::LowestPriority);
}

void TChosenFilesPage::Merge(const std::vector<TChosenFile>& files, bool select)
{
    // Holds the listed paths plus those added in this pass, so a path repeated within files also
    // goes in once.
    QSet<QString> held;
    for (int row = 0; row < lbxOneFoldersInclude_->count(); ++row)
        held.insert(lbxOneFoldersInclude_->item(row)->text());
    // Sorted once at the end, not at every entry.
    lbxOneFoldersInclude_->setSortingEnabled(false);
    QListWidgetItem* last = nullptr;
    for (const TChosenFile& file : files) {
        const QString path = QString::fromStdString(file.Path);
        // With select set, a duplicate still moves the selection: a list holding a, given b then
        // a, gets a new item for b but ends with a selected, as the last one given.
        if (held.contains(path)) {
            if (select)
                last = lbxOneFoldersInclude_->findItems(path, Qt::MatchExactly | Qt::MatchCaseSensitive).value(0);
            continue;
        }
        held.insert(path);
        last = new QListWidgetItem(path, lbxOneFoldersInclude_);
        last->setData(kSizeRole, static_cast<qlonglong>(file.Size));
    }
    lbxOneFoldersInclude_->setSortingEnabled(true);
    // A folder walk passes select false, so its results never move the selection; an empty input
    // leaves last null and the selection as it was.
    if (select && last != nullptr) {
        lbxOneFoldersInclude_->clearSelection();
        lbxOneFoldersInclude_->setCurrentItem(last);
    }
}

void TChosenFilesPage::mniOneFileAddClick()
{
    // Cancel gives an empty list, which AddFiles merges as nothing.
    const QStringList files = QFileDialog::getOpenFileNames(window(), QString(), lastBrowsedFolder_, QStringLiteral("* (*)"));
    AddFiles(files);
}

void TChosenFilesPage::mniOneFolderAddClick()
{
    const QString folder = RunSelDir(window(), texts_, lastBrowsedFolder_);
    if (!folder.isEmpty())
        AddFolder(folder);
}

void TChosenFilesPage::btnOneFileDelClick()
{
    const QList<QListWidgetItem*> selected = lbxOneFoldersInclude_->selectedItems();
    if (selected.isEmpty()) {
        // Delete with nothing selected only beeps.
        Beep();
        return;
    }
    // Deleting a QListWidgetItem also removes it from its list.
    qDeleteAll(selected);
}

} // namespace ts::gui
