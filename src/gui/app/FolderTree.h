#pragma once
// The explorer tree of the folder page: the file system's folders with tri-state
// check boxes. The ticks are kept as a set of ticked folders, not per loaded node,
// so a folder that is not loaded yet still knows whether a folder above it is ticked.

#include <QFileSystemWatcher>
#include <QIdentityProxyModel>
#include <QTreeView>

#include <map>
#include <set>
#include <string>
#include <vector>

class QFileSystemModel;

namespace ts::gui {

// Adds the check layer to a QFileSystemModel.
class TFolderCheckModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    explicit TFolderCheckModel(QObject* parent = nullptr);

    // The file system model gives every folder an expand arrow, even one it has read and
    // found without subfolders: a folder not read yet is looked into for one. One found
    // without any is watched, so it gets its arrow when a subfolder appears in it.
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Paths end with "/".
    Qt::CheckState CheckState(const std::string& path) const;
    // Ticks the folder and everything below it.
    void Tick(const std::string& path);
    // Unticks the folder and everything below it; a ticked folder above it turns partial
    // and the other folders below that one stay ticked.
    void Untick(const std::string& path);
    // The ticked folders, sorted, none below another.
    std::vector<std::string> TickedPaths() const;

private:
    std::string PathOf(const QModelIndex& index) const;
    void NotifyChecksChanged();
    void ForgetSubfolders();
    void FolderChanged(const QString& path);

    std::set<std::string> ticked_;
    mutable std::map<std::string, bool> hasSubfolders_;
    mutable QFileSystemWatcher withoutSubfolders_;
};

// trvFolders: root "/" with the user's home folder open, current and at the top at start;
// hidden folders are left out.
class TFolderTree : public QTreeView {
    Q_OBJECT
public:
    explicit TFolderTree(QWidget* parent = nullptr);

    std::vector<std::string> TickedPaths() const;
    void TickFolder(const QString& path);
    // Reads the file system again (after a network drive was mounted or unmounted); ticks stay.
    void Refresh();
    TFolderCheckModel* CheckModel() const { return checks_; }
    // The tree index of a folder, loading the folders on its way.
    QModelIndex IndexOf(const QString& path) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void AttachNewFileSystemModel();
    void ShowHomeFolder();
    void ScrollHomeToTop();

    TFolderCheckModel* checks_ = nullptr;
    QFileSystemModel* files_ = nullptr;
    bool shownOnce_ = false;
};

} // namespace ts::gui
