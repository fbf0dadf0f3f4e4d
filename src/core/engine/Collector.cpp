/*
 * Builds the record list of a search from the include folders, the chosen files and the library
 * tracks. TUseFileList::Collect creates a TFileCollector, walks each include folder breadth first,
 * then adds chosen files and library tracks by path, and ends with Finish. For each regular file
 * the walk tests the request's filter on name and size, and on dates and attributes when the
 * filter needs them. AddFile then stores the file with its details, stamp and change time and, for
 * enabled archives, its members. Folders are remembered by device and inode so each is listed
 * once; files are remembered the same way when one may be reached twice.
 */
#include "engine/Collector.h"

#include "engine/ArchiveKinds.h"
#include "engine/MediaReaders.h"
#include "engine/Progress.h"
#include "engine/UsePropertyFile.h"
#include "filter/SearchFilter.h"
#include "shell/DateTime.h"
#include "shell/Diverse.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <deque>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace ts {

namespace {

// The fields asked of statx; STATX_BTIME may be missing from the reply, which DetailsOf checks.
constexpr unsigned kStatxMask = STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_ATIME | STATX_BTIME | STATX_CTIME;

TFileDetails DetailsOf(const struct statx& info, std::string_view name, TLocalTimes& localTimes)
{
    const auto time = [&localTimes](const struct statx_timestamp& t) {
        return localTimes.ToDateTime(t.tv_sec, t.tv_nsec);
    };
    TFileDetails details;
    details.Modified = time(info.stx_mtime);
    details.Accessed = time(info.stx_atime);
    // Birth time where the file system records it, else 0.
    details.Created = (info.stx_mask & STATX_BTIME) ? time(info.stx_btime) : 0;
    // ReadOnly follows only the owner's write bit and Hidden a leading dot; SystemFile and
    // ArchiveBit keep their TFileDetails defaults.
    details.ReadOnly = (info.stx_mode & S_IWUSR) == 0;
    details.Hidden = !name.empty() && name.front() == '.';
    return details;
}

void ApplyDetails(TUseFileProperty& record, const TFileDetails& details)
{
    record.Created = details.Created;
    record.Modified = details.Modified;
    record.Accessed = details.Accessed;
    record.ReadOnly = details.ReadOnly;
    record.Hidden = details.Hidden;
    record.SystemFile = details.SystemFile;
    record.ArchiveBit = details.ArchiveBit;
}

// The folder text of a start entry: trimmed, ending with exactly one "/".
std::string StartFolder(const std::string& folder)
{
    // " /home/ann// " gives "/home/ann/", "/" stays "/", and blank text gives "/".
    std::string text(TrimBlanks(folder));
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text == "/" ? text : text + "/";
}

} // namespace

bool IsPseudoFileSystemFolder(std::string_view folder)
{
    // Only the folders themselves match, so "/proc/" is true and "/home/proc/" false; their
    // subfolders are not reached because the folder itself is not listed.
    for (const char* system : {"/proc/", "/sys/", "/dev/", "/run/"})
        if (folder == system)
            return true;
    return false;
}

TFileCollector::TFileCollector(TUseFileList& list, TProgress& progress, bool rememberEveryFile)
    : list_(list), progress_(progress), rememberEveryFile_(rememberEveryFile)
{
    // Excluded folders are put in the same form as walked folder texts, so IsSkippedFolder can
    // compare strings exactly.
    for (const std::string& folder : list.Request.PathsExclude)
        excluded_.push_back(StartFolder(folder));
    progress_.Bar = TProgressBar{0, 100, 0};
}

bool TFileCollector::IsSkippedFolder(const std::string& folder) const
{
    // Whole folder entries: /usr/ excluded leaves /home/ann/usr/ alone.
    if (std::find(excluded_.begin(), excluded_.end(), folder) != excluded_.end())
        return true;
    return IsPseudoFileSystemFolder(folder);
}

void TFileCollector::WalkFolder(const std::string& folder)
{
    // Breadth first: the subfolders found in one folder are queued behind those already waiting.
    std::deque<std::string> queue{StartFolder(folder)};
    std::vector<std::string> found;
    bool start = true;
    while (!queue.empty()) {
        const std::string current = std::move(queue.front());
        queue.pop_front();
        // The skip test runs as a folder leaves the queue, so a start folder can be excluded too.
        if (IsSkippedFolder(current))
            continue;
        found.clear();
        ListFolder(current, start, found);
        // Only the start folder is opened with start true, so only its disappearance is reported.
        start = false;
        for (std::string& sub : found)
            queue.push_back(std::move(sub));
    }
}

TFileCollector::TFolderHandle TFileCollector::OpenFolder(const std::string& folder, bool start)
{
    // Without O_NOFOLLOW a start folder that is a link is entered; subfolders reach the queue only
    // as folders, from d_type or from statx without following links.
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // A subfolder removed or replaced since its parent was listed hid nothing.
        if (start || (error != ENOENT && error != ENOTDIR))
            list_.Skipped.Add(folder, error);
        return {nullptr, &closedir};
    }
    struct stat own {};
    // A folder already listed, reached again by another path or given twice, is closed and yields
    // null with no skip entry. If fstat fails, the folder is listed without this check.
    if (fstat(fd, &own) == 0 && !seenFolders_.insert({own.st_dev, own.st_ino}).second) {
        close(fd);
        return {nullptr, &closedir};
    }
    // fdopendir takes over fd on success; on failure fd is closed here and the null handle is
    // returned.
    TFolderHandle dir(fdopendir(fd), &closedir);
    if (!dir) {
        const int error = errno;
        close(fd);
        list_.Skipped.Add(folder, error);
    }
    return dir;
}

void TFileCollector::ListFolder(const std::string& folder, bool start, std::vector<std::string>& subfolders)
{
    // Closed also when a tick stops the search.
    const TFolderHandle dir = OpenFolder(folder, start);
    if (!dir)
        return;
    const TSearchFilter& filter = list_.Filter();
    int entryError = 0; // the folder is kept once, however many of its entries fail
    for (;;) {
        // errno is cleared so that a null from readdir can be told apart: the end of the listing
        // leaves it 0, a read error sets it.
        errno = 0;
        const dirent* entry = readdir(dir.get());
        if (entry == nullptr) {
            // A read error replaces any earlier entry error; a clean end keeps that error.
            entryError = errno != 0 ? errno : entryError;
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            // "." and ".." are counted but never queued.
            CountEntry();
            continue;
        }
        // A DT_DIR type from the listing queues the folder without statx; DT_UNKNOWN and other
        // types go through statx below.
        if (entry->d_type == DT_DIR) {
            subfolders.push_back(folder + std::string(name) + "/");
            CountEntry();
            continue;
        }
        struct statx info {};
        if (statx(dirfd(dir.get()), entry->d_name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, kStatxMask, &info) != 0) {
            // Listed but not searchable (read without execute permission), say; a file
            // removed since the listing hid nothing.
            if (errno != ENOENT)
                entryError = errno;
        } else if (S_ISDIR(info.stx_mode)) {
            subfolders.push_back(folder + std::string(name) + "/");
        } else if (S_ISREG(info.stx_mode)) {
            const auto size = static_cast<std::int64_t>(info.stx_size);
            // Name and size are tested first, dates and attributes only when the filter needs
            // them; the details are made in any case because AddFile stores them.
            bool passes = filter.MatchName(name) && filter.MatchSize(size);
            const TFileDetails details = DetailsOf(info, name, localTimes_);
            if (passes && filter.NeedsDetails())
                passes = filter.MatchDate(details) && filter.MatchAttributes(details);
            // Reading, comparing and acting all go by the full path.
            if (passes && folder.size() + name.size() >= PATH_MAX)
                list_.Skipped.Add(folder + std::string(name), ENAMETOOLONG);
            else if (passes)
                AddFile(folder, name, info, details, true);
        }
        // Every entry counts toward progress, whether it passed, failed or is a link.
        CountEntry();
    }
    // The folder goes into Skipped once, with the last error met, however many entries failed.
    if (entryError != 0)
        list_.Skipped.Add(folder, entryError);
}

void TFileCollector::AddFile(const std::string& folder, std::string_view name, const struct statx& info,
                             const TFileDetails& details, bool openArchive)
{
    // The node id joins the device numbers and the inode; it keys seenFiles_ and fills the Stamp.
    const TNodeId id{makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino};
    // A file with one link is met once by the walk, since each folder is listed once. It is
    // remembered only when later paths may reach it (rememberEveryFile_) or it has more links.
    const bool remember = rememberEveryFile_ || info.stx_nlink > 1;
    // A node already added is dropped, so two hard links of one file give one record.
    if (remember && !seenFiles_.insert(id).second)
        return;
    const auto size = static_cast<std::int64_t>(info.stx_size);
    const std::int32_t index = list_.AddFile(FolderIndex(folder), name, kNoArchiveLink, size);
    ApplyDetails(list_[index], details);
    // Times are in nanoseconds: 2 s and 5 ns give 2000000005.
    list_[index].Stamp = TFileStamp(id.Device, id.Inode, info.stx_mtime.tv_sec * 1'000'000'000LL + info.stx_mtime.tv_nsec,
                                    info.stx_nlink);
    list_.SetChangedNs(index, info.stx_ctime.tv_sec * 1'000'000'000LL + info.stx_ctime.tv_nsec);
    // No path text per file unless archives are looked into.
    if (openArchive && !list_.Request.Archive.empty() && IsEnabledArchive(folder + std::string(name), list_.Request.Archive))
        AddArchiveMembers(index);
}

std::int32_t TFileCollector::FolderIndex(const std::string& folder)
{
    // Consecutive files of one folder reuse the cached index instead of calling Intern;
    // lastFolderIndex_ below 0 means nothing is cached yet.
    if (lastFolderIndex_ < 0 || folder != lastFolder_) {
        lastFolder_ = folder;
        lastFolderIndex_ = list_.Folders.Intern(folder);
    }
    return lastFolderIndex_;
}

void TFileCollector::AddArchiveMembers(std::int32_t archive)
{
    // An archive's ArchiveLink is its own index, and its members get that index as their link.
    list_[archive].ArchiveLink = archive;
    const std::string path = list_.FullPath(archive);
    // The members are added even when the listing was only partial.
    const TArcListing listing = MediaReaders().ListMembers(path);
    // The archive still takes part as a file; only what is inside it went unseen.
    if (listing.State == TArcListing::TState::NotOpened)
        list_.Skipped.Add(path, kArchiveNotOpened);
    else if (listing.State == TArcListing::TState::InPart)
        list_.Skipped.Add(path, kArchiveListedInPart);
    for (const TArcItem& member : listing.Members) {
        // ArcName is split at its last slash: "docs/a/readme.txt" gives folder "docs/a/" and name
        // "readme.txt", and "x.txt" gives an empty folder.
        const std::size_t slash = member.ArcName.rfind('/');
        const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
        list_.AddFile(std::string_view(member.ArcName).substr(0, nameStart),
                      std::string_view(member.ArcName).substr(nameStart), archive, member.ArcSize);
    }
}

void TFileCollector::AddFileByPath(const std::string& path, TPathSource source)
{
    // Trimmed like a start folder, but no slash is added: "/music/a.mp3/" becomes "/music/a.mp3".
    std::string text(TrimBlanks(path));
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    // A path with no slash has an empty folder and is looked up by statx from the working
    // directory.
    const std::size_t slash = text.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);

    struct statx info {};
    if (statx(AT_FDCWD, text.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, kStatxMask, &info) != 0) {
        // A file removed since it was chosen or listed in the library hid nothing.
        if (const int error = errno; error != ENOENT && error != ENOTDIR)
            list_.Skipped.Add(text, error);
    } else if (S_ISREG(info.stx_mode)) {
        // For a chosen file the test also rejects one already in the list by this exact path; the
        // same file reached by another path is caught by seenFiles_ in AddFile.
        const bool chosen = source == TPathSource::ChosenFile;
        // Library tracks pass neither the user filter nor the archive recognition.
        if (!chosen
            || (list_.Filter().Alternatives.Match(name, static_cast<std::int64_t>(info.stx_size))
                && list_.IndexOfPath(text) == -1))
            AddFile(folder, name, info, DetailsOf(info, name, localTimes_), chosen);
    }
    // Counted whether added or not, so every given path moves the progress.
    CountEntry();
}

void TFileCollector::AddLibraryTracks(const std::string& libraryFile)
{
    std::vector<std::string> tracks;
    try {
        // When LibraryTrackPaths throws, tracks stays empty and no track is added.
        tracks = MediaReaders().LibraryTrackPaths(libraryFile);
    } catch (const std::exception& error) {
        // The search goes on without the library.
        progress_.Warning(TCodedText::Of(error));
    }
    for (const std::string& track : tracks)
        AddFileByPath(track, TPathSource::LibraryTrack);
}

void TFileCollector::CountEntry()
{
    ++entries_;
    if (entries_ % 50 != 0)
        return;
    // The position grows with the logarithm: 50 entries give round(ln 51) = 4, so 24, and 1000
    // entries give 7, so 42. A value above Maximum - 5 (95 here) leaves the bar unchanged.
    const auto position = static_cast<std::int64_t>(std::lround(std::log(static_cast<double>(entries_ + 1)))) * 6;
    if (position <= progress_.Bar.Maximum - 5)
        progress_.Bar.Position = position;
    progress_.Tick(" (" + std::to_string(entries_) + ")");
}

void TFileCollector::Finish()
{
    // A last tick without a count follows the every-50 ticks of CountEntry.
    progress_.Tick("");
}

void TUseFileList::Collect(const std::vector<std::string>* chosenFiles, TProgress& progress)
{
    // The filter is validated before any folder is listed.
    filter_.Validate();
    // Files added after the walk must be recognised when the walk found them already.
    const bool later = (chosenFiles != nullptr && !chosenFiles->empty()) || UseITunes;
    // later becomes rememberEveryFile: when chosen files or library tracks follow, every walked
    // file is remembered, so one reached again by path is not added twice.
    TFileCollector collector(*this, progress, later);
    // Include folders come first, then chosen files, then library tracks; this order lets the
    // later additions find walked files in seenFiles_.
    for (const std::string& folder : Request.PathsInclude)
        collector.WalkFolder(folder);
    if (chosenFiles)
        for (const std::string& path : *chosenFiles)
            collector.AddFileByPath(path, TFileCollector::TPathSource::ChosenFile);
    if (UseITunes)
        collector.AddLibraryTracks(LibraryFile);
    collector.Finish();
}

} // namespace ts
