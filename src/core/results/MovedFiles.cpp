/*
 * Moves files into a target folder and puts them back. TMovedManifest appends one line per moved
 * file (XXH3 in hex, size, escaped former path) to a record file in that folder and reads the
 * record back into a map keyed by former path. ListMovedFiles walks the moved-files folder,
 * reporting each folder before its contents, and checks each file against the record and its
 * former place. TRestoreRun reopens every entry without following links, checks it against the
 * record and the former folder, and hands the move to a TMoveBatch through TPendingLines.
 * FindStaleStaging and RemoveStaleStaging deal with unrecorded staging-named files.
 */
#include "results/MovedFiles.h"

#include "engine/Progress.h"
#include "engine/UsePropertyFile.h"
#include "results/FileTransfer.h"
#include "shell/Diverse.h"
#include "shell/FolderChecks.h"
#include "shell/FolderIdentity.h"
#include "shell/OpenFolder.h"

#include <xxhash.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace ts {

namespace {

// The heading is written only into an empty record. Read skips every line that starts with '#'.
constexpr char kManifestHeading[] = "# Twin Sifter: files moved here, one a line: XXH3, size, former path\n";

struct TDirectoryEntry {
    std::string Name;
    mode_t Mode = 0;
    std::int64_t Size = 0;
};

// Every entry of a folder, in the order the listing gives them, links not followed.
std::vector<TDirectoryEntry> ReadFolder(const std::string& folder)
{
    std::vector<TDirectoryEntry> entries;
    // O_NOFOLLOW makes the open fail when the folder itself is a symbolic link; that case gives an
    // empty list, like an unreadable folder.
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return entries;
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        close(fd);
        return entries;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat info {};
        // An entry whose fstatat fails is dropped silently. Its size is st_size as reported,
        // without following links.
        if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0)
            entries.push_back({name, info.st_mode, static_cast<std::int64_t>(info.st_size)});
    }
    closedir(dir);
    return entries;
}

// A path of the record: backslash and line break escaped, so that one line is one file.
std::string EscapeLine(const std::string& path)
{
    // A path "a\b" becomes "a\\b", and a line break becomes the two characters "\n". A path
    // therefore never ends a record line early.
    std::string text;
    for (const char c : path) {
        if (c == '\\')
            text += "\\\\";
        else if (c == '\n')
            text += "\\n";
        else
            text += c;
    }
    return text;
}

bool UnescapeLine(std::string_view text, std::string& path)
{
    path.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            path += text[i];
            continue;
        }
        // A lone trailing backslash, or a backslash before anything other than 'n' or '\', rejects
        // the whole line.
        if (++i == text.size())
            return false;
        if (text[i] == 'n')
            path += '\n';
        else if (text[i] == '\\')
            path += '\\';
        else
            return false;
    }
    return true;
}

bool ParseManifestLine(std::string_view line, std::string& path, TManifestEntry& entry)
{
    // Only the first two spaces split the line, so the path may hold spaces. "00000000000000ff 12
    // /home/a b.txt" gives hash 255, size 12 and path "/home/a b.txt".
    const std::size_t first = line.find(' ');
    const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (second == std::string_view::npos)
        return false;
    const auto hash = std::from_chars(line.data(), line.data() + first, entry.Xxh3, 16);
    const auto size = std::from_chars(line.data() + first + 1, line.data() + second, entry.Size);
    // Both numbers must end exactly at their spaces, the path must unescape cleanly, and it must
    // be absolute; otherwise Read ignores the line.
    return hash.ec == std::errc() && hash.ptr == line.data() + first && size.ec == std::errc()
        && size.ptr == line.data() + second && UnescapeLine(line.substr(second + 1), path) && !path.empty()
        && path.front() == '/';
}

bool WriteWhole(int fd, const std::string& text)
{
    std::size_t done = 0;
    // Short writes are continued and EINTR is retried. On false, errno still holds the failed
    // write's error, which callers return.
    while (done < text.size()) {
        const ssize_t written = write(fd, text.data() + done, text.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Reads the record once at construction. next_ counts the rows handed to add_, so a folder's
// index, taken just before its add_ call, is its position in that sequence and serves as Parent
// for what lies inside it.
class TMovedFilesLister {
public:
    TMovedFilesLister(std::string root, const std::function<void(const TRestoreEntry&)>& add,
                      const std::function<void(const TRestoreEntry&)>& skipped, const std::atomic<bool>& stop)
        : root_(std::move(root)), add_(add), skipped_(skipped), stop_(stop), record_(TMovedManifest::Read(root_))
    {
    }

    void List(const std::string& folder, std::int32_t parent, std::int32_t depth)
    {
        // The entries are read once and walked twice: first the folders, each followed at once by
        // its whole subtree, then the non-folder entries.
        const std::vector<TDirectoryEntry> entries = ReadFolder(folder);
        for (const TDirectoryEntry& entry : entries) {
            if (stop_)
                return;
            if (!S_ISDIR(entry.Mode))
                continue;
            // A folder's EntryPath ends with "/", so the recursive call appends names to it
            // directly.
            TRestoreEntry row = Row(folder + entry.Name + "/", parent, depth);
            // The top-level folders name folders at the root, which the folder check required.
            if (depth > 0 && !IsFolder(row.FormerPath))
                row.RowState = TRestoreRowState::FolderGone;
            const std::int32_t index = next_++;
            add_(row);
            List(row.EntryPath, index, depth + 1);
        }
        for (const TDirectoryEntry& entry : entries) {
            if (stop_)
                return;
            // Only at depth 0 is a regular file with the record's name hidden; deeper down, a file
            // of that name is listed like any other.
            if (S_ISDIR(entry.Mode) || (depth == 0 && entry.Name == kMovedManifestName && S_ISREG(entry.Mode)))
                continue;
            TRestoreEntry row = Row(folder + entry.Name, parent, depth);
            row.IsFile = true;
            row.FileSize = entry.Size;
            const auto listed = record_.find(row.FormerPath);
            if (listed != record_.end()) {
                // A listed file whose size differs is NotAsMoved. The recorded hash is still
                // copied, for the comparison made at restore.
                row.Listed = listed->second.Size == entry.Size ? TListedState::Listed : TListedState::NotAsMoved;
                row.Xxh3 = listed->second.Xxh3;
            }
            if (S_ISLNK(entry.Mode))
                row.Skipped = TSkippedEntry::Link;
            else if (!S_ISREG(entry.Mode))
                row.Skipped = TSkippedEntry::Special;
            else if (IsStagingName(entry.Name) && listed == record_.end())
                row.Skipped = TSkippedEntry::Staging;
            if (row.Skipped != TSkippedEntry::None) {
                if (skipped_)
                    skipped_(row);
                continue;
            }
            // A row whose former path is taken now is still added, marked FileExists.
            if (PathExists(row.FormerPath))
                row.RowState = TRestoreRowState::FileExists;
            ++next_;
            add_(row);
        }
    }

private:
    TRestoreEntry Row(std::string entryPath, std::int32_t parent, std::int32_t depth) const
    {
        TRestoreEntry row;
        // With root "/m/" and entry "/m/home/a.txt", the former path is "/home/a.txt".
        row.FormerPath = RestorePathOf(root_, entryPath);
        row.EntryPath = std::move(entryPath);
        row.Parent = parent;
        row.Depth = depth;
        return row;
    }

    std::string root_;
    const std::function<void(const TRestoreEntry&)>& add_;
    const std::function<void(const TRestoreEntry&)>& skipped_;
    const std::atomic<bool>& stop_;
    std::map<std::string, TManifestEntry> record_;
    std::int32_t next_ = 0;
};

// How the former folder stands, found without following any link.
struct TFormerFolder {
    enum class TState { Exists, Missing, Link, NotFolder, Failed } State = TState::Failed;
    std::string Where; // the first folder that is missing, a link or no folder
    int Error = 0;
    TOpenFolder Folder; // when it exists
};

// Walks from "/" one name at a time. Each name is checked with fstatat without following links,
// then opened below the level before. For "/home/u/x/" with "u" a link, the result is Link with
// Where "/home/u/". If opening "/" or a level fails, State stays Failed and Error holds the errno.
TFormerFolder InspectFormerFolder(const std::string& folder)
{
    TFormerFolder result;
    if ((result.Error = TOpenFolder::Open("/", result.Folder)) != 0)
        return result;
    std::size_t start = 1;
    while (start < folder.size()) {
        const std::size_t end = folder.find('/', start);
        const std::string name = folder.substr(start, end - start);
        result.Where = folder.substr(0, end + 1);
        start = end + 1;
        struct stat info {};
        if (fstatat(result.Folder.Fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            result.Error = errno;
            result.State = result.Error == ENOENT ? TFormerFolder::TState::Missing : TFormerFolder::TState::Failed;
            return result;
        }
        if (S_ISLNK(info.st_mode) || !S_ISDIR(info.st_mode)) {
            result.State = S_ISLNK(info.st_mode) ? TFormerFolder::TState::Link : TFormerFolder::TState::NotFolder;
            return result;
        }
        TOpenFolder next;
        if ((result.Error = result.Folder.OpenBelow(name, false, next)) != 0)
            return result;
        result.Folder = std::move(next);
    }
    // Where names a problem folder only, so it is cleared on success.
    result.Where.clear();
    result.State = TFormerFolder::TState::Exists;
    return result;
}

// The line's problem for a former folder that cannot take the file; false when it can.
bool FormerFolderProblem(const TFormerFolder& former, const TRestoreOptions& options, TActionLine& line)
{
    switch (former.State) {
    case TFormerFolder::TState::Exists:
        return false;
    case TFormerFolder::TState::Missing:
        // A missing folder is no problem when folders may be created.
        if (options.CreateFolders)
            return false;
        line.Problem = TActionProblem::FolderMissing;
        return true;
    case TFormerFolder::TState::Link:
        line.Problem = TActionProblem::FolderIsLink;
        line.Other = former.Where;
        return true;
    case TFormerFolder::TState::NotFolder:
        line.Problem = TActionProblem::FolderIsFile;
        line.Other = former.Where;
        return true;
    case TFormerFolder::TState::Failed:
        line.Problem = TActionProblem::SystemError;
        line.Message = std::strerror(former.Error);
        return true;
    }
    // This is reached only for a value outside the enumeration.
    return true;
}

std::string FileNameOf(const std::string& path)
{
    // When the path holds no '/', rfind's npos plus one wraps to 0 and the whole path is returned.
    return path.substr(path.rfind('/') + 1);
}

// The moved-files folder of an entry: the entry's path less the former path below "/".
std::string MovedRootOf(const TRestoreEntry& entry)
{
    // With EntryPath "/m/home/a.txt" (13 characters) and FormerPath "/home/a.txt" (11), the last
    // 10 characters are dropped, leaving "/m/".
    return entry.EntryPath.substr(0, entry.EntryPath.size() - (entry.FormerPath.size() - 1));
}

// The entry in the moved-files folder: opened without following a link below that
// folder (the folder itself is reached as the user named it).
struct TOpenedEntry {
    TAnchoredName Name;
    TFileState State;
    std::uint64_t Xxh3 = 0;
};

// 0, or the errno; problem set when the entry is no regular file any more.
int OpenEntry(const TRestoreEntry& entry, TOpenedEntry& out, TActionProblem& problem)
{
    const std::string root = MovedRootOf(entry);
    TOpenFolder moved;
    // The moved-files folder is opened following links; the folders below it are opened by
    // OpenBelow.
    if (const int error = TOpenFolder::OpenFollowing(root, moved); error != 0)
        return error;
    const std::string below = FolderOf(entry.EntryPath).substr(root.size());
    if (const int error = moved.OpenBelow(below, false, out.Name.Folder); error != 0)
        return error;
    out.Name.Name = FileNameOf(entry.EntryPath);
    // O_NOFOLLOW makes a final link fail with ELOOP, which is reported as SkippedLink. O_NONBLOCK
    // keeps the open of a FIFO from waiting for a writer.
    const int fd = openat(out.Name.Folder.Fd(), out.Name.Name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP)
            problem = TActionProblem::SkippedLink;
        return errno;
    }
    struct stat info {};
    int error = fstat(fd, &info) == 0 ? 0 : errno;
    // Anything but a regular file is refused with SkippedSpecial and EINVAL, before any hashing.
    if (error == 0 && !S_ISREG(info.st_mode)) {
        problem = TActionProblem::SkippedSpecial;
        error = EINVAL;
    }
    // The content is hashed only once the entry is known to be a regular file.
    if (error == 0)
        error = Xxh3OfOpenFile(fd, out.Xxh3);
    close(fd);
    out.State = TFileState::Of(info);
    return error;
}

// Whether the record lets the file go back; the line's problem or note otherwise.
bool ListedEnough(const TRestoreEntry& entry, const TOpenedEntry& opened, const TRestoreOptions& options,
                  TActionLine& line)
{
    const bool listed = entry.Listed != TListedState::Unlisted;
    // Passing needs a Listed entry whose recorded hash equals the file's current hash and whose
    // listed size equals the size found now. For example, a file grown since listing fails even
    // with a matching record line.
    if (listed && entry.Listed == TListedState::Listed && opened.Xxh3 == entry.Xxh3
        && opened.State.Size == entry.FileSize)
        return true;
    // With Unlisted set, a failed check only adds a note and the file goes back anyway.
    if (options.Unlisted) {
        line.Notes |= listed ? kNoteNotAsMoved : kNoteNotListed;
        return true;
    }
    line.Problem = listed ? TActionProblem::NotAsMoved : TActionProblem::NotListed;
    return false;
}

} // namespace

// --- the record

TMovedManifest::~TMovedManifest()
{
    if (fd_ >= 0) {
        // fdatasync runs before the close, so the appended lines reach the disk.
        fdatasync(fd_);
        close(fd_);
    }
}

int TMovedManifest::Open(const std::string& targetFolder)
{
    TOpenFolder folder;
    if (const int error = TOpenFolder::OpenFollowing(targetFolder, folder); error != 0)
        return error;
    folder_ = IncludeTrailingSlash(targetFolder);
    // The record is opened for appending, created with mode 0600 when absent. O_NOFOLLOW refuses a
    // link standing in its place.
    const int fd = openat(folder.Fd(), kMovedManifestName, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    struct stat info {};
    // The heading goes only into an empty file, so reopening an existing record just appends to
    // it.
    if (fstat(fd, &info) != 0 || (info.st_size == 0 && !WriteWhole(fd, kManifestHeading))) {
        const int error = errno;
        close(fd);
        return error;
    }
    // An earlier open record is closed only after the new one has opened successfully.
    if (fd_ >= 0)
        close(fd_);
    fd_ = fd;
    target_ = std::move(folder);
    return 0;
}

int TMovedManifest::AddMoved(const std::string& formerPath, const std::string& movedPath)
{
    if (fd_ < 0)
        return EBADF;
    // The moved path must lie under the folder given to Open, since it is reopened relative to
    // that folder.
    if (!StartsWith(movedPath, folder_))
        return EINVAL;
    TOpenFolder folder;
    // The moved file is reopened below the target without following links, and its actual content
    // is hashed for the line.
    if (const int error = target_.OpenBelow(FolderOf(movedPath).substr(folder_.size()), false, folder); error != 0)
        return error;
    const int fd = openat(folder.Fd(), FileNameOf(movedPath).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat info {};
    std::uint64_t hash = 0;
    int error = fstat(fd, &info) == 0 ? Xxh3OfOpenFile(fd, hash) : errno;
    close(fd);
    return error != 0 ? error : Add(formerPath, info.st_size, hash);
}

int TMovedManifest::Add(const std::string& formerPath, std::int64_t size, std::uint64_t xxh3)
{
    if (fd_ < 0)
        return EBADF;
    char hash[17];
    // to_chars writes lower-case hex without leading zeros, padded here to 16 digits: 0xff gives
    // "00000000000000ff".
    const auto end = std::to_chars(hash, hash + 16, xxh3, 16).ptr;
    const std::string text = std::string(16 - (end - hash), '0') + std::string(hash, end) + " "
        + std::to_string(size) + " " + EscapeLine(formerPath) + "\n";
    // One write per line: with O_APPEND a line is never split by another writer, and
    // a killed run loses at most the line it was writing.
    return WriteWhole(fd_, text) ? 0 : errno;
}

std::map<std::string, TManifestEntry> TMovedManifest::Read(const std::string& movedFolder)
{
    std::map<std::string, TManifestEntry> entries;
    TOpenFolder folder;
    if (TOpenFolder::OpenFollowing(movedFolder, folder) != 0)
        return entries;
    const int fd = openat(folder.Fd(), kMovedManifestName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return entries;
    std::string text;
    char buffer[65536];
    // A read error ends the loop, and the text read so far is still parsed.
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    std::size_t start = 0;
    // Only lines ending in '\n' are parsed, so a last line cut off by a killed run is ignored. A
    // later line for the same path overwrites an earlier one.
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        std::string path;
        TManifestEntry entry;
        if (!line.starts_with('#') && ParseManifestLine(line, path, entry))
            entries[path] = entry;
    }
    return entries;
}

int Xxh3OfOpenFile(int fd, std::uint64_t& hash)
{
    const std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> state(XXH3_createState(), &XXH3_freeState);
    if (!state)
        return ENOMEM;
    XXH3_64bits_reset(state.get());
    std::vector<char> buffer(1 << 20);
    // pread from offset 0 in 1 MiB pieces hashes the whole file whatever the descriptor's
    // position, and leaves that position as it was.
    for (off_t offset = 0;;) {
        const ssize_t got = pread(fd, buffer.data(), buffer.size(), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            break;
        XXH3_64bits_update(state.get(), buffer.data(), static_cast<std::size_t>(got));
        offset += got;
    }
    hash = XXH3_64bits_digest(state.get());
    return 0;
}

int Xxh3OfFile(const std::string& path, std::uint64_t& hash)
{
    TAnchoredName name;
    // AnchorPath opens the folder part. The final open with O_NOFOLLOW then fails when the file
    // itself is a link.
    if (const int error = AnchorPath(path, name); error != 0)
        return error;
    const int fd = openat(name.Folder.Fd(), name.Name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = Xxh3OfOpenFile(fd, hash);
    close(fd);
    return error;
}

// --- the listing

std::string RestorePathOf(const std::string& movedFolder, const std::string& entryPath)
{
    // A path outside the folder gives an empty string. movedFolder is expected to end with "/", so
    // that the remainder follows the added "/".
    if (!StartsWith(entryPath, movedFolder))
        return std::string();
    return "/" + entryPath.substr(movedFolder.size());
}

void ListMovedFiles(const std::string& movedFolder, const std::function<void(const TRestoreEntry&)>& add,
                    const std::atomic<bool>& stop, const std::function<void(const TRestoreEntry&)>& skipped)
{
    const std::string root = IncludeTrailingSlash(movedFolder);
    // The top call has parent -1 and depth 0, so top-level rows have no parent index.
    TMovedFilesLister(root, add, skipped, stop).List(root, -1, 0);
}

bool CheckRestoreTarget(const std::string& formerPath, const TRestoreOptions& options, TActionLine& line)
{
    line.Path = formerPath;
    const TFormerFolder former = InspectFormerFolder(FolderOf(formerPath));
    if (FormerFolderProblem(former, options, line))
        return false;
    // A missing folder that may be created holds no file, so there is nothing more to check.
    if (former.State == TFormerFolder::TState::Missing)
        return true;
    struct stat info {};
    // When fstatat fails, for example with ENOENT, the target name is taken as free.
    if (fstatat(former.Folder.Fd(), FileNameOf(formerPath).c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return true;
    // A folder in the way is never replaced. A file is replaced only when Replace is set, and the
    // line notes it.
    if (S_ISDIR(info.st_mode) || !options.Replace) {
        line.Problem = TActionProblem::TargetExists;
        return false;
    }
    line.Notes |= kNoteReplaced;
    return true;
}

// --- what an interrupted move left

TStaleStaging FindStaleStaging(const std::string& targetFolder)
{
    const std::string root = IncludeTrailingSlash(targetFolder);
    const std::map<std::string, TManifestEntry> record = TMovedManifest::Read(root);
    TStaleStaging stale;
    // Whether the folder holds nothing but leftovers.
    const std::function<bool(const std::string&)> walk = [&](const std::string& folder) {
        // walk is evaluated before "&& only", so every subfolder is still visited and its
        // leftovers collected after only has become false.
        bool only = true;
        for (const TDirectoryEntry& entry : ReadFolder(folder)) {
            const std::string path = folder + entry.Name;
            if (S_ISDIR(entry.Mode)) {
                only = walk(path + "/") && only;
            } else if (S_ISREG(entry.Mode) && IsStagingName(entry.Name)
                       && !record.contains(RestorePathOf(root, path))) {
                stale.Files.push_back(path);
            } else {
                only = false;
            }
        }
        return only;
    };
    stale.OnlyLeftovers = walk(root);
    return stale;
}

std::size_t RemoveStaleStaging(const std::string& targetFolder, const TStaleStaging& stale)
{
    const std::string root = IncludeTrailingSlash(targetFolder);
    TOpenFolder target;
    // The target is opened following links; each file's folder below it is opened without
    // following them.
    if (TOpenFolder::OpenFollowing(root, target) != 0)
        return 0;
    std::size_t removed = 0;
    std::set<std::string> folders; // below the target, ending with "/"
    for (const std::string& path : stale.Files) {
        if (!StartsWith(path, root))
            continue;
        const std::string below = FolderOf(path).substr(root.size());
        TOpenFolder folder;
        if (target.OpenBelow(below, false, folder) != 0)
            continue;
        // Still ours: a regular file of a staging name (never a link put there since).
        struct stat info {};
        const std::string name = FileNameOf(path);
        // Checked again just before unlinkat: only an entry that is still a regular file is
        // removed, so a link put there since stays.
        if (fstatat(folder.Fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)
            || unlinkat(folder.Fd(), name.c_str(), 0) != 0)
            continue;
        ++removed;
        // Every ancestor prefix of the removed file's folder is kept: "a/b/" adds "a/" and "a/b/".
        // The target itself is never added.
        for (std::size_t slash = below.find('/'); slash != std::string::npos; slash = below.find('/', slash + 1))
            folders.insert(below.substr(0, slash + 1));
    }
    // The deepest first; a folder that holds anything else stays (rmdir refuses it).
    std::vector<std::string> order(folders.begin(), folders.end());
    // Longer paths come first, so inner folders go before their parents.
    std::sort(order.begin(), order.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& below : order) {
        const std::string folder = below.substr(0, below.size() - 1);
        const std::size_t slash = folder.rfind('/');
        TOpenFolder parent;
        if (target.OpenBelow(slash == std::string::npos ? "" : folder.substr(0, slash + 1), false, parent) == 0)
            unlinkat(parent.Fd(), folder.substr(slash + 1).c_str(), AT_REMOVEDIR);
    }
    return removed;
}

bool TargetInsideSearch(const TUseFileList& list, const std::string& targetFolder)
{
    // The target counts as inside the search when a searched path holds it and no excluded path
    // does.
    TFolderSet searched, excluded;
    for (const std::string& folder : list.Request.PathsInclude)
        searched.Add(folder);
    for (const std::string& folder : list.Request.PathsExclude)
        excluded.Add(folder);
    return searched.Holds(targetFolder) && !excluded.Holds(targetFolder);
}

// --- the run

TRestoreRun::TRestoreRun(std::vector<TRestoreEntry> files, TRestoreOptions options, std::vector<TRestoreEntry> skipped)
    : files_(std::move(skipped)), options_(options)
{
    // Skipped entries come first, then the files. The item numbers in Run index this combined
    // vector.
    files_.insert(files_.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
}

TActionLine TRestoreRun::RestoreFile(const TRestoreEntry& entry, TMoveBatch& moves) const
{
    TActionLine line;
    line.Path = entry.FormerPath;
    line.Target = entry.FormerPath;
    switch (entry.Skipped) {
    case TSkippedEntry::None:
        break;
    case TSkippedEntry::Link:
        line.Problem = TActionProblem::SkippedLink;
        return line;
    case TSkippedEntry::Special:
        line.Problem = TActionProblem::SkippedSpecial;
        return line;
    case TSkippedEntry::Staging:
        line.Problem = TActionProblem::SkippedStaging;
        return line;
    }
    TOpenedEntry opened;
    // SystemError is the problem unless OpenEntry names a specific one.
    TActionProblem problem = TActionProblem::SystemError;
    if (const int error = OpenEntry(entry, opened, problem); error != 0) {
        line.Problem = problem;
        line.Message = std::strerror(error);
        return line;
    }
    // The record is checked before the former place. Either check may add notes to the line even
    // when it passes.
    if (!ListedEnough(entry, opened, options_, line) || !CheckRestoreTarget(entry.FormerPath, options_, line))
        return line;
    // A dry run stops after the checks and reports success without touching any file.
    if (dryRun_) {
        line.Ok = true;
        return line;
    }
    // The folders are made and opened again without following a link; one swapped in
    // since the check fails here.
    const std::string folder = FolderOf(entry.FormerPath);
    TAnchoredName target;
    TOpenFolder root;
    // The former folder is reopened from "/" without following links, and is created when
    // CreateFolders is set.
    int error = TOpenFolder::Open("/", root);
    if (error == 0)
        error = root.OpenBelow(folder.substr(1), options_.CreateFolders, target.Folder);
    if (error != 0) {
        // On failure the folder is inspected again to give a specific problem; only when none is
        // found is the errno text used.
        if (!FormerFolderProblem(InspectFormerFolder(folder), options_, line)) {
            line.Problem = TActionProblem::SystemError;
            line.Message = std::strerror(error);
        }
        return line;
    }
    target.Name = FileNameOf(entry.FormerPath);
    TFailure failure;
    // Any step other than Failed counts as success.
    line.Ok = moves.Move(std::move(opened.Name), std::move(target), opened.State, options_.Replace, failure)
        != TMoveBatch::TStep::Failed;
    if (!line.Ok) {
        line.Problem = failure.Problem;
        line.Message = std::move(failure.Message);
    }
    return line;
}

void TRestoreRun::Run(TActionReport& report, TProgress& progress)
{
    TMoveBatch moves;
    const auto file = [this](std::int32_t item) -> const TRestoreEntry& { return files_[static_cast<std::size_t>(item)]; };
    // Each finished item's line is passed to Record together with its entry.
    TPendingLines lines(moves, [this, &report, file](std::int32_t item, const TActionLine& line) {
        Record(file(item), line, report);
    });
    // The third function gives TPendingLines each item's file size.
    lines.Run(
        files_.size(), progress, [this, &moves, file](std::int32_t item) { return RestoreFile(file(item), moves); },
        [file](std::int32_t item) { return file(item).FileSize; });
}

void TRestoreRun::Record(const TRestoreEntry& file, const TActionLine& line, TActionReport& report)
{
    // restoredSize_ sums the sizes of successful lines. failures_ counts every other line, skipped
    // entries included.
    if (line.Ok)
        restoredSize_ += file.FileSize;
    else
        ++failures_;
    report.Line(line);
}

} // namespace ts
