#include "app/FolderTree.h"

#include "shell/Diverse.h"
#include "shell/FolderChoice.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>

namespace ts::gui {

namespace {

// Every subfolder, hidden ones too: a ticked folder covered them, so they stay covered.
// Symbolic links are left out as the search does not follow them either.
std::vector<std::string> Subfolders(const std::string& folder)
{
    const QStringList names = QDir(QString::fromStdString(folder))
                                  .entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System
                                             | QDir::NoSymLinks);
    std::vector<std::string> result;
    for (const QString& name : names)
        result.push_back(folder + name.toStdString() + '/');
    return result;
}

// The same folders the tree lists: no hidden ones, links to folders included.
bool HasListedSubfolder(const std::string& folder)
{
    return QDirIterator(QString::fromStdString(folder), QDir::Dirs | QDir::NoDotAndDotDot).hasNext();
}

} // namespace

TFolderCheckModel::TFolderCheckModel(QObject* parent) : QIdentityProxyModel(parent)
{
    connect(this, &QAbstractProxyModel::sourceModelChanged, this, &TFolderCheckModel::ForgetSubfolders);
    connect(&withoutSubfolders_, &QFileSystemWatcher::directoryChanged, this, &TFolderCheckModel::FolderChanged);
}

void TFolderCheckModel::ForgetSubfolders()
{
    hasSubfolders_.clear();
    if (const QStringList watched = withoutSubfolders_.directories(); !watched.isEmpty())
        withoutSubfolders_.removePaths(watched);
}

void TFolderCheckModel::FolderChanged(const QString& path)
{
    const std::string folder = path.toStdString();
    if (!HasListedSubfolder(folder))
        return; // a file came or went: still no arrow
    withoutSubfolders_.removePath(path);
    hasSubfolders_[folder] = true;
    // The views keep whether a row has children from their last layout: they ask again.
    Q_EMIT layoutAboutToBeChanged();
    Q_EMIT layoutChanged();
}

bool TFolderCheckModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid() || !QIdentityProxyModel::hasChildren(parent))
        return QIdentityProxyModel::hasChildren(parent);
    if (!canFetchMore(parent))
        return rowCount(parent) > 0;
    const std::string path = PathOf(parent);
    auto known = hasSubfolders_.find(path);
    if (known == hasSubfolders_.end()) {
        known = hasSubfolders_.emplace(path, HasListedSubfolder(path)).first;
        if (!known->second)
            withoutSubfolders_.addPath(QString::fromStdString(path));
    }
    return known->second;
}

std::string TFolderCheckModel::PathOf(const QModelIndex& index) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (files == nullptr)
        return {};
    return IncludeTrailingSlash(files->filePath(mapToSource(index)).toStdString());
}

QVariant TFolderCheckModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::CheckStateRole && index.isValid() && index.column() == 0)
        return CheckState(PathOf(index));
    return QIdentityProxyModel::data(index, role);
}

bool TFolderCheckModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != 0)
        return QIdentityProxyModel::setData(index, value, role);
    const std::string path = PathOf(index);
    if (path.empty())
        return false;
    if (value.toInt() == Qt::Checked)
        Tick(path);
    else
        Untick(path);
    return true;
}

Qt::ItemFlags TFolderCheckModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QIdentityProxyModel::flags(index);
    if (index.isValid() && index.column() == 0)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

Qt::CheckState TFolderCheckModel::CheckState(const std::string& path) const
{
    for (std::size_t end = path.find('/'); end != std::string::npos; end = path.find('/', end + 1))
        if (ticked_.count(path.substr(0, end + 1)) != 0)
            return Qt::Checked;
    // Folders inside path sort right after it.
    const auto next = ticked_.lower_bound(path);
    if (next != ticked_.end() && StartsWith(*next, path))
        return Qt::PartiallyChecked;
    return Qt::Unchecked;
}

void TFolderCheckModel::Tick(const std::string& path)
{
    if (CheckState(path) == Qt::Checked)
        return;
    auto below = ticked_.lower_bound(path);
    while (below != ticked_.end() && StartsWith(*below, path))
        below = ticked_.erase(below);
    ticked_.insert(path);
    NotifyChecksChanged();
}

void TFolderCheckModel::Untick(const std::string& path)
{
    auto below = ticked_.lower_bound(path);
    while (below != ticked_.end() && StartsWith(*below, path))
        below = ticked_.erase(below);

    // A ticked folder above turns partial: tick the other folders on each level down to path.
    for (std::size_t end = path.find('/'); end != std::string::npos && end + 1 < path.size();
         end = path.find('/', end + 1)) {
        const std::string above = path.substr(0, end + 1);
        if (ticked_.erase(above) == 0)
            continue;
        std::string level = above;
        while (level != path) {
            const std::string step = path.substr(0, path.find('/', level.size()) + 1);
            for (std::string& sibling : Subfolders(level))
                if (sibling != step)
                    ticked_.insert(std::move(sibling));
            level = step;
        }
        break;
    }
    NotifyChecksChanged();
}

std::vector<std::string> TFolderCheckModel::TickedPaths() const
{
    return NormalizeTickedPaths({ticked_.begin(), ticked_.end()});
}

void TFolderCheckModel::NotifyChecksChanged()
{
    // A tick changes the folders above and below it; repaint the loaded ones.
    std::vector<QModelIndex> parents{QModelIndex()};
    while (!parents.empty()) {
        const QModelIndex parent = parents.back();
        parents.pop_back();
        const int rows = rowCount(parent);
        if (rows == 0)
            continue;
        Q_EMIT dataChanged(index(0, 0, parent), index(rows - 1, 0, parent), {Qt::CheckStateRole});
        for (int row = 0; row < rows; ++row)
            parents.push_back(index(row, 0, parent));
    }
}

TFolderTree::TFolderTree(QWidget* parent) : QTreeView(parent), checks_(new TFolderCheckModel(this))
{
    setObjectName(QStringLiteral("trvFolders"));
    setHeaderHidden(true);
    setUniformRowHeights(true);
    AttachNewFileSystemModel();
    setModel(checks_);
    for (int column = 1; column < checks_->columnCount(); ++column)
        hideColumn(column);
    ShowHomeFolder();
}

void TFolderTree::AttachNewFileSystemModel()
{
    auto* files = new QFileSystemModel(this);
    files->setReadOnly(true);
    files->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Drives);
    files->setRootPath(QStringLiteral("/"));
    // The folders on the way to home are listed a while after the tree opens and push home
    // down: it goes back to the top as each of them arrives.
    connect(files, &QFileSystemModel::directoryLoaded, this, [this](const QString& folder) {
        const QString home = QDir::homePath();
        if (home == folder || home.startsWith(QString::fromStdString(IncludeTrailingSlash(folder.toStdString()))))
            ScrollHomeToTop();
    });
    checks_->setSourceModel(files);
    delete files_;
    files_ = files;
}

void TFolderTree::ShowHomeFolder()
{
    // People's files are there; "/" stays the root, a scroll away.
    const QModelIndex home = IndexOf(QDir::homePath());
    for (QModelIndex folder = home; folder.isValid(); folder = folder.parent())
        expand(folder);
    setCurrentIndex(home);
    ScrollHomeToTop();
}

void TFolderTree::ScrollHomeToTop() { scrollTo(IndexOf(QDir::homePath()), QAbstractItemView::PositionAtTop); }

void TFolderTree::showEvent(QShowEvent* event)
{
    QTreeView::showEvent(event);
    // A view that was never shown has no height to scroll in: the first showing places home.
    if (!shownOnce_) {
        shownOnce_ = true;
        QMetaObject::invokeMethod(this, &TFolderTree::ScrollHomeToTop, Qt::QueuedConnection);
    }
}

QModelIndex TFolderTree::IndexOf(const QString& path) const
{
    return checks_->mapFromSource(files_->index(QDir::cleanPath(path)));
}

std::vector<std::string> TFolderTree::TickedPaths() const { return checks_->TickedPaths(); }

void TFolderTree::TickFolder(const QString& path)
{
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    checks_->Tick(IncludeTrailingSlash(folder.toStdString()));
}

void TFolderTree::Refresh()
{
    AttachNewFileSystemModel();
    for (int column = 1; column < checks_->columnCount(); ++column)
        hideColumn(column);
    ShowHomeFolder();
}

} // namespace ts::gui
