#pragma once
// Folders known by device and inode: a folder reached through a symbolic link or a
// bind mount is the same folder, whatever its path text says.

#include <map>
#include <set>
#include <string>
#include <sys/types.h>
#include <utility>

namespace ts {

class TFolderSet {
public:
    // A folder as the user named it (links on the way followed). 0 or the errno.
    int Add(const std::string& folder);
    bool Empty() const { return folders_.empty(); }
    // Whether the folder, or a folder above it as the system goes up (".."), is one of
    // the set. Each folder on the way is looked at once per set. A folder that cannot be
    // opened is not held.
    bool Holds(const std::string& folder);

private:
    using TKey = std::pair<dev_t, ino_t>;
    std::set<TKey> folders_;
    std::map<TKey, bool> known_; // folders walked so far: held or not
};

} // namespace ts
