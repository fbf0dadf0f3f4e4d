// mbox: one file per folder, messages each starting with a "From " line after an
// empty line. Thunderbird keeps a folder's subfolders in "NAME.sbd/", classic ~/mail
// in plain subfolders. A message's identifier is the MD5 of its bytes (without the
// "From " line), with "-N" for the Nth identical copy, so it survives rewrites of the
// other messages. Changes are gathered and made by one rewrite of the file, only when
// it is unchanged since it was read (size and modification time) and no other program
// holds a lock on it. The rewrite holds the locks mail programs take (NAME.lock, flock
// and an fcntl lock) throughout, and is thrown away when the file changed all the
// same before the new one took its place; the original stays as NAME.bak until then.

#include "mail/LocalMailFiles.h"
#include "mail/MailMessage.h"

#include "engine/Checksums.h"
#include "engine/OrderedWork.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ts {

namespace {

constexpr int kMaxDepth = 16;

struct TStamp {
    std::int64_t Size = -1;
    std::int64_t ModifiedNs = 0;
    bool operator==(const TStamp&) const = default;
};

TStamp StampOf(const struct stat& status)
{
    return TStamp{status.st_size, status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec};
}

std::optional<TStamp> StampOf(const std::string& path)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return StampOf(status);
}

// Closes a descriptor however the code leaves.
struct TCloseFd {
    int Fd;
    ~TCloseFd() { close(Fd); }
};

// Mail programs take a dot-lock older than this for one left behind.
constexpr std::int64_t kStaleLockSeconds = 5 * 60;

// Why NAME.lock keeps the folder from being changed. One left behind by a program that
// ended (old, and its pid, if it holds one, not running) is named with how to remove
// it; it is never removed here, as its owner cannot be known for sure.
[[noreturn]] void ThrowDotLocked(const std::string& lock)
{
    struct stat status {};
    if (stat(lock.c_str(), &status) != 0)
        throw EMailFolderBusy(TErrorCode::MboxLockFileExists, {lock});
    long pid = 0;
    if (const int fd = open(lock.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); fd >= 0) {
        char text[32] = {};
        if (read(fd, text, sizeof text - 1) > 0)
            pid = std::strtol(text, nullptr, 10);
        close(fd);
    }
    const bool running = pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
    const std::int64_t age = static_cast<std::int64_t>(std::time(nullptr)) - status.st_mtim.tv_sec;
    if (running || age < kStaleLockSeconds)
        throw EMailFolderBusy(TErrorCode::MboxLockFileInUse, {lock});
    if (pid > 0)
        throw EMailFolderBusy(TErrorCode::MboxLockFileStaleProcess, {lock, std::to_string(pid), lock});
    throw EMailFolderBusy(TErrorCode::MboxLockFileStale, {lock, lock});
}

// The locks mail programs take on an mbox file, held while it is rewritten: the
// dot-lock NAME.lock (holding our pid), flock, and an fcntl write lock over the whole
// file. The fcntl lock belongs to the open file rather than the process, so closing
// another descriptor of the file (reading a mail) does not drop it; it still conflicts
// with every other program's fcntl lock. EMailFolderBusy, nothing held, when another
// program holds one of them.
class TMboxLocks {
public:
    TMboxLocks(const std::string& path, int fd) : lock_(path + ".lock")
    {
        const int lockFd = open(lock_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (lockFd < 0 && errno == EEXIST)
            ThrowDotLocked(lock_);
        if (lockFd < 0)
            throw EMailError(TErrorCode::MailCannotLock, {path, std::strerror(errno)});
        const std::string pid = std::to_string(getpid()) + "\n";
        const bool written = write(lockFd, pid.data(), pid.size()) == static_cast<ssize_t>(pid.size());
        close(lockFd);
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (!written) {
            unlink(lock_.c_str());
            throw EMailError(TErrorCode::MailCannotLock, {path, std::strerror(errno)});
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fcntl(fd, F_OFD_SETLK, &whole) != 0) {
            unlink(lock_.c_str());
            throw EMailFolderBusy(TErrorCode::MboxLocked, {path});
        }
    }
    ~TMboxLocks() { unlink(lock_.c_str()); } // flock and fcntl go with the descriptor
    TMboxLocks(const TMboxLocks&) = delete;
    TMboxLocks& operator=(const TMboxLocks&) = delete;

private:
    std::string lock_;
};

bool StartsLikeMbox(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char head[5] = {};
    const ssize_t got = read(fd, head, sizeof head);
    close(fd);
    return got == 0 || (got == 5 && std::memcmp(head, "From ", 5) == 0);
}

bool IsMboxFile(const std::string& folder, const std::string& name)
{
    for (const char* suffix : {".msf", ".lock", ".bak", ".dat", ".json", ".sqlite", ".html", ".xml"})
        if (name.ends_with(suffix))
            return false;
    struct stat status {};
    return name[0] != '.' && stat((folder + "/" + name).c_str(), &status) == 0 && S_ISREG(status.st_mode)
        && StartsLikeMbox(folder + "/" + name);
}

// Reads a file line by line, each line with its "\n", and its offset.
class TLineReader {
public:
    explicit TLineReader(int fd) : fd_(fd) {}
    bool Next(std::string_view& line, std::int64_t& offset)
    {
        for (;;) {
            const std::size_t end = buffer_.find('\n', start_);
            if (end != std::string::npos || (eof_ && start_ < buffer_.size())) {
                const std::size_t stop = end == std::string::npos ? buffer_.size() : end + 1;
                line = std::string_view(buffer_).substr(start_, stop - start_);
                offset = base_ + static_cast<std::int64_t>(start_);
                start_ = stop;
                return true;
            }
            if (eof_)
                return false;
            buffer_.erase(0, start_);
            base_ += static_cast<std::int64_t>(start_);
            start_ = 0;
            const std::size_t old = buffer_.size();
            buffer_.resize(old + kChunk);
            ssize_t got;
            do
                got = read(fd_, buffer_.data() + old, kChunk);
            while (got < 0 && errno == EINTR);
            if (got < 0)
                throw EMailError(TErrorCode::MailCannotReadMbox, {std::strerror(errno)});
            buffer_.resize(old + static_cast<std::size_t>(got));
            eof_ = got == 0;
        }
    }

private:
    static constexpr std::size_t kChunk = 1 << 20;
    int fd_;
    std::string buffer_;
    std::size_t start_ = 0;
    std::int64_t base_ = 0;
    bool eof_ = false;
};

bool IsBlank(std::string_view line)
{
    return line == "\n" || line == "\r\n";
}

// "From sender Wed Jan  1 12:00:00 2024": the date, read as UTC; 0 when there is none.
std::int64_t FromLineTime(std::string_view line)
{
    const std::size_t sender = line.find(' ');
    const std::size_t date = sender == std::string_view::npos ? sender : line.find(' ', sender + 1);
    if (date == std::string_view::npos)
        return 0;
    const std::string text(line.substr(date + 1));
    std::tm parts{};
    const char* end = strptime(text.c_str(), "%a %b %d %H:%M:%S %Y", &parts);
    return end != nullptr ? static_cast<std::int64_t>(timegm(&parts)) : 0;
}

class TMboxStore final : public TMailStore {
public:
    // base: the folder the identifiers are relative to; single: the one mbox file
    // to list (with its NAME.sbd), or "" for every folder of base.
    TMboxStore(std::string base, std::string single, std::size_t readers)
        : base_(std::move(base)), single_(std::move(single)), readers_(readers)
    {
    }

    std::vector<TMailFolder> Folders() override
    {
        TMailFolderTree tree;
        if (!single_.empty()) {
            tree.Add({single_}, single_);
            Walk(tree, single_ + ".sbd", {single_}, 0);
        } else {
            Walk(tree, "", {}, 0);
        }
        return tree.Folders();
    }

    std::int64_t CountItems(const std::string& folderId) override
    {
        return static_cast<std::int64_t>(Index(folderId).Entries.size());
    }

    void ForEachItem(const std::string& folderId, const std::function<void(const TMailMessage&)>& visit) override
    {
        auto found = folders_.find(folderId);
        if (found == folders_.end() || StampOf(PathOf(folderId)) != found->second.Stamp)
            Index(folderId);
        const TFolder& folder = folders_[folderId];
        const std::string path = PathOf(folderId);
        // The file is read in order; the mails are parsed on the readers and handed
        // to visit in that order. Entries are copied: visit may index the file again.
        RunInOrder<TEntry, TMailMessage>(
            folder.Entries.size(), readers_, [&](std::size_t k) { return folder.Entries[k]; },
            [&](TEntry& entry) { return ReadEntry(path, entry); }, [&](TMailMessage& message) { visit(message); });
    }

    TMailMessage ReadItem(const std::string& folderId, const std::string& itemId) override
    {
        return ReadEntry(folderId, Find(folderId, itemId));
    }

    std::string SetSubject(const std::string& folderId, const std::string& itemId, const std::string& subject) override
    {
        const std::size_t k = Find(folderId, itemId);
        const std::string rewritten = ReplaceSubject(MessageBytes(folderId, k), subject);
        folders_[folderId].Pending[k] = TChange{rewritten, itemId, {}};
        return IdText(Md5Of(rewritten), 1);
    }

    void DeleteItem(const std::string& folderId, const std::string& itemId, const TKeptCheck& kept) override
    {
        folders_[folderId].Pending[Find(folderId, itemId)] = TChange{std::nullopt, itemId, kept};
    }

    TMailSkips CommitChanges(const std::string& folderId) override
    {
        TFolder& folder = folders_[folderId];
        if (folder.Pending.empty())
            return {};
        TChanges pending = std::move(folder.Pending);
        folder.Pending.clear();
        TMailSkips skips = Rewrite(folderId, folder, pending);
        Index(folderId);
        return skips;
    }

private:
    struct TEntry {
        std::int64_t Offset = 0;        // of the "From " line
        std::int64_t MessageLength = 0; // after the "From " line, without the empty line that ends it
        std::int64_t End = 0;           // where the next message's "From " line starts
        std::uint32_t FromLength = 0;
        std::uint32_t Copy = 1;         // 2 for the second identical message, ...
        TMd5Digest Digest;
    };
    struct TChange {
        std::optional<std::string> Bytes; // the new bytes; none to delete
        std::string ItemId;
        TKeptCheck Kept;
    };
    using TChanges = std::map<std::size_t, TChange>; // by entry
    struct TFolder {
        TStamp Stamp;
        std::vector<TEntry> Entries;
        TChanges Pending;
    };

    static TMd5Digest Md5Of(std::string_view bytes)
    {
        TChecksumPair checksums;
        checksums.Update(bytes.data(), bytes.size());
        return checksums.Finish().MD5;
    }

    static std::string IdText(const TMd5Digest& digest, std::uint32_t copy)
    {
        return copy > 1 ? digest.Text() + "-" + std::to_string(copy) : digest.Text();
    }

    std::string PathOf(const std::string& folderId) const { return base_ + "/" + folderId; }

    void Walk(TMailFolderTree& tree, const std::string& relative, const std::vector<std::string>& names, int depth)
    {
        if (depth > kMaxDepth)
            return;
        const std::string folder = relative.empty() ? base_ : base_ + "/" + relative;
        for (const std::string& entry : ListFolder(folder)) {
            const std::string id = relative.empty() ? entry : relative + "/" + entry;
            std::vector<std::string> childNames = names;
            struct stat status {};
            if (entry[0] == '.' || stat((folder + "/" + entry).c_str(), &status) != 0)
                continue;
            if (S_ISDIR(status.st_mode)) {
                // Thunderbird's "NAME.sbd" holds the subfolders of the file NAME.
                childNames.push_back(entry.ends_with(".sbd") ? entry.substr(0, entry.size() - 4) : entry);
                Walk(tree, id, childNames, depth + 1);
            } else if (IsMboxFile(folder, entry)) {
                childNames.push_back(entry);
                tree.Add(childNames, id, depth == 0 && entry == "Inbox");
            }
        }
    }

    // Reads the folder's file anew: where each message lies and its digest.
    TFolder& Index(const std::string& folderId)
    {
        TFolder& folder = folders_[folderId];
        folder = TFolder{};
        const std::string path = PathOf(folderId);
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT && folderId.starts_with("\x01"))
                return folder; // a parent made for its subfolders
            throw EMailError(TErrorCode::MailCannotRead, {path, std::strerror(errno)});
        }
        struct stat status {};
        fstat(fd, &status);
        folder.Stamp = TStamp{status.st_size, status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec};
        TLineReader reader(fd);
        std::string_view line;
        std::int64_t offset = 0;
        bool previousBlank = true;
        bool blankPending = false;
        std::optional<TChecksumPair> digest;
        const auto finish = [&](std::int64_t end) {
            if (!digest)
                return;
            TEntry& entry = folder.Entries.back();
            entry.End = end;
            entry.MessageLength = end - entry.Offset - entry.FromLength - (blankPending ? pendingLength_ : 0);
            entry.Digest = digest->Finish().MD5;
            digest.reset();
        };
        try {
            while (reader.Next(line, offset)) {
                if (previousBlank && line.starts_with("From ")) {
                    finish(offset);
                    folder.Entries.push_back(TEntry{offset, 0, 0, static_cast<std::uint32_t>(line.size()), 1, {}});
                    digest.emplace();
                    blankPending = false;
                    previousBlank = false;
                    continue;
                }
                if (digest && blankPending)
                    digest->Update(pendingLine_.data(), pendingLine_.size());
                blankPending = IsBlank(line);
                if (blankPending) {
                    pendingLine_.assign(line);
                    pendingLength_ = static_cast<std::int64_t>(line.size());
                } else if (digest) {
                    digest->Update(line.data(), line.size());
                }
                previousBlank = blankPending;
            }
            finish(status.st_size);
        } catch (...) {
            close(fd);
            folder = TFolder{};
            throw;
        }
        close(fd);
        // Identical messages are told apart by their order.
        std::map<TMd5Digest, std::uint32_t> seen;
        for (TEntry& entry : folder.Entries)
            entry.Copy = ++seen[entry.Digest];
        return folder;
    }

    // The folder as read for the search; EMailFolderBusy when its file changed since.
    TFolder& Current(const std::string& folderId)
    {
        auto found = folders_.find(folderId);
        if (found == folders_.end())
            return Index(folderId);
        if (StampOf(PathOf(folderId)) != found->second.Stamp)
            throw EMailFolderBusy(TErrorCode::MboxChanged, {PathOf(folderId)});
        return found->second;
    }

    std::size_t Find(const std::string& folderId, const std::string& itemId)
    {
        const TFolder& folder = Current(folderId);
        const std::size_t dash = itemId.find('-');
        const std::optional<TMd5Digest> digest = TMd5Digest::FromText(std::string_view(itemId).substr(0, dash));
        const std::uint32_t copy = dash == std::string::npos ? 1 : static_cast<std::uint32_t>(std::atol(itemId.c_str() + dash + 1));
        if (digest)
            for (std::size_t k = 0; k < folder.Entries.size(); ++k)
                if (folder.Entries[k].Digest == *digest && folder.Entries[k].Copy == copy)
                    return k;
        throw EMailItemGone(TErrorCode::MailGoneFrom, {itemId, PathOf(folderId)});
    }

    // length bytes at offset; EMailFolderBusy when the file has become shorter.
    static std::string ReadAt(int fd, const std::string& path, std::int64_t offset, std::int64_t length)
    {
        std::string bytes(static_cast<std::size_t>(length), '\0');
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t got = pread(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw EMailError(TErrorCode::MailCannotRead, {path, std::strerror(errno)});
            if (got == 0)
                throw EMailFolderBusy(TErrorCode::MboxChanged, {path});
            done += static_cast<std::size_t>(got);
        }
        return bytes;
    }

    static int OpenToRead(const std::string& path)
    {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw EMailError(TErrorCode::MailCannotRead, {path, std::strerror(errno)});
        return fd;
    }

    std::string MessageBytes(const std::string& folderId, std::size_t k)
    {
        const TEntry& entry = folders_[folderId].Entries[k];
        const std::string path = PathOf(folderId);
        const TCloseFd file{OpenToRead(path)};
        return ReadAt(file.Fd, path, entry.Offset + entry.FromLength, entry.MessageLength);
    }

    TMailMessage ReadEntry(const std::string& folderId, std::size_t k)
    {
        return ReadEntry(PathOf(folderId), folders_[folderId].Entries[k]);
    }

    // Thread-safe: ForEachItem reads on several threads at once.
    static TMailMessage ReadEntry(const std::string& path, const TEntry& entry)
    {
        const TCloseFd file{OpenToRead(path)};
        const std::string fromLine = ReadAt(file.Fd, path, entry.Offset, entry.FromLength);
        // One mail at a time from the file: a large one is never copied whole.
        TMailMessage message = ParseMailFile(file.Fd, entry.Offset + entry.FromLength, entry.MessageLength);
        message.Id = IdText(entry.Digest, entry.Copy);
        if (const std::int64_t time = FromLineTime(fromLine); time != 0)
            message.ReceivedTime = time;
        return message;
    }

    static bool RecordLocked(const std::string& path)
    {
        const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct flock query {};
        query.l_type = F_WRLCK;
        query.l_whence = SEEK_SET;
        const bool held = fcntl(fd, F_OFD_GETLK, &query) == 0 && query.l_type != F_UNLCK;
        close(fd);
        return held;
    }

    // Thunderbird keeps "parent.lock" locked in its profile folder (the one with
    // prefs.js) while it runs; its local folders lie below it.
    static std::string ProfileLock(const std::string& path)
    {
        std::string folder = path;
        for (int level = 0; level < 6; ++level) {
            const std::size_t slash = folder.rfind('/');
            if (slash == std::string::npos || slash == 0)
                break;
            folder.resize(slash);
            if (access((folder + "/prefs.js").c_str(), F_OK) == 0)
                return folder + "/parent.lock";
        }
        return std::string();
    }

    // A temporary file made from a mkstemp pattern, removed unless renamed away (Path cleared).
    struct TTempFile {
        std::string Path;
        int Fd;
        explicit TTempFile(std::string pattern) : Path(std::move(pattern)), Fd(mkstemp(Path.data()))
        {
            if (Fd < 0)
                throw EMailError(TErrorCode::MailCannotWriteBeside, {Path, std::strerror(errno)});
        }
        ~TTempFile()
        {
            Close();
            if (!Path.empty())
                unlink(Path.c_str());
        }
        bool Close()
        {
            const bool ok = Fd < 0 || close(Fd) == 0;
            Fd = -1;
            return ok;
        }
    };

    // EMailFolderBusy when another mail program may be using the file though it holds
    // none of the locks this store takes.
    static void CheckNoActiveWriter(const std::string& path)
    {
        if (RecordLocked(path + ".msf"))
            throw EMailFolderBusy(TErrorCode::MboxLocked, {path + ".msf"});
        if (const std::string profile = ProfileLock(path); !profile.empty() && RecordLocked(profile))
            throw EMailFolderBusy(TErrorCode::MboxProgramRunning, {profile});
    }

    // Hidden, so that no mail program takes it for a folder should it be left behind.
    static std::string TempPrefix(const std::string& path)
    {
        const std::size_t slash = path.rfind('/');
        return path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".twinsifter-";
    }

    // The temporary files of rewrites that were cut short (the program killed): while
    // this store holds the locks, no other rewrite of the file can be under way.
    static void RemoveLeftTemps(const std::string& path)
    {
        const std::string prefix = TempPrefix(path);
        const std::size_t slash = prefix.rfind('/');
        const std::string namePrefix = prefix.substr(slash + 1);
        for (const std::string& name : ListFolder(prefix.substr(0, slash)))
            if (name.size() == namePrefix.size() + 6 && name.starts_with(namePrefix))
                unlink((prefix.substr(0, slash + 1) + name).c_str());
    }

    // Whether the file at path is still the one open as fd, as the search read it.
    static bool Unchanged(const std::string& path, int fd, const TStamp& stamp)
    {
        struct stat opened {};
        struct stat named {};
        return fstat(fd, &opened) == 0 && stat(path.c_str(), &named) == 0 && opened.st_ino == named.st_ino
            && opened.st_dev == named.st_dev && StampOf(opened) == stamp;
    }

    // The new file in full: every entry copied, but for the changes.
    static void WriteChanged(int fd, const std::string& path, const TFolder& folder, const TChanges& pending,
                             const TTempFile& temp)
    {
        struct stat status {};
        fstat(fd, &status);
        bool ok = fchmod(temp.Fd, status.st_mode & 07777) == 0;
        const auto copy = [&](std::int64_t from, std::int64_t to) {
            constexpr std::int64_t kPiece = 1 << 20;
            for (std::int64_t at = from; ok && at < to; at += kPiece)
                ok = WriteAll(temp.Fd, ReadAt(fd, path, at, std::min(kPiece, to - at)));
        };
        copy(0, folder.Entries.empty() ? status.st_size : folder.Entries.front().Offset);
        for (std::size_t k = 0; k < folder.Entries.size(); ++k) {
            const TEntry& entry = folder.Entries[k];
            const auto change = pending.find(k);
            if (change == pending.end()) {
                copy(entry.Offset, entry.End);
            } else if (change->second.Bytes) {
                const std::int64_t messageEnd = entry.Offset + entry.FromLength + entry.MessageLength;
                copy(entry.Offset, entry.Offset + entry.FromLength);
                ok = ok && WriteAll(temp.Fd, *change->second.Bytes);
                copy(messageEnd, entry.End);
            }
        }
        ok = ok && fsync(temp.Fd) == 0;
        if (!ok)
            throw EMailError(TErrorCode::MailCannotWrite, {temp.Path, std::strerror(errno)});
    }

    // Makes the changes but the deletions whose mail that stays is gone, which it
    // gives back.
    TMailSkips Rewrite(const std::string& folderId, const TFolder& folder, TChanges pending)
    {
        // A folder file reached through a link is rewritten where it lies; the link stays.
        char* real = realpath(PathOf(folderId).c_str(), nullptr);
        if (real == nullptr)
            throw EMailError(TErrorCode::MailCannotOpen, {PathOf(folderId), std::strerror(errno)});
        const std::string path = real;
        std::free(real);
        // Open for writing only because an fcntl write lock needs it.
        const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            throw EMailError(TErrorCode::MailCannotOpen, {path, std::strerror(errno)});
        const TCloseFd closer{fd};
        if (StampOf(path) != folder.Stamp)
            throw EMailFolderBusy(TErrorCode::MboxChangedNothingDone, {path});
        CheckNoActiveWriter(path);
        const TMboxLocks locks(path, fd);
        RemoveLeftTemps(path);
        TMailSkips skips;
        for (;;) {
            TTempFile temp(TempPrefix(path) + "XXXXXX");
            WriteChanged(fd, path, folder, pending, temp);
            if (!temp.Close())
                throw EMailError(TErrorCode::MailCannotWrite, {temp.Path, std::strerror(errno)});
            BeforeRemoval();
            // A program that takes none of the locks may still have written to it.
            if (!Unchanged(path, fd, folder.Stamp))
                throw EMailFolderBusy(TErrorCode::MboxChangedDuringRewrite, {path});
            bool keptGone = false;
            for (auto change = pending.begin(); change != pending.end();) {
                const std::string why = change->second.Kept ? change->second.Kept() : std::string();
                if (why.empty()) {
                    ++change;
                    continue;
                }
                skips[change->second.ItemId] = why;
                change = pending.erase(change);
                keptGone = true;
            }
            if (pending.empty())
                return skips;
            if (!keptGone) {
                Replace(path, temp);
                return skips;
            }
            // Written again without the mails that must now stay.
        }
    }

    static void Replace(const std::string& path, TTempFile& temp)
    {
        // The original stays as NAME.bak until the new file is in place.
        const std::string backup = path + ".bak";
        unlink(backup.c_str());
        if (link(path.c_str(), backup.c_str()) != 0)
            throw EMailError(TErrorCode::MailCannotKeep, {path, backup, std::strerror(errno)});
        if (rename(temp.Path.c_str(), path.c_str()) != 0) {
            const int failure = errno;
            unlink(backup.c_str());
            throw EMailError(TErrorCode::MailCannotReplace, {path, std::strerror(failure)});
        }
        temp.Path.clear();
        if (const int dir = open(path.substr(0, path.rfind('/') + 1).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            dir >= 0) {
            fsync(dir);
            close(dir);
        }
        unlink(backup.c_str());
    }

    static bool WriteAll(int fd, std::string_view bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0)
                return false;
            done += static_cast<std::size_t>(wrote);
        }
        return true;
    }

    std::string base_;
    std::string single_;
    std::size_t readers_;
    std::map<std::string, TFolder> folders_;
    std::string pendingLine_; // the empty line held back while indexing
    std::int64_t pendingLength_ = 0;
};

} // namespace

std::unique_ptr<TMailStore> OpenMboxStore(const std::string& path, std::size_t readers)
{
    std::string clean = path;
    while (clean.size() > 1 && clean.back() == '/')
        clean.pop_back();
    struct stat status {};
    if (stat(clean.c_str(), &status) != 0)
        throw EMailStoreUnreachable(TErrorCode::MailNoSuchFileOrFolder, {path});
    if (S_ISDIR(status.st_mode))
        return std::make_unique<TMboxStore>(clean, std::string(), readers);
    const std::size_t slash = clean.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : clean.substr(0, slash));
    return std::make_unique<TMboxStore>(folder, clean.substr(slash + 1), readers);
}

TLocalMailLayout DetectLocalMailLayout(const std::string& path)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return TLocalMailLayout::None;
    if (S_ISREG(status.st_mode))
        return StartsLikeMbox(path) ? TLocalMailLayout::Mbox : TLocalMailLayout::None;
    if (!S_ISDIR(status.st_mode))
        return TLocalMailLayout::None;
    const auto isDir = [](const std::string& p) {
        struct stat s {};
        return stat(p.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
    };
    if (isDir(path + "/cur") || isDir(path + "/new"))
        return TLocalMailLayout::Maildir;
    bool mbox = false;
    for (const std::string& entry : ListFolder(path)) {
        const std::string child = path + "/" + entry;
        if (isDir(child + "/cur") || isDir(child + "/new"))
            return TLocalMailLayout::Maildir;
        mbox = mbox || entry.ends_with(".sbd") || entry.ends_with(".msf") || IsMboxFile(path, entry);
    }
    return mbox ? TLocalMailLayout::Mbox : TLocalMailLayout::None;
}

} // namespace ts
