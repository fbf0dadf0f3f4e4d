#pragma once
// One logged-in IMAP session (libetpan's mailimap): connects with TLS, STARTTLS or
// in plain as the account says, checks the server's certificate before the password
// is sent, and offers the few commands the mail store needs. Messages are always
// fetched with BODY.PEEK, so reading never marks a mail as read. libetpan parses the
// answers; the bytes reach it through a TImapStream, which bounds every wait and every
// answer (the account's timeouts and limits) and ends a wait on a stop (EMyStop).

#include "mail/ImapAccount.h"
#include "mail/MailStore.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct mailimap;
struct mailimap_selection_info;

namespace ts {

class TImapStream;

// The server cannot be reached, or the connection broke.
class EImapUnreachable : public EMailStoreUnreachable {
public:
    using EMailStoreUnreachable::EMailStoreUnreachable;
};

// The server sent what IMAP does not allow, or beyond the account's limits (a huge
// literal, a flood of answers); the connection is ended.
class EImapInvalidAnswer : public EImapUnreachable {
public:
    using EImapUnreachable::EImapUnreachable;
};

// The server refused the user name or the password.
class EImapLoginFailed : public EMailStoreUnreachable {
public:
    using EMailStoreUnreachable::EMailStoreUnreachable;
};

// The server's certificate is not trusted for its name (nor the accepted one).
class EImapCertificateRejected : public EMailStoreUnreachable {
public:
    using EMailStoreUnreachable::EMailStoreUnreachable;
};

struct TImapMailboxName {
    std::string Name; // as the server spells it (modified UTF-7)
    char Delimiter = 0;
    bool Selectable = true;
};

struct TImapUidSize {
    std::uint32_t Uid = 0;
    std::uint32_t Size = 0;
};

struct TImapFetched {
    std::uint32_t Uid = 0;
    std::uint32_t Size = 0;
    std::vector<std::string> Flags; // "\\Seen", "$Forwarded"; never "\\Recent"
    std::int64_t InternalDate = 0;  // seconds since the Unix epoch (UTC)
    std::string Bytes;              // the whole message, when asked for
};

class TImapConnection {
public:
    // Connects and logs in; throws EImapUnreachable, EImapCertificateRejected,
    // EImapLoginFailed, or EMyStop on a stop.
    TImapConnection(const TImapAccount& account, const std::string& password);
    ~TImapConnection();
    TImapConnection(const TImapConnection&) = delete;
    TImapConnection& operator=(const TImapConnection&) = delete;

    bool HasUidPlus() const { return uidPlus_; }
    // False once the connection broke; it is then of no further use.
    bool Alive() const { return alive_; }
    // A NOOP: whether the server still answers.
    bool Ping();
    // The text of the server's last tagged answer ("Expunge ignored: ...").
    std::string LastAnswer() const;

    std::vector<TImapMailboxName> List();
    std::uint32_t CountMessages(const std::string& mailbox);
    // SELECT (forWriting) or EXAMINE, unless the mailbox is already open so; gives
    // its UIDVALIDITY.
    std::uint32_t Open(const std::string& mailbox, bool forWriting);
    void Create(const std::string& mailbox);

    // UID and size of every message of the open mailbox, in mailbox order.
    std::vector<TImapUidSize> ListMessages();
    // The highest UID of the open mailbox; 0 when it is empty.
    std::uint32_t LastUid();
    // UID, size, flags, internal date and (withBytes) the whole message of each UID
    // in one command; UIDs that no longer exist are missing from the answer.
    std::vector<TImapFetched> Fetch(const std::vector<std::uint32_t>& uids, bool withBytes);

    void AddDeletedFlag(const std::vector<std::uint32_t>& uids);
    void RemoveDeletedFlag(const std::vector<std::uint32_t>& uids);
    // UID EXPUNGE; only with UIDPLUS.
    void ExpungeUids(const std::vector<std::uint32_t>& uids);
    // EXPUNGE: every message of the open mailbox flagged \Deleted.
    void ExpungeAll();
    // Appends a message; returns its UID where the server tells it (UIDPLUS), else 0.
    std::uint32_t Append(const std::string& mailbox, const std::string& bytes,
                         const std::vector<std::string>& flags, std::int64_t internalDate);

private:
    void Connect(const std::string& password);
    void StartTls();
    void CheckCertificate();
    // Runs one libetpan command as a request and step of its own (its deadline and
    // answer limits; expectedUntagged answers asked for) and throws what it failed with.
    template <typename TCall>
    void Run(const char* what, TCall call, std::uint64_t expectedUntagged = 0);
    // Throws for a failed command: what the stream kept (a stop, a timeout, an
    // invalid answer); EImapUnreachable when the connection broke; otherwise
    // EMailError with the server's answer.
    void Check(int code, const char* what);
    // Ends the session: after a failure inside a command, libetpan's state no longer
    // matches the server's.
    void Broken();
    const mailimap_selection_info& Selection() const;
    std::uint32_t Status(const std::string& mailbox, int attribute);

    TImapAccount account_;
    std::unique_ptr<TImapStream> stream_;
    mailimap* imap_ = nullptr;
    bool alive_ = false;
    bool uidPlus_ = false;
    std::string open_;
    bool openForWriting_ = false;
    std::uint32_t openUidValidity_ = 0;
};

} // namespace ts
