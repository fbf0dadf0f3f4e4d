#pragma once
// The folder tree and the extension list of the automatic selection dialogs, both
// with check boxes. Entries keep the file system's bytes: a name need not be valid
// UTF-8, and what is ticked must match the files exactly.

#include <QListWidget>
#include <QTreeWidget>

#include <functional>
#include <string>
#include <vector>

namespace ts::gui {

// One node per folder part; a check given to a node passes to all its descendants.
// A node's path joins the parts from the top with "/" and ends with "/": the top node
// "/" stands for the root, so the node "home" under it is "/home/".
class TMarkerFolderTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TMarkerFolderTree(const char* name, QWidget* parent = nullptr);

    // folders: texts without their trailing "/" (the root is ""), as MarkerFolders gives them.
    void Fill(const std::vector<std::string>& folders);
    // The nodes of another tree, every check cleared.
    void CopyFrom(const TMarkerFolderTree& other);
    // Checks exactly the nodes whose path the test accepts, without passing checks on,
    // and expands the ancestors of the checked nodes.
    void SetChecks(const std::function<bool(const std::string& path)>& checked);
    // The paths of the checked nodes in tree order.
    std::vector<std::string> CheckedPaths() const;

    // The path as the file system's bytes.
    static std::string Path(const QTreeWidgetItem& node);

private:
    void itemCheckChanged(QTreeWidgetItem* node);
};

// One item per extension text ("(none)" for the files without one), in the given order.
class TMarkerExtensionList : public QListWidget {
    Q_OBJECT
public:
    explicit TMarkerExtensionList(const char* name, QWidget* parent = nullptr);

    void Fill(const std::vector<std::string>& extensions);
    // The items of another list, every check cleared.
    void CopyFrom(const TMarkerExtensionList& other);
    void SetChecks(const std::function<bool(const std::string& extension)>& checked);
    std::vector<std::string> CheckedExtensions() const;

    static std::string Extension(const QListWidgetItem& item);
};

} // namespace ts::gui
