/*
 * Supports the search for copies of chosen files. ChosenFileOf and ListFolderFiles turn the user's
 * picks into paths with sizes. BuildAlternativeList turns these into an OR filter of sizes and
 * masks, which the collector tests chosen files against. MarkChosen flags the records that are
 * chosen files, by path or by device and inode, and PruneToChosen uses those flags to keep, per
 * method, only the groups holding a flagged record.
 */
#include "engine/ChosenFiles.h"

#include "engine/Collector.h"
#include "engine/GroupRows.h"
#include "engine/MediaReaders.h"
#include "engine/SearchMethods.h"
#include "engine/UsePropertyFile.h"
#include "filter/FileGroupExt.h"
#include "filter/SearchFilter.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ts {

namespace {

using TNode = std::pair<dev_t, ino_t>;

// {".APE", ".FLAC"} gives "*.APE;*.FLAC"; no extensions give an empty string.
std::string JoinMasks(const std::vector<std::string>& extensions)
{
    std::string masks;
    for (const std::string& extension : extensions)
        masks += (masks.empty() ? "*" : ";*") + extension;
    return masks;
}

bool AnyMatches(const std::vector<TChosenFile>& chosen, const std::string& masks)
{
    return std::any_of(chosen.begin(), chosen.end(),
                       [&](const TChosenFile& file) { return MatchesMaskList(file.Path, masks); });
}

void AppendMasks(std::string& masks, const std::string& more)
{
    // A separator is added only between two non-empty parts: "*.MP3" and "*.JPG" give
    // "*.MP3;*.JPG", and an empty list just takes the new masks.
    masks += (masks.empty() || masks.back() == ';' ? "" : ";") + more;
}

// Depth first: a folder is entered as soon as it is met.
void ListInto(const std::string& folder, const std::function<bool()>& cancelled, std::vector<TChosenFile>& found,
              bool& stop)
{
    if (IsPseudoFileSystemFolder(folder))
        return;
    // O_NOFOLLOW refuses a folder that is a link, so a link never leads the walk elsewhere.
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return;
    // On success the DIR owns fd and closedir closes it; only the failure path below closes fd
    // itself.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(fdopendir(fd), &closedir);
    if (!dir) {
        close(fd);
        return;
    }
    while (!stop) {
        const dirent* entry = readdir(dir.get());
        if (entry == nullptr)
            return;
        const std::string name = entry->d_name;
        struct stat info {};
        // With AT_SYMLINK_NOFOLLOW a link shows as a link, which is neither folder nor regular
        // file and is passed over; an entry that fails fstatat is passed over too.
        if (name != "." && name != ".." && fstatat(dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISDIR(info.st_mode))
                ListInto(folder + name + "/", cancelled, found, stop);
            else if (S_ISREG(info.st_mode))
                found.push_back({folder + name, static_cast<std::int64_t>(info.st_size)});
        }
        // stop is shared by every level of the recursion, so one cancel ends all enclosing loops.
        stop = stop || cancelled();
    }
}

} // namespace

TChosenFile ChosenFileOf(const std::string& path)
{
    TChosenFile file{path, -1};
    struct stat info {};
    // Only a link is resolved. If realpath fails, the link's own path is kept, and the lstat below
    // then finds a link and leaves Size -1.
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        const std::unique_ptr<char, decltype(&std::free)> target(realpath(path.c_str(), nullptr), &std::free);
        if (target)
            file.Path = target.get();
    }
    if (lstat(file.Path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        file.Size = static_cast<std::int64_t>(info.st_size);
    return file;
}

std::vector<TChosenFile> ListFolderFiles(const std::string& folder, const std::function<bool()>& cancelled)
{
    std::vector<TChosenFile> found;
    bool stop = false;
    std::string start = folder;
    // Trailing slashes are removed and "/" itself stays: "/data//" starts at "/data/", and an
    // empty folder becomes "/".
    while (start.size() > 1 && start.back() == '/')
        start.pop_back();
    ListInto(start == "/" ? start : start + "/", cancelled, found, stop);
    return found;
}

std::string MusicMaskList()
{
    return JoinMasks(MusicExtensions());
}

void BuildAlternativeList(TFilterOr& alternatives, const std::vector<TChosenFile>& chosen, const TMethodSet& methods)
{
    alternatives.Clear();
    // With the property method the list is left cleared, with no size or mask.
    if (methods.Contains(smProperty))
        return;
    if (methods.Contains(smContent))
        for (const TChosenFile& file : chosen)
            alternatives.AddSize(file.Size);
    if (methods.Contains(smMusicTag)) {
        const std::string music = MusicMaskList();
        // Masks of a kind are added only when some chosen file is of that kind, so a search for
        // pictures lets no music through.
        if (AnyMatches(chosen, music))
            AppendMasks(alternatives.Masks, music);
    }
    if (methods.Contains(smImage)) {
        const std::string images = ImageMaskList(MediaReaders().ImageExtensions());
        if (AnyMatches(chosen, images))
            AppendMasks(alternatives.Masks, images);
    }
}

void MarkChosen(TUseFileList& list, const std::vector<std::string>& chosenPaths)
{
    // Paths are compared exactly as given, without resolving.
    const std::set<std::string> paths(chosenPaths.begin(), chosenPaths.end());
    // A chosen file inside a searched folder was collected once, by the walk, perhaps
    // by another path (a linked folder): it is known by its node too.
    std::set<TNode> nodes;
    for (const std::string& path : chosenPaths) {
        struct stat info {};
        // Only regular files give a node; a missing or non-regular path is matched by its text
        // alone.
        if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            nodes.insert({info.st_dev, info.st_ino});
    }
    std::string path;
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        TUseFileProperty& record = list[i];
        // Archive members are never marked.
        if (record.IsArchiveMember(i))
            continue;
        // The node test needs a known Stamp; records without one are matched by full path only.
        const bool sameNode = record.Stamp.Known()
            && nodes.contains({static_cast<dev_t>(record.Stamp.Device), static_cast<ino_t>(record.Stamp.Inode)});
        if (sameNode || paths.contains(list.FullPath(i, path)))
            record.Chosen = true;
    }
}

void PruneToChosen(TUseFileList& list, TGroupRows& rows)
{
    for (int method = kFirstMethod; method <= kLastMethod; ++method) {
        std::set<std::int32_t> chosenGroups;
        // First pass: the groups of this method that hold at least one chosen record.
        for (const std::int32_t index : rows.Rows(method))
            if (list[index].Chosen)
                chosenGroups.insert(list[index].Viewed.GroupOf(method));
        std::vector<std::int32_t> kept;
        for (const std::int32_t index : rows.Rows(method)) {
            if (chosenGroups.contains(list[index].Viewed.GroupOf(method)))
                kept.push_back(index);
            else
                list[index].Viewed.SetGroup(method, -1);
        }
        // The rows are rebuilt from kept, in their earlier order.
        rows.Clear(method);
        for (const std::int32_t index : kept)
            rows.AddRow(method, index);
    }
    // Every folder's print is reset, since folder duplicates do not count in this task.
    for (std::int32_t f = 0; f < list.Folders.Count(); ++f)
        list.Folders.Print(f).Reset();
}

} // namespace ts
