/*
 * Builds and reads the two checkable lists of the marker dialogs, keeping each entry's raw bytes
 * in a user data role beside its display text. Fill builds the entries, CopyFrom clones another
 * widget's entries with all ticks cleared, and SetChecks ticks entries by a test on their bytes.
 * CheckedPaths and CheckedExtensions read the ticks back in display order. In the folder tree, a
 * user's tick passes down to every descendant through itemChanged, while SetChecks blocks signals
 * so ticks set by code stay on their own node.
 */
#include "results/MarkerLists.h"

#include <QByteArray>
#include <QSignalBlocker>

#include <map>

namespace ts::gui {

namespace {

// An entry's own bytes.
constexpr int kBytesRole = Qt::UserRole;

// The display text decodes the bytes as UTF-8 only for showing; matching goes through the stored
// bytes.
QString Text(const std::string& bytes) { return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())); }
QByteArray Bytes(const std::string& bytes) { return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())); }
// Reads the bytes stored under kBytesRole back with their exact size, so embedded zero bytes
// survive.
std::string BytesOf(const QVariant& value)
{
    const QByteArray bytes = value.toByteArray();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QTreeWidgetItem* NewNode(const std::string& part)
{
    auto* node = new QTreeWidgetItem;
    // The root part is empty, so it is shown as "/". Its stored bytes stay empty, which makes Path
    // give "/" for it.
    node->setText(0, part.empty() ? QStringLiteral("/") : Text(part));
    node->setData(0, kBytesRole, Bytes(part));
    node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    node->setCheckState(0, Qt::Unchecked);
    return node;
}

// Depth first, a node before its children.
void Visit(QTreeWidgetItem* node, const std::function<void(QTreeWidgetItem*)>& visit)
{
    visit(node);
    for (int i = 0; i < node->childCount(); ++i)
        Visit(node->child(i), visit);
}

void VisitAll(const QTreeWidget& tree, const std::function<void(QTreeWidgetItem*)>& visit)
{
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        Visit(tree.topLevelItem(i), visit);
}

} // namespace

TMarkerFolderTree::TMarkerFolderTree(const char* name, QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QString::fromLatin1(name));
    setColumnCount(1);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A click on a check box and Space on the current node both change its check state.
    connect(this, &QTreeWidget::itemChanged, this, &TMarkerFolderTree::itemCheckChanged);
}

// Each folder is split at "/" and every prefix, kept with a trailing "/", gets one node, so shared
// prefixes share nodes. For "/home/a" the parts are "", "home" and "a", and the keys are "/",
// "/home/" and "/home/a/", the same strings Path returns. The root "" alone yields just "/".
void TMarkerFolderTree::Fill(const std::vector<std::string>& folders)
{
    clear();
    std::map<std::string, QTreeWidgetItem*> nodes; // by path
    for (const std::string& folder : folders) {
        std::string path;
        QTreeWidgetItem* parent = nullptr;
        for (std::size_t from = 0;;) {
            const std::size_t slash = folder.find('/', from);
            const std::string part = folder.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
            path += part;
            path += '/';
            // A node is created only for a new prefix; a duplicate folder, or a second child under
            // the same parent, walks the existing nodes.
            auto [entry, added] = nodes.try_emplace(path, nullptr);
            if (added) {
                entry->second = NewNode(part);
                if (parent != nullptr)
                    parent->addChild(entry->second);
                else
                    addTopLevelItem(entry->second);
            }
            parent = entry->second;
            if (slash == std::string::npos)
                break;
            from = slash + 1;
        }
    }
    // Sorting runs once after all nodes exist and orders siblings by display text, so CheckedPaths
    // follows this sorted order, not the input's order.
    sortItems(0, Qt::AscendingOrder);
    collapseAll();
}

// Each clone copies a top-level node with its whole subtree and data, stored bytes included. The
// copied ticks are then cleared.
void TMarkerFolderTree::CopyFrom(const TMarkerFolderTree& other)
{
    clear();
    for (int i = 0; i < other.topLevelItemCount(); ++i)
        addTopLevelItem(other.topLevelItem(i)->clone());
    SetChecks([](const std::string&) { return false; });
}

void TMarkerFolderTree::SetChecks(const std::function<bool(const std::string& path)>& checked)
{
    // Signals are blocked so itemCheckChanged does not push each tick down to the descendants;
    // every node gets exactly the test's answer.
    const QSignalBlocker blocker(this);
    VisitAll(*this, [&](QTreeWidgetItem* node) {
        const bool on = checked(Path(*node));
        node->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
        // Expanding every ancestor makes a ticked node visible even deep inside a collapsed tree.
        for (QTreeWidgetItem* ancestor = node->parent(); on && ancestor != nullptr; ancestor = ancestor->parent())
            ancestor->setExpanded(true);
    });
}

std::vector<std::string> TMarkerFolderTree::CheckedPaths() const
{
    std::vector<std::string> paths;
    VisitAll(*this, [&](QTreeWidgetItem* node) {
        if (node->checkState(0) == Qt::Checked)
            paths.push_back(Path(*node));
    });
    return paths;
}

// Collects the stored bytes from the node up to the top, then joins them top first with a "/"
// after each part: a node "a" under "home" under the root gives "", "home", "a" and so "/home/a/".
std::string TMarkerFolderTree::Path(const QTreeWidgetItem& node)
{
    std::vector<std::string> parts;
    for (const QTreeWidgetItem* at = &node; at != nullptr; at = at->parent())
        parts.push_back(BytesOf(at->data(0, kBytesRole)));
    std::string path;
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        path += *part;
        path += '/';
    }
    return path;
}

// Runs on any change to an item, not only its check, and every descendant takes the node's current
// state. Signals are blocked meanwhile so the descendants' own changes do not re-enter this slot.
void TMarkerFolderTree::itemCheckChanged(QTreeWidgetItem* node)
{
    const QSignalBlocker blocker(this);
    const Qt::CheckState state = node->checkState(0);
    for (int i = 0; i < node->childCount(); ++i)
        Visit(node->child(i), [state](QTreeWidgetItem* descendant) { descendant->setCheckState(0, state); });
}

// --- TMarkerExtensionList

TMarkerExtensionList::TMarkerExtensionList(const char* name, QWidget* parent) : QListWidget(parent)
{
    setObjectName(QString::fromLatin1(name));
    setSelectionMode(QAbstractItemView::SingleSelection);
}

// Items keep the given order and are not sorted; a duplicate text gets an item of its own.
void TMarkerExtensionList::Fill(const std::vector<std::string>& extensions)
{
    clear();
    for (const std::string& extension : extensions) {
        auto* item = new QListWidgetItem(Text(extension), this);
        item->setData(kBytesRole, Bytes(extension));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void TMarkerExtensionList::CopyFrom(const TMarkerExtensionList& other)
{
    clear();
    for (int row = 0; row < other.count(); ++row)
        addItem(other.item(row)->clone());
    SetChecks([](const std::string&) { return false; });
}

// Each item gets the test's answer for its stored bytes; no change here passes on to other items.
void TMarkerExtensionList::SetChecks(const std::function<bool(const std::string& extension)>& checked)
{
    for (int row = 0; row < count(); ++row)
        item(row)->setCheckState(checked(Extension(*item(row))) ? Qt::Checked : Qt::Unchecked);
}

std::vector<std::string> TMarkerExtensionList::CheckedExtensions() const
{
    std::vector<std::string> extensions;
    for (int row = 0; row < count(); ++row)
        if (item(row)->checkState() == Qt::Checked)
            extensions.push_back(Extension(*item(row)));
    return extensions;
}

// Returns the stored bytes rather than the display text, so an extension that is not valid UTF-8
// comes back unchanged.
std::string TMarkerExtensionList::Extension(const QListWidgetItem& item)
{
    return BytesOf(item.data(kBytesRole));
}

} // namespace ts::gui
