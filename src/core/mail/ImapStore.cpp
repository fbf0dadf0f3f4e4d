#include "mail/ImapStore.h"

#include "mail/ImapConnection.h"
#include "mail/MailMessage.h"

#include <algorithm>
#include <charconv>
#include <iconv.h>
#include <openssl/crypto.h>
#include <strings.h>

namespace ts {
namespace {

// A batch of messages fetched in one command: bounded in count and in bytes, so
// neither round trips nor memory grow with the mailbox.
constexpr std::size_t kBatchMessages = 200;
constexpr std::uint64_t kBatchBytes = 8u << 20;
// A session idle for longer is checked with a NOOP before use.
constexpr auto kIdleCheck = std::chrono::seconds(60);

std::string ItemId(std::uint32_t uidValidity, std::uint32_t uid)
{
    return std::to_string(uidValidity) + ":" + std::to_string(uid);
}

// "UIDVALIDITY:UID"; false for anything else.
bool ParseItemId(const std::string& id, std::uint32_t& uidValidity, std::uint32_t& uid)
{
    const std::size_t colon = id.find(':');
    if (colon == std::string::npos)
        return false;
    const char* end = id.data() + id.size();
    const auto first = std::from_chars(id.data(), id.data() + colon, uidValidity);
    const auto second = std::from_chars(id.data() + colon + 1, end, uid);
    return first.ec == std::errc() && first.ptr == id.data() + colon && second.ec == std::errc() && second.ptr == end &&
           uid != 0;
}

// Mailbox names travel in modified UTF-7 (RFC 3501); glibc's iconv knows it.
std::string DecodeMailboxName(const std::string& name)
{
    iconv_t converter = iconv_open("UTF-8", "UTF-7-IMAP");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return name;
    std::string input = name;
    std::string output(name.size() * 4 + 4, '\0');
    char* in = input.data();
    char* out = output.data();
    std::size_t inLeft = input.size();
    std::size_t outLeft = output.size();
    const bool ok = iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(converter);
    if (!ok)
        return name;
    output.resize(output.size() - outLeft);
    return output;
}

bool HasFlag(const TImapFetched& fetched, const char* flag)
{
    return std::find(fetched.Flags.begin(), fetched.Flags.end(), flag) != fetched.Flags.end();
}

TMailMessage ImapMessage(const TImapFetched& fetched, std::uint32_t uidValidity)
{
    TMailMessage message = ParseMailMessage(fetched.Bytes);
    message.Id = ItemId(uidValidity, fetched.Uid);
    message.ReceivedTime = fetched.InternalDate;
    return message;
}

// The mailboxes as a tree, depth first, children in the server's order (the inbox first); a parent
// the server does not list (a\b listed without a) is added, not selectable.
struct TFolderTree {
    std::vector<TMailFolder> Folders;
    std::set<std::string> Unselectable;
    std::map<std::string, int> Index; // by server name

    int Add(const std::string& name, char delimiter, bool selectable)
    {
        if (const auto found = Index.find(name); found != Index.end()) {
            if (selectable)
                Unselectable.erase(name);
            return found->second;
        }
        const std::size_t cut = delimiter != 0 ? name.rfind(delimiter) : std::string::npos;
        const int parent = cut == std::string::npos || cut == 0 ? -1 : Add(name.substr(0, cut), delimiter, false);
        const std::string shown = DecodeMailboxName(cut == std::string::npos || cut == 0 ? name : name.substr(cut + 1));
        const std::string above = parent < 0 ? std::string() : Folders[static_cast<std::size_t>(parent)].Path;
        const std::string path = above + "/" + shown;
        Folders.push_back({shown, name, path, parent});
        if (!selectable)
            Unselectable.insert(name);
        return Index[name] = static_cast<int>(Folders.size() - 1);
    }

    // Parents first, each followed by its subtree.
    std::vector<TMailFolder> DepthFirst() const
    {
        std::vector<std::vector<int>> children(Folders.size());
        std::vector<int> roots;
        for (std::size_t i = 0; i < Folders.size(); ++i)
            (Folders[i].Parent < 0 ? roots : children[static_cast<std::size_t>(Folders[i].Parent)])
                .push_back(static_cast<int>(i));
        std::vector<TMailFolder> ordered;
        std::vector<int> newIndex(Folders.size(), -1);
        const auto visit = [&](auto&& self, int old, int parent) -> void {
            TMailFolder folder = Folders[static_cast<std::size_t>(old)];
            folder.Parent = parent;
            ordered.push_back(std::move(folder));
            const int here = static_cast<int>(ordered.size() - 1);
            for (int child : children[static_cast<std::size_t>(old)])
                self(self, child, here);
        };
        // The inbox first, as mail programs show it.
        std::stable_partition(roots.begin(), roots.end(), [&](int root) {
            return strcasecmp(Folders[static_cast<std::size_t>(root)].FolderId.c_str(), "INBOX") == 0;
        });
        for (int root : roots)
            visit(visit, root, -1);
        return ordered;
    }
};

} // namespace

TImapStore::TImapStore(TImapAccount account, std::string password)
    : account_(std::move(account)), password_(std::move(password))
{
}

TImapStore::~TImapStore()
{
    connection_.reset();
    // The password leaves no copy in freed memory.
    OPENSSL_cleanse(password_.data(), password_.size());
}

TImapConnection& TImapStore::Connection()
{
    const auto now = std::chrono::steady_clock::now();
    if (connection_ && (!connection_->Alive() || (now - lastUse_ > kIdleCheck && !connection_->Ping())))
        connection_.reset();
    if (!connection_)
        connection_ = std::make_unique<TImapConnection>(account_, password_);
    lastUse_ = now;
    return *connection_;
}

std::vector<TMailFolder> TImapStore::Folders()
{
    TFolderTree tree;
    for (const TImapMailboxName& mailbox : Connection().List())
        tree.Add(mailbox.Name, mailbox.Delimiter, mailbox.Selectable);
    unselectable_ = tree.Unselectable;
    return tree.DepthFirst();
}

std::int64_t TImapStore::CountItems(const std::string& folderId)
{
    if (unselectable_.contains(folderId))
        return 0;
    return Connection().CountMessages(folderId);
}

void TImapStore::ForEachItem(const std::string& folderId, const std::function<void(const TMailMessage&)>& visit)
{
    if (unselectable_.contains(folderId))
        return;
    const std::uint32_t uidValidity = Connection().Open(folderId, false);
    const std::vector<TImapUidSize> messages = Connection().ListMessages();
    std::size_t next = 0;
    while (next < messages.size()) {
        std::vector<std::uint32_t> batch;
        std::uint64_t bytes = 0;
        while (next < messages.size() && batch.size() < kBatchMessages && (batch.empty() || bytes < kBatchBytes)) {
            batch.push_back(messages[next].Uid);
            bytes += messages[next++].Size;
        }
        // A pause may have outlasted the session: a new one opens the folder again.
        TImapConnection& connection = Connection();
        if (connection.Open(folderId, false) != uidValidity)
            throw EMailError(TErrorCode::ImapRenumberedDuringSearch, {folderId});
        for (const TImapFetched& fetched : connection.Fetch(batch, true))
            visit(ImapMessage(fetched, uidValidity));
    }
}

TImapFetched TImapStore::FetchItem(const std::string& folderId, const std::string& itemId, bool forWriting,
                                   bool withBytes, std::uint32_t& uidValidity)
{
    std::uint32_t uid = 0;
    if (!ParseItemId(itemId, uidValidity, uid))
        throw EMailItemGone(TErrorCode::ImapNoSuchMail, {itemId});
    TImapConnection& connection = Connection();
    if (connection.Open(folderId, forWriting) != uidValidity)
        throw EMailItemGone(TErrorCode::ImapRenumberedSinceSearch, {folderId});
    std::vector<TImapFetched> fetched = connection.Fetch({uid}, withBytes);
    if (fetched.empty() || fetched.front().Uid != uid || HasFlag(fetched.front(), "\\Deleted"))
        throw EMailItemGone(TErrorCode::MailGoneFrom, {itemId, folderId});
    return std::move(fetched.front());
}

TMailMessage TImapStore::ReadItem(const std::string& folderId, const std::string& itemId)
{
    std::uint32_t uidValidity = 0;
    const TImapFetched fetched = FetchItem(folderId, itemId, false, true, uidValidity);
    return ImapMessage(fetched, uidValidity);
}

std::string TImapStore::SetSubject(const std::string& folderId, const std::string& itemId, const std::string& subject)
{
    std::uint32_t uidValidity = 0;
    const TImapFetched old = FetchItem(folderId, itemId, true, true, uidValidity);
    TImapConnection& connection = Connection();
    std::uint32_t uid = connection.Append(folderId, ReplaceSubject(old.Bytes, subject), old.Flags, old.InternalDate);
    if (uid == 0) {
        // Without UIDPLUS the server does not say the new UID: the appended message
        // is the newest one unless another program appended at the same moment.
        connection.Open(folderId, true);
        uid = connection.LastUid();
    }
    if (uid != 0)
        appended_[folderId].push_back(uid);
    connection.AddDeletedFlag({old.Uid});
    deleted_[folderId].push_back(TFlagged{old.Uid, itemId, {}});
    return ItemId(uidValidity, uid);
}

void TImapStore::DeleteItem(const std::string& folderId, const std::string& itemId, const TKeptCheck& kept)
{
    std::uint32_t uidValidity = 0;
    const TImapFetched item = FetchItem(folderId, itemId, true, false, uidValidity);
    Connection().AddDeletedFlag({item.Uid});
    deleted_[folderId].push_back(TFlagged{item.Uid, itemId, kept});
}

TMailSkips TImapStore::CommitChanges(const std::string& folderId)
{
    const std::vector<TFlagged> flagged = std::move(deleted_[folderId]);
    const std::vector<std::uint32_t> copies = std::move(appended_[folderId]);
    deleted_.erase(folderId);
    appended_.erase(folderId);
    if (flagged.empty())
        return {};
    BeforeRemoval();
    // The mails that stay are read again right before the expunge; another client
    // may have removed them since the search.
    TMailSkips skips;
    std::vector<std::uint32_t> uids;
    std::vector<std::uint32_t> kept;
    for (const TFlagged& item : flagged) {
        const std::string why = item.Kept ? item.Kept() : std::string();
        (why.empty() ? uids : kept).push_back(item.Uid);
        if (!why.empty())
            skips[item.ItemId] = why;
    }
    try {
        if (!kept.empty()) {
            Connection().Open(folderId, true);
            Connection().RemoveDeletedFlag(kept);
        }
        if (!uids.empty())
            Expunge(folderId, uids);
    } catch (const EMailError&) {
        // None of the changes stays: the mails lose their \Deleted flag again and
        // the rewritten copies get it (mail programs hide them; the next expunge
        // removes them). Best effort: the connection may be what failed.
        try {
            if (connection_ && connection_->Alive()) {
                connection_->Open(folderId, true);
                connection_->RemoveDeletedFlag(uids);
                connection_->AddDeletedFlag(copies);
            }
        } catch (const EMailError&) {
        }
        throw;
    }
    return skips;
}

void TImapStore::Expunge(const std::string& folderId, const std::vector<std::uint32_t>& uids)
{
    TImapConnection& connection = Connection();
    connection.Open(folderId, true);
    if (connection.HasUidPlus())
        connection.ExpungeUids(uids);
    else
        ExpungeWithoutUidPlus(uids);
    // A server may answer OK and expunge nothing (no right to expunge): what it
    // still has is not reported as deleted.
    if (!connection.Fetch(uids, false).empty())
        throw EMailError(TErrorCode::ImapDidNotDelete, {folderId, connection.LastAnswer()});
}

// EXPUNGE removes every message flagged \Deleted, also those that another mail
// program flagged and the user still sees. Their flag is taken off for the
// EXPUNGE and put back right after, so only our messages go.
void TImapStore::ExpungeWithoutUidPlus(const std::vector<std::uint32_t>& uids)
{
    TImapConnection& connection = Connection();
    std::vector<std::uint32_t> all;
    for (const TImapUidSize& message : connection.ListMessages())
        all.push_back(message.Uid);
    std::vector<std::uint32_t> others;
    for (const TImapFetched& message : connection.Fetch(all, false))
        if (HasFlag(message, "\\Deleted") && std::find(uids.begin(), uids.end(), message.Uid) == uids.end())
            others.push_back(message.Uid);
    connection.RemoveDeletedFlag(others);
    try {
        connection.ExpungeAll();
    } catch (...) {
        connection.AddDeletedFlag(others);
        throw;
    }
    connection.AddDeletedFlag(others);
}

} // namespace ts
