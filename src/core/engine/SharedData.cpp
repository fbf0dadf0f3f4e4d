/*
 * Finds files inside each same-content group that hold one copy of their data: either the same
 * device and inode, or equal lists of shared extents on one device. FindSharedData cuts the
 * content rows into runs of one group and passes each run to TSharedDataFinder. The finder joins
 * matching files in the union-find TSets and records each set of two or more in list.SharedData.
 * Extents come from ForEachExtent, which pages through FIEMAP 64 extents at a time.
 */
#include "engine/SharedData.h"

#include "engine/GroupRows.h"
#include "engine/SearchMethods.h"
#include "engine/UsePropertyFile.h"
#include "shell/OpenFolder.h"

#include <algorithm>
#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <map>
#include <optional>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ts {

namespace {

struct TExtent {
    std::uint64_t Logical;
    std::uint64_t Physical;
    std::uint64_t Length;
    auto operator<=>(const TExtent&) const = default;
};

// The extents of a file every block of which the file system flags as shared, adjacent
// ones joined (two files may see one run of blocks in different pieces); empty when
// some block is its own or has no known place.
std::vector<TExtent> SharedExtents(int fd)
{
    // Extents without a fixed physical place cannot be compared by address, so any one of them
    // rules the file out.
    constexpr std::uint32_t kNoPlace = FIEMAP_EXTENT_UNKNOWN | FIEMAP_EXTENT_DELALLOC | FIEMAP_EXTENT_ENCODED
        | FIEMAP_EXTENT_DATA_INLINE | FIEMAP_EXTENT_DATA_TAIL | FIEMAP_EXTENT_UNWRITTEN;
    std::vector<TExtent> extents;
    bool allShared = true;
    const bool told = ForEachExtent(fd, false, [&](const fiemap_extent& extent) {
        if ((extent.fe_flags & FIEMAP_EXTENT_SHARED) == 0 || (extent.fe_flags & kNoPlace) != 0) {
            allShared = false;
            return false;
        }
        // Pieces that are adjacent both logically and physically are joined, so one run reported
        // in two pieces equals the same run reported whole: [0,4K) at 100K plus [4K,8K) at 104K
        // becomes [0,8K) at 100K.
        if (!extents.empty() && extents.back().Logical + extents.back().Length == extent.fe_logical
            && extents.back().Physical + extents.back().Length == extent.fe_physical)
            extents.back().Length += extent.fe_length;
        else
            extents.push_back({extent.fe_logical, extent.fe_physical, extent.fe_length});
        return true;
    });
    // A failed FIEMAP or a single unshared extent gives an empty list, which the caller treats as
    // nothing to compare.
    if (!told || !allShared)
        extents.clear();
    return extents;
}

// Only these share blocks between files.
bool CanShareBlocks(const std::string& path)
{
    struct statfs info {};
    if (statfs(path.c_str(), &info) != 0)
        return false;
    const auto kind = static_cast<unsigned long>(info.f_type);
    return kind == XFS_SUPER_MAGIC || kind == BTRFS_SUPER_MAGIC;
}

// Joins members into sets, smallest index first.
class TSets {
public:
    explicit TSets(std::size_t count) : parent_(count)
    {
        for (std::size_t i = 0; i < count; ++i)
            parent_[i] = i;
    }
    std::size_t Root(std::size_t i)
    {
        while (parent_[i] != i)
            i = parent_[i] = parent_[parent_[i]];
        return i;
    }
    void Join(std::size_t a, std::size_t b)
    {
        a = Root(a);
        b = Root(b);
        if (a != b)
            parent_[std::max(a, b)] = std::min(a, b);
    }

private:
    std::vector<std::size_t> parent_;
};

class TSharedDataFinder {
public:
    explicit TSharedDataFinder(TUseFileList& list) : list_(list) {}

    void Group(const std::vector<std::int32_t>& members)
    {
        std::vector<std::int32_t> files;
        for (const std::int32_t index : members) {
            const TUseFileProperty& record = list_[index];
            // Archive members, removed records and empty files are skipped. With fewer than two
            // files left there is nothing to pair.
            if (!record.IsArchiveMember(index) && !record.Removed && record.Item.Size > 0)
                files.push_back(index);
        }
        if (files.size() < 2)
            return;
        TSets sets(files.size());
        std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> inodes;
        std::map<std::pair<std::uint64_t, std::vector<TExtent>>, std::size_t> blocks;
        for (std::size_t k = 0; k < files.size(); ++k) {
            std::optional<TFileDescriptor> fd;
            std::uint64_t device = list_[files[k]].Stamp.Device;
            std::uint64_t inode = list_[files[k]].Stamp.Inode;
            const std::string& path = list_.FullPath(files[k], path_);
            if (!list_[files[k]].Stamp.Known()) { // a loaded result: no walk saw it
                fd.emplace(Open(path));
                struct stat info {};
                // A file that cannot be opened or is not a regular file is skipped and stays alone
                // in its own set.
                if (fd->Get() < 0 || fstat(fd->Get(), &info) != 0 || !S_ISREG(info.st_mode))
                    continue;
                device = info.st_dev;
                inode = info.st_ino;
            }
            // A (device, inode) pair seen before is a hard link, so the file joins that set
            // without asking for extents.
            if (const auto [at, added] = inodes.try_emplace({device, inode}, k); !added) {
                sets.Join(at->second, k);
                continue;
            }
            if (!CanShare(device, path))
                continue;
            if (!fd)
                fd.emplace(Open(path));
            if (fd->Get() < 0)
                continue;
            std::vector<TExtent> extents = SharedExtents(fd->Get());
            if (extents.empty())
                continue;
            // Blocks match only when the device and the whole joined extent list are equal,
            // logical offsets included.
            if (const auto [at, added] = blocks.try_emplace({device, std::move(extents)}, k); !added)
                sets.Join(at->second, k);
        }
        std::map<std::size_t, std::size_t> sizes;
        for (std::size_t k = 0; k < files.size(); ++k)
            ++sizes[sets.Root(k)];
        // Only sets of two or more are recorded. The set number is the root index plus nextSet_,
        // and nextSet_ grows by each group's file count, so numbers from different groups never
        // collide.
        for (std::size_t k = 0; k < files.size(); ++k)
            if (const std::size_t root = sets.Root(k); sizes[root] > 1)
                list_.SharedData.Add(files[k], nextSet_ + static_cast<std::int32_t>(root));
        nextSet_ += static_cast<std::int32_t>(files.size());
    }

private:
    static int Open(const std::string& path)
    {
        return open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    }

    bool CanShare(std::uint64_t device, const std::string& path)
    {
        const auto found = canShare_.find(device);
        if (found != canShare_.end())
            return found->second;
        // The statfs answer is cached per device, so the first path seen on a device decides for
        // all its files.
        return canShare_[device] = CanShareBlocks(path);
    }

    TUseFileList& list_;
    std::map<std::uint64_t, bool> canShare_;
    std::int32_t nextSet_ = 0;
    std::string path_;
};

} // namespace

bool ForEachExtent(int fd, bool sync, const std::function<bool(const fiemap_extent&)>& each)
{
    constexpr unsigned kExtents = 64;
    std::vector<char> buffer(sizeof(fiemap) + kExtents * sizeof(fiemap_extent));
    auto* map = reinterpret_cast<fiemap*>(buffer.data());
    for (std::uint64_t start = 0;;) {
        std::fill(buffer.begin(), buffer.end(), 0);
        map->fm_start = start;
        map->fm_length = FIEMAP_MAX_OFFSET - start;
        map->fm_flags = sync ? FIEMAP_FLAG_SYNC : 0;
        map->fm_extent_count = kExtents;
        if (ioctl(fd, FS_IOC_FIEMAP, map) != 0)
            return false;
        // No mapped extents past start ends the walk successfully, as for an empty file.
        if (map->fm_mapped_extents == 0)
            return true;
        for (unsigned i = 0; i < map->fm_mapped_extents; ++i) {
            const fiemap_extent& extent = map->fm_extents[i];
            if (!each(extent) || (extent.fe_flags & FIEMAP_EXTENT_LAST) != 0)
                return true;
            // The next call starts after the last extent seen. The loop ends only on
            // FIEMAP_EXTENT_LAST, a false from each, no extents, or an ioctl error.
            start = extent.fe_logical + extent.fe_length;
        }
    }
}

void FindSharedData(TUseFileList& list, const TGroupRows& rows)
{
    list.SharedData.Clear();
    TSharedDataFinder finder(list);
    const std::vector<std::int32_t>& content = rows.Rows(smContent);
    std::vector<std::int32_t> members;
    for (std::size_t k = 0; k < content.size(); ++k) {
        members.push_back(content[k]);
        // A run of rows sharing one content group number is handled as one group, and it ends
        // where the next row's group differs or the rows end.
        if (k + 1 == content.size()
            || list[content[k + 1]].Viewed.GroupOf(smContent) != list[content[k]].Viewed.GroupOf(smContent)) {
            finder.Group(members);
            members.clear();
        }
    }
}

} // namespace ts
