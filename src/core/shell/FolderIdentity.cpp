/*
 * Holds walks up from a folder through ".." handles and compares each folder's device and inode
 * with those given to Add. It caches the answer for every folder it passed, so later walks stop
 * early at a known folder. Add clears that cache, since a new folder can change earlier answers.
 */
#include "shell/FolderIdentity.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ts {

namespace {

// O_PATH gives a handle for fstat and openat only, so folders without read permission can still be
// walked.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

} // namespace

int TFolderSet::Add(const std::string& folder)
{
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode))
        return ENOTDIR;
    folders_.emplace(info.st_dev, info.st_ino);
    known_.clear();
    return 0;
}

bool TFolderSet::Holds(const std::string& folder)
{
    if (folders_.empty())
        return false;
    int fd = open(folder.c_str(), kFolderFlags);
    std::vector<TKey> walked;
    bool held = false;
    while (fd >= 0) {
        struct stat info {};
        if (fstat(fd, &info) != 0)
            break;
        const TKey key(info.st_dev, info.st_ino);
        if (const auto known = known_.find(key); known != known_.end()) {
            held = known->second;
            break;
        }
        // At the root ".." opens the root again, so a repeated key ends the walk with no match.
        if (!walked.empty() && walked.back() == key)
            break; // the root is its own parent
        walked.push_back(key);
        if (folders_.contains(key)) {
            held = true;
            break;
        }
        const int parent = openat(fd, "..", kFolderFlags);
        close(fd);
        fd = parent;
    }
    if (fd >= 0)
        close(fd);
    // Every folder passed shares the walk's answer. A walk cut short by a failed open or fstat
    // records its folders as not held.
    for (const TKey& key : walked)
        known_[key] = held;
    return held;
}

} // namespace ts
