/*
 * Shows the store's folders as a checkable tree and turns the ticked nodes back into TMailFolder
 * values. AddFolders builds the nodes and stores each folder's id and path under item roles.
 * TickedFolders and TickFolder read those roles back, and the itemChanged handler pushes a node's
 * check state down through its branch.
 */
#include "mail/MailFolderView.h"

#include <QHeaderView>
#include <QTreeWidgetItemIterator>

namespace ts::gui {

namespace {

constexpr int kIdRole = Qt::UserRole;
constexpr int kPathRole = Qt::UserRole + 1;

void SetBelow(QTreeWidgetItem* item, Qt::CheckState state)
{
    for (int i = 0; i < item->childCount(); ++i) {
        item->child(i)->setCheckState(0, state);
        SetBelow(item->child(i), state);
    }
}

} // namespace

TMailFolderView::TMailFolderView(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("trvMailFolders"));
    setHeaderHidden(true);
    setColumnCount(1);
    connect(this, &QTreeWidget::itemChanged, this, &TMailFolderView::trvMailFoldersChecked);
}

void TMailFolderView::AddFolders(const std::vector<TMailFolder>& folders)
{
    std::vector<QTreeWidgetItem*> items;
    items.reserve(folders.size());
    for (const TMailFolder& folder : folders) {
        // A parent comes before its subfolders; anything else goes to the top.
        const bool underParent = folder.Parent >= 0 && static_cast<std::size_t>(folder.Parent) < items.size();
        auto* item = underParent ? new QTreeWidgetItem(items[static_cast<std::size_t>(folder.Parent)])
                                 : new QTreeWidgetItem(this);
        // The Maildir's own folder is at the top.
        item->setText(0, folder.Inbox ? inboxName_ : QString::fromStdString(folder.Name));
        item->setData(0, kIdRole, QString::fromStdString(folder.FolderId));
        // The inbox gets a path made from the shown name, so TickFolder finds it as '/' followed
        // by that name.
        item->setData(0, kPathRole, folder.Inbox ? QLatin1Char('/') + inboxName_ : QString::fromStdString(folder.Path));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        items.push_back(item);
    }
}

void TMailFolderView::ClearMailFolders() { clear(); }

int TMailFolderView::CountTickedMailFolders() const
{
    int count = 0;
    // Counts only fully Checked nodes; the const_cast is needed because the iterator takes a
    // non-const tree.
    for (QTreeWidgetItemIterator it(const_cast<TMailFolderView*>(this), QTreeWidgetItemIterator::Checked); *it; ++it)
        ++count;
    return count;
}

std::vector<TMailFolder> TMailFolderView::TickedFolders() const
{
    std::vector<TMailFolder> folders;
    for (QTreeWidgetItemIterator it(const_cast<TMailFolderView*>(this), QTreeWidgetItemIterator::Checked); *it; ++it) {
        TMailFolder folder;
        folder.Name = (*it)->text(0).toStdString();
        folder.FolderId = (*it)->data(0, kIdRole).toString().toStdString();
        folder.Path = (*it)->data(0, kPathRole).toString().toStdString();
        folders.push_back(std::move(folder));
    }
    return folders;
}

bool TMailFolderView::TickFolder(const QString& path, bool ticked)
{
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        if ((*it)->data(0, kPathRole).toString() == path) {
            (*it)->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
            return true;
        }
    return false;
}

// The clicked node's state goes to everything below it, so one tick takes a whole branch.
void TMailFolderView::trvMailFoldersChecked(QTreeWidgetItem* item, int column)
{
    // setCheckState inside SetBelow raises itemChanged again for each child. The flag makes those
    // nested calls return at once, so one click walks the branch a single time.
    if (propagating_ || column != 0)
        return;
    propagating_ = true;
    SetBelow(item, item->checkState(0));
    propagating_ = false;
}

} // namespace ts::gui
