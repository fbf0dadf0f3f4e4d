#pragma once
// A mail store: the folders and items the mail task searches and acts on. Backends:
// Maildir (the default), mbox (Thunderbird's local folders, ~/mail) and IMAP.
//
// One store object serves a whole mail task: the folder loader, the search and the
// actions use it one after another, each on its own thread but never two at once.
// Every text is UTF-8. Failures are thrown as the EMail* errors below; a stop thrown
// by a visit callback (EMyStop) passes through unchanged.

#include "engine/WorkerPool.h"
#include "shell/CoreError.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ts {

// Any failure of a store.
class EMailError : public ECoreError {
public:
    using ECoreError::ECoreError;
};

// The store cannot be reached at all: no such folder, no connection, login refused.
class EMailStoreUnreachable : public EMailError {
public:
    using EMailError::EMailError;
};

// The item is no longer where the search found it (deleted, moved or changed by
// another mail program). An action skips it and goes on.
class EMailItemGone : public EMailError {
public:
    using EMailError::EMailError;
};

// The folder may not be changed now: another program holds a lock on it, or it was
// changed since the search (an mbox file). Nothing of the folder was touched.
class EMailFolderBusy : public EMailError {
public:
    using EMailError::EMailError;
};

// A mail of the group that stays was removed or changed since the search: the
// duplicate was left where it is.
class EMailKeptGone : public EMailError {
public:
    using EMailError::EMailError;
};

// Run right before a removal becomes final: why the mail that stays for it is no
// longer there as the search read it, or "" when it is. Empty when nothing stays.
using TKeptCheck = std::function<std::string()>;

// The items whose removal a commit gave up, each with the reason its check gave.
using TMailSkips = std::map<std::string, std::string>;

// A folder of the store, listed depth first: a folder's subfolders follow it.
struct TMailFolder {
    std::string Name;     // as shown in the tree
    std::string FolderId; // the store's identifier, handed back unchanged
    std::string Path;     // "/" before each name from the top down: "/Archive/2023"
    int Parent = -1;      // index of the parent folder in the same list; -1 at the top
    // A Maildir's own top folder, which has no name on disk: "Inbox" here, the
    // window's word for it there.
    bool Inbox = false;
};

// One mail as read from the store.
struct TMailMessage {
    std::string Id;        // the store's identifier inside its folder, handed back unchanged
    std::string Subject;   // decoded (RFC 2047)
    std::string Body;      // the first text/plain part, else the text of the text/html part
    std::string Sender;    // the sender's address
    std::string Recipient; // the first recipient's address; "" when there is none
    std::int64_t ReceivedTime = 0; // seconds since the Unix epoch (UTC); 0 when unknown
};

class TMailStore {
public:
    virtual ~TMailStore() = default;

    // The whole folder tree.
    virtual std::vector<TMailFolder> Folders() = 0;

    // The number of items in the folder.
    virtual std::int64_t CountItems(const std::string& folderId) = 0;

    // Reads every item of the folder in the store's order and passes each to visit
    // (fetched in batches where the store can; nothing marked as read). An item
    // that vanishes meanwhile is left out. visit may throw (a stop); the store stays
    // usable.
    virtual void ForEachItem(const std::string& folderId, const std::function<void(const TMailMessage&)>& visit) = 0;

    // The item with that identifier; EMailItemGone when it is no longer there.
    virtual TMailMessage ReadItem(const std::string& folderId, const std::string& itemId) = 0;

    // The items with those identifiers, each passed to visit (in any order); those no
    // longer there are left out. The search reads its duplicates so; a store that can
    // fetch many items at once overrides it. The default calls ReadItem for each.
    virtual void ReadItems(const std::string& folderId, const std::vector<std::string>& itemIds,
                           const std::function<void(const TMailMessage&)>& visit);

    // Gives the item a new subject, everything else of it unchanged; returns its
    // identifier afterwards (a store may give the rewritten item a new one).
    // EMailItemGone when it is no longer there.
    virtual std::string SetSubject(const std::string& folderId, const std::string& itemId,
                                   const std::string& subject) = 0;

    // Deletes the item, once kept (unless empty) finds the mail that stays still
    // there, as late as the store can run it. EMailItemGone when the item is no longer
    // there; EMailKeptGone, the item left alone, when kept gives a reason.
    virtual void DeleteItem(const std::string& folderId, const std::string& itemId, const TKeptCheck& kept) = 0;

    // Ends a run of changes to one folder: a store may gather the changes of
    // SetSubject and DeleteItem and make them only here (an mbox file is rewritten
    // once; IMAP expunges the deleted items), running the deletions' checks then. The
    // changes count as made only when this returns, but for the deletions it gives
    // back (their check failed; those items stay). EMailFolderBusy (or another
    // EMailError) when none of them could be made.
    virtual TMailSkips CommitChanges(const std::string& folderId)
    {
        (void)folderId;
        return {};
    }

    // For tests: run when a store is about to make a removal final, before its last
    // checks (another program may change the folder at that moment).
    void SetBeforeRemoval(std::function<void()> hook) { beforeRemoval_ = std::move(hook); }

protected:
    void BeforeRemoval() const
    {
        if (beforeRemoval_)
            beforeRemoval_();
    }

private:
    std::function<void()> beforeRemoval_;
};

// The local stores, by the layout found at the path.
enum class TLocalMailLayout { None, Maildir, Mbox };

// Maildir: a folder with cur/ (or a folder whose subfolders are maildirs); mbox: a
// file starting with "From ", or a folder of such files (with NAME.sbd/ subfolders).
TLocalMailLayout DetectLocalMailLayout(const std::string& path);

// EMailStoreUnreachable when nothing usable is at the path. readers: the threads
// that parse the mails of ForEachItem (1: the calling thread alone).
std::unique_ptr<TMailStore> OpenMaildirStore(const std::string& root,
                                             std::size_t readers = TWorkerPool::DefaultThreadCount());
std::unique_ptr<TMailStore> OpenMboxStore(const std::string& path,
                                          std::size_t readers = TWorkerPool::DefaultThreadCount());

} // namespace ts
