// Maildir: a folder with cur/, new/ and tmp/, one file per message. Subfolders are
// Maildir++ folders ".Sub.Folder" (names in IMAP's modified UTF-7), KMail's
// ".Name.directory/" and plain nested maildirs. A message's identifier is its unique
// name, the file name without the ":2,FLAGS" info, so a flag change by a mail
// program does not lose it.

#include "engine/OrderedWork.h"
#include "mail/LocalMailFiles.h"
#include "mail/MailMessage.h"

#include <glib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ts {

namespace {

constexpr int kMaxDepth = 16;
// A mail being deleted waits in tmp/ as "NAME.twinsifter-deleting.cur" (or ".new", the
// folder it came from) while the mail that stays is checked.
constexpr std::string_view kSetAside = ".twinsifter-deleting";

bool IsDirectory(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool IsMaildir(const std::string& folder)
{
    return IsDirectory(folder + "/cur") || IsDirectory(folder + "/new");
}

std::string_view UniqueName(std::string_view fileName)
{
    return fileName.substr(0, fileName.find(':'));
}

// IMAP's modified UTF-7 ("&BBgEPQQ4BDc-" for a Cyrillic name); anything malformed
// stays as it is.
std::string DecodeFolderName(const std::string& name)
{
    std::string out;
    for (std::size_t k = 0; k < name.size(); ++k) {
        const std::size_t end = name[k] == '&' ? name.find('-', k) : std::string::npos;
        if (end == std::string::npos) {
            out += name[k];
            continue;
        }
        if (end == k + 1) {
            out += '&';
            k = end;
            continue;
        }
        std::string base64 = name.substr(k + 1, end - k - 1);
        std::replace(base64.begin(), base64.end(), ',', '/');
        while (base64.size() % 4 != 0)
            base64 += '=';
        gsize length = 0;
        guchar* utf16 = g_base64_decode(base64.c_str(), &length);
        std::vector<gunichar2> units;
        for (gsize b = 0; b + 1 < length; b += 2)
            units.push_back(static_cast<gunichar2>(utf16[b] << 8 | utf16[b + 1]));
        g_free(utf16);
        gchar* utf8 = g_utf16_to_utf8(units.data(), static_cast<glong>(units.size()), nullptr, nullptr, nullptr);
        if (utf8 == nullptr)
            return name;
        out += utf8;
        g_free(utf8);
        k = end;
    }
    return out;
}

std::vector<std::string> SplitNames(const std::string& text)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        names.push_back(DecodeFolderName(text.substr(start, dot - start)));
        if (dot == std::string::npos)
            return names;
        start = dot + 1;
    }
}

class TMaildirStore final : public TMailStore {
public:
    TMaildirStore(std::string root, std::size_t readers) : root_(std::move(root)), readers_(readers) {}

    std::vector<TMailFolder> Folders() override
    {
        TMailFolderTree tree;
        if (IsMaildir(root_))
            tree.Add({"Inbox"}, "", true);
        Walk(tree, "", {}, 0);
        std::vector<TMailFolder> folders = tree.Folders();
        // Only the top folder has no identifier of its own: every other names its path.
        for (TMailFolder& folder : folders)
            folder.Inbox = folder.FolderId.empty();
        return folders;
    }

    std::int64_t CountItems(const std::string& folderId) override
    {
        std::int64_t count = 0;
        for (const char* sub : {"/cur", "/new"})
            for (const std::string& name : ListFolder(FolderPath(folderId) + sub))
                count += name[0] != '.';
        return count;
    }

    void ForEachItem(const std::string& folderId, const std::function<void(const TMailMessage&)>& visit) override
    {
        TListing& listing = Scan(folderId);
        // Parsed on the readers, handed to visit in the listing's order. Names are
        // copied: visit may rescan the listing through ReadItem.
        RunInOrder<std::string, std::optional<TMailMessage>>(
            listing.Files.size(), readers_,
            [&](std::size_t k) { return k < listing.Files.size() ? listing.Files[k] : std::string(); },
            [&](std::string& file) {
                std::optional<TMailMessage> message(std::in_place);
                if (file.empty() || !Read(folderId, file, *message))
                    message.reset();
                return message;
            },
            [&](std::optional<TMailMessage>& message) {
                if (message)
                    visit(*message);
            });
    }

    TMailMessage ReadItem(const std::string& folderId, const std::string& itemId) override
    {
        TMailMessage message;
        for (int attempt = 0; attempt < 2; ++attempt) {
            const std::string file = Locate(folderId, itemId, attempt > 0);
            if (!file.empty() && Read(folderId, file, message))
                return message;
        }
        throw EMailItemGone(TErrorCode::MailGone, {itemId});
    }

    std::string SetSubject(const std::string& folderId, const std::string& itemId, const std::string& subject) override
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            const std::string file = Locate(folderId, itemId, attempt > 0);
            if (file.empty())
                continue;
            const std::string path = FolderPath(folderId) + "/" + file;
            std::string raw;
            struct stat status {};
            if (!ReadMailFile(path, raw) || stat(path.c_str(), &status) != 0) {
                if (errno == ENOENT)
                    continue;
                throw EMailError(TErrorCode::MailCannotRead, {path, std::strerror(errno)});
            }
            const std::string rewritten = ReplaceSubject(raw, subject);
            const std::string newFile = WithSize(file, rewritten);
            const std::string temp = WriteTemp(folderId, rewritten, status);
            // The old file must still be there, or the rename would bring back a deleted mail.
            const std::string newPath = FolderPath(folderId) + "/" + newFile;
            if (access(path.c_str(), F_OK) != 0 || rename(temp.c_str(), newPath.c_str()) != 0) {
                const int error = errno;
                unlink(temp.c_str());
                if (error == ENOENT)
                    continue;
                throw EMailError(TErrorCode::MailCannotWrite, {newPath, std::strerror(error)});
            }
            if (newFile != file)
                unlink(path.c_str());
            Replace(folderId, file, newFile);
            return std::string(UniqueName(newFile.substr(4)));
        }
        throw EMailItemGone(TErrorCode::MailGone, {itemId});
    }

    void DeleteItem(const std::string& folderId, const std::string& itemId, const TKeptCheck& kept) override
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            const std::string file = Locate(folderId, itemId, attempt > 0);
            if (file.empty())
                continue;
            const std::string path = FolderPath(folderId) + "/" + file;
            // Set aside in tmp/ first, where no mail program reads it: the mail that
            // stays is checked while this one is out of sight, and it comes back if
            // that check fails, so at no moment both are gone.
            const std::string aside = FolderPath(folderId) + "/tmp/" + file.substr(4) + std::string(kSetAside) + "."
                + file.substr(0, 3);
            mkdir((FolderPath(folderId) + "/tmp").c_str(), 0700);
            // The check of the mail that stays may list this folder again.
            settingAside_ = aside;
            const struct TClear {
                std::string& Text;
                ~TClear() { Text.clear(); }
            } clear{settingAside_};
            if (rename(path.c_str(), aside.c_str()) != 0) {
                if (errno == ENOENT)
                    continue;
                throw EMailError(TErrorCode::MailCannotDelete, {path, std::strerror(errno)});
            }
            std::string why;
            try {
                BeforeRemoval();
                why = kept ? kept() : std::string();
            } catch (...) {
                rename(aside.c_str(), path.c_str());
                throw;
            }
            if (!why.empty()) {
                if (rename(aside.c_str(), path.c_str()) != 0)
                    throw EMailError(TErrorCode::MailCannotPutBack, {aside, path, std::strerror(errno)});
                throw EMailKeptGone(why);
            }
            if (unlink(aside.c_str()) != 0)
                throw EMailError(TErrorCode::MailCannotDelete, {aside, std::strerror(errno)});
            Replace(folderId, file, std::string());
            return;
        }
        throw EMailItemGone(TErrorCode::MailGone, {itemId});
    }

private:
    // The message files of one folder as last listed: "cur/NAME" or "new/NAME",
    // sorted by unique name.
    struct TListing {
        std::vector<std::string> Files;
    };

    std::string FolderPath(const std::string& folderId) const
    {
        return folderId.empty() ? root_ : root_ + "/" + folderId;
    }

    void Walk(TMailFolderTree& tree, const std::string& relative, const std::vector<std::string>& names, int depth)
    {
        if (depth > kMaxDepth)
            return;
        const std::string base = relative.empty() ? root_ : root_ + "/" + relative;
        for (const std::string& entry : ListFolder(base)) {
            if (entry == "cur" || entry == "new" || entry == "tmp")
                continue;
            const std::string id = relative.empty() ? entry : relative + "/" + entry;
            const std::string path = root_ + "/" + id;
            if (!IsDirectory(path))
                continue;
            std::vector<std::string> childNames = names;
            if (entry[0] == '.') {
                static constexpr std::string_view kDirectory = ".directory";
                if (entry.size() > kDirectory.size() + 1 && entry.ends_with(kDirectory)) {
                    // KMail: the subfolders of ".Name.directory" belong to "Name".
                    childNames.push_back(DecodeFolderName(entry.substr(1, entry.size() - kDirectory.size() - 1)));
                    Walk(tree, id, childNames, depth + 1);
                    continue;
                }
                if (!IsMaildir(path))
                    continue;
                for (std::string& name : SplitNames(entry.substr(1)))
                    childNames.push_back(std::move(name));
                tree.Add(childNames, id);
                continue;
            }
            childNames.push_back(DecodeFolderName(entry));
            if (IsMaildir(path))
                tree.Add(childNames, id);
            Walk(tree, id, childNames, depth + 1);
        }
    }

    // A run killed while a mail was set aside for deletion left it in tmp/, out of every
    // mail program's sight: it goes back to where it came from (an older run's name
    // without the folder: cur/), unless a file of that name is there again.
    void BringBackSetAside(const std::string& folderId)
    {
        const std::string folder = FolderPath(folderId);
        for (const std::string& name : ListFolder(folder + "/tmp")) {
            const std::size_t at = name.rfind(kSetAside);
            if (at == std::string::npos || at == 0)
                continue;
            if (folder + "/tmp/" + name == settingAside_)
                continue;
            const std::string_view from = std::string_view(name).substr(at + kSetAside.size());
            if (!from.empty() && from != ".cur" && from != ".new")
                continue;
            const std::string sub = from == ".new" ? "/new/" : "/cur/";
            renameat2(AT_FDCWD, (folder + "/tmp/" + name).c_str(), AT_FDCWD,
                      (folder + sub + name.substr(0, at)).c_str(), RENAME_NOREPLACE);
        }
    }

    TListing& Scan(const std::string& folderId)
    {
        BringBackSetAside(folderId);
        TListing& listing = listings_[folderId];
        listing.Files.clear();
        for (const char* sub : {"cur", "new"})
            for (const std::string& name : ListFolder(FolderPath(folderId) + "/" + sub))
                if (name[0] != '.')
                    listing.Files.push_back(std::string(sub) + "/" + name);
        std::sort(listing.Files.begin(), listing.Files.end(), [](const std::string& a, const std::string& b) {
            return UniqueName(std::string_view(a).substr(4)) < UniqueName(std::string_view(b).substr(4));
        });
        return listing;
    }

    // The file of the item ("cur/NAME"), or "" when it is not listed; rescan lists the
    // folder anew first.
    std::string Locate(const std::string& folderId, const std::string& itemId, bool rescan)
    {
        auto found = listings_.find(folderId);
        TListing& listing = rescan || found == listings_.end() ? Scan(folderId) : found->second;
        const auto at = std::lower_bound(listing.Files.begin(), listing.Files.end(), itemId,
                                         [](const std::string& file, const std::string& id) {
                                             return UniqueName(std::string_view(file).substr(4)) < id;
                                         });
        if (at == listing.Files.end() || UniqueName(std::string_view(*at).substr(4)) != itemId)
            return std::string();
        return *at;
    }

    // Replaces a listed file by another (or removes it), keeping the order.
    void Replace(const std::string& folderId, const std::string& file, const std::string& newFile)
    {
        std::vector<std::string>& files = listings_[folderId].Files;
        const auto byName = [](const std::string& listed, std::string_view name) {
            return UniqueName(std::string_view(listed).substr(4)) < name;
        };
        const auto at = std::lower_bound(files.begin(), files.end(), UniqueName(std::string_view(file).substr(4)), byName);
        if (at == files.end() || *at != file)
            return;
        files.erase(at);
        if (!newFile.empty())
            files.insert(std::lower_bound(files.begin(), files.end(), UniqueName(std::string_view(newFile).substr(4)), byName),
                         newFile);
    }

    // Thread-safe: ForEachItem reads on several threads at once.
    bool Read(const std::string& folderId, const std::string& file, TMailMessage& message) const
    {
        const std::string path = FolderPath(folderId) + "/" + file;
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat status {};
        if (fd < 0 || fstat(fd, &status) != 0) {
            const int error = errno;
            if (fd >= 0)
                close(fd);
            if (error == ENOENT)
                return false;
            throw EMailError(TErrorCode::MailCannotRead, {path, std::strerror(error)});
        }
        message = ParseMailFile(fd, 0, status.st_size);
        close(fd);
        message.Id = std::string(UniqueName(std::string_view(file).substr(4)));
        // The delivery time, as Dovecot and the synchronising tools keep it.
        message.ReceivedTime = status.st_mtim.tv_sec;
        return true;
    }

    // A unique name that records the size (",S=" and ",W=", as Dovecot writes them)
    // gets the new sizes, or Dovecot would take the file for corrupted.
    static std::string WithSize(const std::string& file, const std::string& content)
    {
        const std::size_t info = file.find(':');
        std::string unique = file.substr(0, info);
        const std::string rest = info == std::string::npos ? std::string() : file.substr(info);
        const auto update = [&unique](const std::string& key, std::size_t value) {
            const std::size_t at = unique.find(key);
            if (at == std::string::npos)
                return;
            const std::size_t end = unique.find_first_not_of("0123456789", at + key.size());
            unique.replace(at + key.size(), (end == std::string::npos ? unique.size() : end) - at - key.size(),
                           std::to_string(value));
        };
        std::size_t bareLineFeeds = 0;
        for (std::size_t k = 0; k < content.size(); ++k)
            bareLineFeeds += content[k] == '\n' && (k == 0 || content[k - 1] != '\r');
        update(",S=", content.size());
        update(",W=", content.size() + bareLineFeeds);
        return unique + rest;
    }

    // Writes the content to a new file in tmp/ with the old file's mode and times.
    std::string WriteTemp(const std::string& folderId, const std::string& content, const struct stat& old)
    {
        static std::atomic<unsigned> counter{0};
        char host[256] = "localhost";
        gethostname(host, sizeof host - 1);
        std::replace(host, host + std::strlen(host), '/', '_');
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
        const std::string temp = FolderPath(folderId) + "/tmp/" + std::to_string(micros / 1000000) + ".M"
            + std::to_string(micros % 1000000) + "P" + std::to_string(getpid()) + "Q" + std::to_string(++counter)
            + "." + host;
        mkdir((FolderPath(folderId) + "/tmp").c_str(), 0700);
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, old.st_mode & 07777);
        if (fd < 0)
            throw EMailError(TErrorCode::MailCannotWrite, {temp, std::strerror(errno)});
        std::size_t done = 0;
        while (done < content.size()) {
            const ssize_t wrote = write(fd, content.data() + done, content.size() - done);
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0)
                break;
            done += static_cast<std::size_t>(wrote);
        }
        const struct timespec times[2] = {old.st_atim, old.st_mtim};
        const bool ok = done == content.size() && fsync(fd) == 0 && futimens(fd, times) == 0;
        const int error = errno;
        if (close(fd) != 0 || !ok) {
            unlink(temp.c_str());
            throw EMailError(TErrorCode::MailCannotWrite, {temp, std::strerror(ok ? errno : error)});
        }
        return temp;
    }

    std::string root_;
    std::size_t readers_;
    std::map<std::string, TListing> listings_;
    std::string settingAside_; // the mail in tmp/ whose deletion is under way
};

} // namespace

std::unique_ptr<TMailStore> OpenMaildirStore(const std::string& root, std::size_t readers)
{
    std::string folder = root;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (!IsDirectory(folder))
        throw EMailStoreUnreachable(TErrorCode::MailNoSuchFolder, {root});
    return std::make_unique<TMaildirStore>(folder, readers);
}

} // namespace ts
