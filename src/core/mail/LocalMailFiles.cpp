/*
 * Builds a local store's folder list from path names, and reads whole mail files and folder
 * listings. Add walks or creates one node per name, so parents missing from the store appear as
 * placeholder folders. Folders walks the tree depth first and gives each folder the index of its
 * parent in the output vector. ReadMailFile and ListFolder wrap POSIX calls and report failure by
 * a false result or an empty list.
 */
#include "mail/LocalMailFiles.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace ts {

void TMailFolderTree::Add(const std::vector<std::string>& names, const std::string& folderId, bool first)
{
    TNode* node = &top_;
    std::string id;
    for (const std::string& name : names) {
        // The id is the names joined by slashes: for {"a", "b"} it is "a" at the first step and
        // "a/b" at the second.
        id += (id.empty() ? "" : "/") + name;
        auto& child = node->Children[name];
        if (!child) {
            child = std::make_unique<TNode>();
            child->FolderId = "\x01" + id; // a parent of its own: no such folder in the store
        }
        node = child.get();
    }
    // A folder added after one of its children replaces the placeholder identifier that child
    // created; adding the same names twice keeps the last identifier.
    node->FolderId = folderId;
    node->First = first;
}

std::vector<TMailFolder> TMailFolderTree::Folders() const
{
    std::vector<TMailFolder> folders;
    // -1 is the parent index of top-level folders; their paths start with "/", so "a" gets "/a"
    // and its child "b" gets "/a/b".
    Emit(top_, -1, std::string(), folders);
    return folders;
}

void TMailFolderTree::Emit(const TNode& node, int parent, const std::string& path, std::vector<TMailFolder>& out)
{
    std::vector<const std::pair<const std::string, std::unique_ptr<TNode>>*> children;
    for (const auto& child : node.Children)
        children.push_back(&child);
    // Map order is by name; stable_partition moves the First children ahead and keeps name order
    // within each part, so a, b (first), c gives b, a, c.
    std::stable_partition(children.begin(), children.end(), [](const auto* child) { return child->second->First; });
    for (const auto* child : children) {
        // Taken before push_back, this is the new folder's own index, which its children receive
        // as their parent.
        const int index = static_cast<int>(out.size());
        out.push_back(TMailFolder{child->first, child->second->FolderId, path + "/" + child->first, parent});
        Emit(*child->second, index, out.back().Path, out);
    }
}

bool ReadMailFile(const std::string& path, std::string& bytes)
{
    bytes.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // errno is saved around close, which may change it; at end of file got is 0 and the
            // result is true.
            const int error = errno;
            close(fd);
            errno = error;
            return got == 0;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

std::vector<std::string> ListFolder(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    closedir(dir);
    // readdir gives no set order, so the names are sorted bytewise.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace ts
