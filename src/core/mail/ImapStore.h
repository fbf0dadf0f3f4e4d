#pragma once
// The mail store of an IMAP account. A folder's identifier is the mailbox name as
// the server spells it; an item's identifier is "UIDVALIDITY:UID", so an item is
// never confused with another after the server renumbered the mailbox. Items are
// read with EXAMINE and BODY.PEEK in batches (nothing is marked as read); a delete
// flags \Deleted and CommitChanges expunges exactly those messages, once the mails
// that stay for them are read again (one whose mail is gone loses its flag); a new subject
// is an APPEND of the rewritten message with its flags and internal date, after
// which the old one is deleted the same way.

#include "mail/ImapAccount.h"
#include "mail/MailStore.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ts {

class TImapConnection;
struct TImapFetched;

class TImapStore final : public TMailStore {
public:
    // Connects on first use; the password is kept only in memory, for reconnecting.
    TImapStore(TImapAccount account, std::string password);
    ~TImapStore() override;

    std::vector<TMailFolder> Folders() override;
    std::int64_t CountItems(const std::string& folderId) override;
    void ForEachItem(const std::string& folderId, const std::function<void(const TMailMessage&)>& visit) override;
    TMailMessage ReadItem(const std::string& folderId, const std::string& itemId) override;
    std::string SetSubject(const std::string& folderId, const std::string& itemId,
                           const std::string& subject) override;
    void DeleteItem(const std::string& folderId, const std::string& itemId, const TKeptCheck& kept) override;
    TMailSkips CommitChanges(const std::string& folderId) override;

private:
    // The session, connected anew when it broke or the server dropped it while idle.
    TImapConnection& Connection();
    // The item as it is now (withBytes: the whole message too); EMailItemGone when it
    // is no longer there, was renumbered, or is already flagged for deletion.
    TImapFetched FetchItem(const std::string& folderId, const std::string& itemId, bool forWriting, bool withBytes,
                           std::uint32_t& uidValidity);
    void Expunge(const std::string& folderId, const std::vector<std::uint32_t>& uids);
    void ExpungeWithoutUidPlus(const std::vector<std::uint32_t>& uids);

    TImapAccount account_;
    std::string password_;
    std::unique_ptr<TImapConnection> connection_;
    std::chrono::steady_clock::time_point lastUse_;
    std::set<std::string> unselectable_;
    struct TFlagged {
        std::uint32_t Uid = 0;
        std::string ItemId;
        TKeptCheck Kept;
    };
    // Per folder until the changes are committed: the messages this store flagged
    // \Deleted, and the rewritten copies it appended.
    std::map<std::string, std::vector<TFlagged>> deleted_;
    std::map<std::string, std::vector<std::uint32_t>> appended_;
};

} // namespace ts
