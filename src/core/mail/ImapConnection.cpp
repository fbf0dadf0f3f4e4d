/*
 * Wraps a libetpan IMAP session running over a TImapStream. The constructor connects, secures and
 * logs in. Each later command goes through Run, which restarts the stream's request state, names
 * the command and the answers it may expect, calls libetpan and hands the result code to Check.
 * Check turns stream failures and libetpan codes into the program's mail exceptions. For failures
 * that leave the session unusable it calls Broken, which clears alive_ and the open-mailbox cache.
 * open_, openForWriting_ and openUidValidity_ let Open skip a SELECT or EXAMINE; the fetch, flag
 * and expunge methods act on whatever mailbox is selected. libetpan results are held in TOwnedC
 * wrappers paired with their free functions.
 */
#include "mail/ImapConnection.h"

#include "mail/ImapStream.h"
#include "mail/OwnedC.h"
#include "mail/ServerCertificate.h"

#include <libetpan/libetpan.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>

namespace ts {
namespace {

using TSet = TOwnedC<mailimap_set, mailimap_set_free>;
using TFetchType = TOwnedC<mailimap_fetch_type, mailimap_fetch_type_free>;
using TFetchList = TOwnedC<clist, mailimap_fetch_list_free>;
using TMailboxList = TOwnedC<clist, mailimap_list_result_free>;
using TFlagList = TOwnedC<mailimap_flag_list, mailimap_flag_list_free>;
using TStoreFlags = TOwnedC<mailimap_store_att_flags, mailimap_store_att_flags_free>;
using TCapabilities = TOwnedC<mailimap_capability_data, mailimap_capability_data_free>;
using TStatusList = TOwnedC<mailimap_status_att_list, mailimap_status_att_list_free>;
using TStatus = TOwnedC<mailimap_mailbox_data_status, mailimap_mailbox_data_status_free>;
using TDateTime = TOwnedC<mailimap_date_time, mailimap_date_time_free>;

// Runs of consecutive UIDs are sent as ranges ("1:200"), keeping a batch's command short.
TSet MakeSet(const std::vector<std::uint32_t>& uids)
{
    // Example: {1, 2, 3, 7, 9, 10} becomes 1:3, 7 and 9:10. Unsorted input still sends every UID,
    // just in more pieces.
    TSet set(mailimap_set_new_empty());
    for (std::size_t i = 0; i < uids.size();) {
        std::size_t end = i + 1;
        while (end < uids.size() && uids[end] == uids[end - 1] + 1)
            ++end;
        if (end - i == 1)
            mailimap_set_add_single(set.get(), uids[i]);
        else
            mailimap_set_add_interval(set.get(), uids[i], uids[end - 1]);
        i = end;
    }
    return set;
}

// Gives the text form that NewFlag reads back: system flags and extensions start with a backslash,
// and keywords are bare.
std::string FlagText(const mailimap_flag* flag)
{
    switch (flag->fl_type) {
    case MAILIMAP_FLAG_ANSWERED:
        return "\\Answered";
    case MAILIMAP_FLAG_FLAGGED:
        return "\\Flagged";
    case MAILIMAP_FLAG_DELETED:
        return "\\Deleted";
    case MAILIMAP_FLAG_SEEN:
        return "\\Seen";
    case MAILIMAP_FLAG_DRAFT:
        return "\\Draft";
    case MAILIMAP_FLAG_KEYWORD:
        return flag->fl_data.fl_keyword;
    default:
        return std::string("\\") + flag->fl_data.fl_extension;
    }
}

// The reverse of FlagText. Example: "\\Seen" is the system flag, "\\Foo" is the extension "Foo"
// and "Junk" is a keyword.
mailimap_flag* NewFlag(const std::string& text)
{
    if (text == "\\Answered")
        return mailimap_flag_new_answered();
    if (text == "\\Flagged")
        return mailimap_flag_new_flagged();
    if (text == "\\Deleted")
        return mailimap_flag_new_deleted();
    if (text == "\\Seen")
        return mailimap_flag_new_seen();
    if (text == "\\Draft")
        return mailimap_flag_new_draft();
    if (text.starts_with('\\'))
        return mailimap_flag_new_flag_extension(strdup(text.c_str() + 1));
    return mailimap_flag_new_flag_keyword(strdup(text.c_str()));
}

TFlagList NewFlagList(const std::vector<std::string>& flags)
{
    TFlagList list(mailimap_flag_list_new_empty());
    for (const std::string& flag : flags)
        mailimap_flag_list_add(list.get(), NewFlag(flag));
    return list;
}

// timegm reads the fields as UTC, and the zone offset is then taken off. Example: 10:00 +0200
// gives 08:00 UTC. For -0530, zone 530 becomes 330 minutes and is negated, so 19800 seconds are
// added.
std::int64_t Seconds(const mailimap_date_time* date)
{
    std::tm time{};
    time.tm_year = date->dt_year - 1900;
    time.tm_mon = date->dt_month - 1;
    time.tm_mday = date->dt_day;
    time.tm_hour = date->dt_hour;
    time.tm_min = date->dt_min;
    time.tm_sec = date->dt_sec;
    // The zone is written as [+-]HHMM.
    const int zone = std::abs(date->dt_zone);
    const int offsetMinutes = (zone / 100 * 60 + zone % 100) * (date->dt_zone < 0 ? -1 : 1);
    return static_cast<std::int64_t>(timegm(&time)) - offsetMinutes * 60;
}

// Written in UTC with zone 0, so APPEND stores the same instant that Seconds would read back.
TDateTime DateTime(std::int64_t seconds)
{
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    return TDateTime(mailimap_date_time_new(utc.tm_mday, utc.tm_mon + 1, utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                                            utc.tm_sec, 0));
}

// Collects the UID, size, internal date, body and flags, and leaves a field as constructed when
// the answer lacks it. Callers treat a Uid of 0 as an answer without a UID. Only flag entries of
// type MAILIMAP_FLAG_FETCH_OTHER become text.
TImapFetched ReadAttributes(const mailimap_msg_att* attributes)
{
    TImapFetched fetched;
    for (clistiter* it = clist_begin(attributes->att_list); it != nullptr; it = clist_next(it)) {
        const auto* item = static_cast<const mailimap_msg_att_item*>(clist_content(it));
        if (item->att_type == MAILIMAP_MSG_ATT_ITEM_DYNAMIC && item->att_data.att_dyn->att_list != nullptr) {
            for (clistiter* f = clist_begin(item->att_data.att_dyn->att_list); f != nullptr; f = clist_next(f)) {
                const auto* flag = static_cast<const mailimap_flag_fetch*>(clist_content(f));
                if (flag->fl_type == MAILIMAP_FLAG_FETCH_OTHER)
                    fetched.Flags.push_back(FlagText(flag->fl_flag));
            }
        } else if (item->att_type == MAILIMAP_MSG_ATT_ITEM_STATIC) {
            const mailimap_msg_att_static* value = item->att_data.att_static;
            switch (value->att_type) {
            case MAILIMAP_MSG_ATT_UID:
                fetched.Uid = value->att_data.att_uid;
                break;
            case MAILIMAP_MSG_ATT_RFC822_SIZE:
                fetched.Size = value->att_data.att_rfc822_size;
                break;
            case MAILIMAP_MSG_ATT_INTERNALDATE:
                fetched.InternalDate = Seconds(value->att_data.att_internal_date);
                break;
            case MAILIMAP_MSG_ATT_BODY_SECTION:
                // A body section without data leaves Bytes empty, and Fetch uses that to drop
                // answers that carry no body.
                if (value->att_data.att_body_section->sec_body_part != nullptr)
                    fetched.Bytes.assign(value->att_data.att_body_section->sec_body_part,
                                         value->att_data.att_body_section->sec_length);
                break;
            default:
                break;
            }
        }
    }
    return fetched;
}

// A server that closes the connection must not end the program: writing to it then
// fails with EPIPE instead of raising SIGPIPE (as Qt's network classes also do).
void IgnoreBrokenPipes()
{
    // Runs once per process.
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        // SIGPIPE is ignored only while it has its default action, so a handler the program
        // installed is kept.
        if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            signal(SIGPIPE, SIG_IGN);
    });
}

} // namespace

// When Connect throws, the destructor does not run, so imap_ is freed here; stream_ is freed with
// the members.
TImapConnection::TImapConnection(const TImapAccount& account, const std::string& password)
    : account_(account), imap_(mailimap_new(0, nullptr))
{
    if (imap_ == nullptr)
        throw std::bad_alloc();
    IgnoreBrokenPipes();
    try {
        Connect(password);
    } catch (...) {
        mailimap_free(imap_);
        throw;
    }
}

TImapConnection::~TImapConnection()
{
    // LOGOUT is sent only on a live session; a broken one is just freed.
    if (alive_) {
        // Best effort: a failure is kept by the stream and dropped with it.
        stream_->Socket().BeginRequest();
        stream_->BeginCommand("LOGOUT");
        mailimap_logout(imap_);
    }
    mailimap_free(imap_);
}

template <typename TCall>
void TImapConnection::Run(const char* what, TCall call, std::uint64_t expectedUntagged)
{
    // BeginRequest restarts the socket's request timing, and BeginCommand names the command for
    // messages and sets its answer limits. Both must come before the call, and Check reads any
    // failure the stream recorded during it.
    stream_->Socket().BeginRequest();
    stream_->BeginCommand(what, expectedUntagged);
    Check(call(), what);
}

// Order: for Tls the handshake comes first, then the greeting. For StartTls, CAPABILITY and
// STARTTLS follow the greeting, then the handshake. The certificate is checked before LOGIN, so
// the password goes only to an accepted server. Plain skips every TLS step and the certificate
// check.
void TImapConnection::Connect(const std::string& password)
{
    stream_ = std::make_unique<TImapStream>(account_);
    const std::string where = stream_->Socket().Where();
    if (account_.Security == EImapSecurity::Tls)
        StartTls();
    stream_->BeginCommand("the greeting");
    // The greeting may report the session as already authenticated or not; either code is
    // accepted.
    const int code = mailimap_connect(imap_, stream_->NewMailstream());
    // A stream failure, such as a timeout or a passed limit, is reported ahead of libetpan's code.
    stream_->RethrowFailure();
    if (code == MAILIMAP_ERROR_PARSE)
        throw EImapInvalidAnswer(TErrorCode::ImapInvalidAnswer, {where, "the greeting"});
    if (code != MAILIMAP_NO_ERROR_AUTHENTICATED && code != MAILIMAP_NO_ERROR_NON_AUTHENTICATED)
        throw EImapUnreachable(TErrorCode::ImapRefusedConnection, {where});
    // Set only after a greeting was read, so the destructor sends LOGOUT from here on.
    alive_ = true;
    if (account_.Security == EImapSecurity::StartTls) {
        TCapabilities capabilities;
        mailimap_capability_data* data = nullptr;
        // capabilities only frees the returned data; mailimap_has_extension then checks what the
        // session recorded.
        Run("CAPABILITY", [&] { return mailimap_capability(imap_, &data); });
        capabilities.reset(data);
        if (!mailimap_has_extension(imap_, const_cast<char*>("STARTTLS")))
            throw EImapUnreachable(TErrorCode::ImapNoStartTls, {where});
        try {
            Run("STARTTLS", [&] { return mailimap_starttls(imap_); });
        } catch (const EImapUnreachable&) {
            throw;
        } catch (const EMailError&) {
            Broken();
            throw EImapUnreachable(TErrorCode::ImapRefusedStartTls, {where});
        }
        // Whatever came before the handshake could be injected by anyone on the way.
        if (imap_->imap_stream->read_buffer_len != 0) {
            Broken();
            throw EImapInvalidAnswer(TErrorCode::ImapInvalidAnswerBecause,
                                     {where, "STARTTLS", "data before the TLS handshake"});
        }
        StartTls();
    }
    if (account_.Security != EImapSecurity::Plain)
        CheckCertificate();
    // LOGIN does not go through Run, so that MAILIMAP_ERROR_LOGIN can become EImapLoginFailed
    // before Check would report a plain refusal.
    stream_->BeginCommand("LOGIN");
    const int login = mailimap_login(imap_, account_.User.c_str(), password.c_str());
    if (login == MAILIMAP_ERROR_LOGIN)
        throw EImapLoginFailed(TErrorCode::ImapLoginRefused, {where, account_.User});
    Check(login, "LOGIN");
    mailimap_capability_data* data = nullptr;
    // uidPlus_ comes from the capability list read after LOGIN, and it decides how Append works.
    Run("CAPABILITY", [&] { return mailimap_capability(imap_, &data); });
    TCapabilities capabilities(data);
    uidPlus_ = mailimap_has_uidplus(imap_) != 0;
}

void TImapConnection::StartTls()
{
    stream_->BeginCommand("the TLS handshake");
    try {
        // Any handshake failure marks the session broken before it is passed on.
        stream_->Socket().StartTls();
    } catch (...) {
        Broken();
        throw;
    }
}

void TImapConnection::CheckCertificate()
{
    // An empty text means the certificate is accepted; otherwise the text goes into the error.
    const std::string problem =
        ServerCertificateProblem(stream_->Socket().PeerCertificates(), account_.Host, account_.AcceptedCertificate);
    if (!problem.empty())
        throw EImapCertificateRejected(TErrorCode::ImapCertificate,
                                       {account_.Host + ":" + std::to_string(account_.Port), problem});
}

void TImapConnection::Broken()
{
    // open_ is cleared so that a later Open does not trust a mailbox selected on the dead session.
    alive_ = false;
    open_.clear();
}

// The stream's own failure is checked first, as the real cause. Parse, stream, refused-connection
// and fatal codes break the session. Any other code is a server refusal that leaves the session
// usable, reported with the server's last answer text when there is one.
void TImapConnection::Check(int code, const char* what)
{
    try {
        stream_->RethrowFailure();
    } catch (...) {
        Broken();
        throw;
    }
    if (code == MAILIMAP_NO_ERROR || code == MAILIMAP_NO_ERROR_AUTHENTICATED ||
        code == MAILIMAP_NO_ERROR_NON_AUTHENTICATED)
        return;
    if (code == MAILIMAP_ERROR_PARSE) {
        Broken();
        throw EImapInvalidAnswer(TErrorCode::ImapInvalidAnswer, {stream_->Socket().Where(), what});
    }
    if (code == MAILIMAP_ERROR_STREAM || code == MAILIMAP_ERROR_CONNECTION_REFUSED || code == MAILIMAP_ERROR_FATAL) {
        Broken();
        throw EImapUnreachable(TErrorCode::ImapBroke, {stream_->Socket().Where(), what});
    }
    const std::string answer = LastAnswer();
    if (answer.empty())
        throw EMailError(TErrorCode::ImapRefused, {what});
    throw EMailError(TErrorCode::ImapRefusedBecause, {what, answer});
}

const mailimap_selection_info& TImapConnection::Selection() const
{
    // libetpan keeps selection info only while a mailbox is selected.
    if (imap_->imap_selection_info == nullptr)
        throw EMailError("no IMAP mailbox is open");
    return *imap_->imap_selection_info;
}

std::string TImapConnection::LastAnswer() const
{
    return imap_->imap_response != nullptr ? imap_->imap_response : "";
}

bool TImapConnection::Ping()
{
    // Sends nothing once the session is broken. Any mail error, even a refusal, counts as broken
    // here.
    if (!alive_)
        return false;
    try {
        Run("NOOP", [&] { return mailimap_noop(imap_); });
    } catch (const EMailError&) {
        Broken();
    }
    return alive_;
}

std::vector<TImapMailboxName> TImapConnection::List()
{
    clist* result = nullptr;
    // Reference "" and pattern "*" list every mailbox at every level.
    Run("LIST", [&] { return mailimap_list(imap_, "", "*", &result); });
    const TMailboxList list(result);
    std::vector<TImapMailboxName> names;
    for (clistiter* it = clist_begin(list.get()); it != nullptr; it = clist_next(it)) {
        const auto* entry = static_cast<const mailimap_mailbox_list*>(clist_content(it));
        // A mailbox is selectable unless it carries the \Noselect flag, or an extension flag
        // NonExistent or Noselect.
        TImapMailboxName name{entry->mb_name, entry->mb_delimiter, true};
        if (entry->mb_flag != nullptr) {
            name.Selectable = !(entry->mb_flag->mbf_type == MAILIMAP_MBX_LIST_FLAGS_SFLAG &&
                                entry->mb_flag->mbf_sflag == MAILIMAP_MBX_LIST_SFLAG_NOSELECT);
            for (clistiter* f = clist_begin(entry->mb_flag->mbf_oflags); f != nullptr; f = clist_next(f)) {
                const auto* flag = static_cast<const mailimap_mbx_list_oflag*>(clist_content(f));
                if (flag->of_type == MAILIMAP_MBX_LIST_OFLAG_FLAG_EXT &&
                    (strcasecmp(flag->of_flag_ext, "NonExistent") == 0 ||
                     strcasecmp(flag->of_flag_ext, "Noselect") == 0))
                    name.Selectable = false;
            }
        }
        names.push_back(std::move(name));
    }
    return names;
}

// Returns 0 when the server's answer lacks the requested attribute.
std::uint32_t TImapConnection::Status(const std::string& mailbox, int attribute)
{
    TStatusList attributes(mailimap_status_att_list_new_empty());
    mailimap_status_att_list_add(attributes.get(), attribute);
    mailimap_mailbox_data_status* data = nullptr;
    Run("STATUS", [&] { return mailimap_status(imap_, mailbox.c_str(), attributes.get(), &data); });
    const TStatus status(data);
    if (!status)
        throw EMailError(TErrorCode::ImapInvalidAnswerBecause,
                         {stream_->Socket().Where(), "STATUS", "no STATUS data for " + mailbox});
    for (clistiter* it = clist_begin(status->st_info_list); it != nullptr; it = clist_next(it)) {
        const auto* info = static_cast<const mailimap_status_info*>(clist_content(it));
        if (info->st_att == attribute)
            return info->st_value;
    }
    return 0;
}

std::uint32_t TImapConnection::CountMessages(const std::string& mailbox)
{
    return Status(mailbox, MAILIMAP_STATUS_ATT_MESSAGES);
}

std::uint32_t TImapConnection::Open(const std::string& mailbox, bool forWriting)
{
    // Reuses the open mailbox when it is already selected, and a SELECT also serves read-only use.
    // EXAMINE is upgraded to SELECT when writing is needed. open_ is cleared first, so a failed
    // command leaves nothing cached.
    if (open_ != mailbox || (forWriting && !openForWriting_)) {
        open_.clear();
        Run(forWriting ? "SELECT" : "EXAMINE", [&] {
            return forWriting ? mailimap_select(imap_, mailbox.c_str()) : mailimap_examine(imap_, mailbox.c_str());
        });
        // Throws when libetpan holds no selection info.
        openUidValidity_ = Selection().sel_uidvalidity;
        // libetpan keeps the UIDVALIDITY of a SELECT only.
        if (openUidValidity_ == 0)
            openUidValidity_ = Status(mailbox, MAILIMAP_STATUS_ATT_UIDVALIDITY);
        open_ = mailbox;
        openForWriting_ = forWriting;
    }
    return openUidValidity_;
}

void TImapConnection::Create(const std::string& mailbox)
{
    Run("CREATE", [&] { return mailimap_create(imap_, mailbox.c_str()); });
}

std::vector<TImapUidSize> TImapConnection::ListMessages()
{
    // The message count of the last SELECT or EXAMINE; an empty mailbox sends no FETCH.
    const std::uint32_t exists = Selection().sel_exists;
    if (exists == 0)
        return {};
    TFetchType type(mailimap_fetch_type_new_fetch_att_list_empty());
    mailimap_fetch_type_new_fetch_att_list_add(type.get(), mailimap_fetch_att_new_uid());
    mailimap_fetch_type_new_fetch_att_list_add(type.get(), mailimap_fetch_att_new_rfc822_size());
    // By sequence number: every message, in mailbox order.
    const TSet all(mailimap_set_new_interval(1, 0));
    clist* result = nullptr;
    // The message count is passed as the expected answers, so the untagged and byte limits grow
    // with the mailbox.
    Run("FETCH", [&] { return mailimap_fetch(imap_, all.get(), type.get(), &result); }, exists);
    const TFetchList list(result);
    std::vector<TImapUidSize> messages;
    messages.reserve(static_cast<std::size_t>(clist_count(list.get())));
    for (clistiter* it = clist_begin(list.get()); it != nullptr; it = clist_next(it)) {
        const TImapFetched fetched = ReadAttributes(static_cast<const mailimap_msg_att*>(clist_content(it)));
        // Answers without a UID are skipped.
        if (fetched.Uid != 0)
            messages.push_back({fetched.Uid, fetched.Size});
    }
    return messages;
}

std::uint32_t TImapConnection::LastUid()
{
    if (Selection().sel_exists == 0)
        return 0;
    TFetchType type(mailimap_fetch_type_new_fetch_att(mailimap_fetch_att_new_uid()));
    const TSet last(mailimap_set_new_single(0)); // "*"
    clist* result = nullptr;
    Run("FETCH", [&] { return mailimap_fetch(imap_, last.get(), type.get(), &result); });
    const TFetchList list(result);
    std::uint32_t uid = 0;
    for (clistiter* it = clist_begin(list.get()); it != nullptr; it = clist_next(it))
        uid = std::max(uid, ReadAttributes(static_cast<const mailimap_msg_att*>(clist_content(it))).Uid);
    return uid;
}

std::vector<TImapFetched> TImapConnection::Fetch(const std::vector<std::uint32_t>& uids, bool withBytes)
{
    if (uids.empty())
        return {};
    TFetchType type(mailimap_fetch_type_new_fetch_att_list_empty());
    mailimap_fetch_type_new_fetch_att_list_add(type.get(), mailimap_fetch_att_new_uid());
    mailimap_fetch_type_new_fetch_att_list_add(type.get(), mailimap_fetch_att_new_rfc822_size());
    mailimap_fetch_type_new_fetch_att_list_add(type.get(), mailimap_fetch_att_new_flags());
    mailimap_fetch_type_new_fetch_att_list_add(type.get(), mailimap_fetch_att_new_internaldate());
    if (withBytes) {
        // BODY.PEEK[]: the whole message, without setting \Seen.
        mailimap_fetch_att* body = mailimap_fetch_att_new_body_peek_section(mailimap_section_new(nullptr));
        mailimap_fetch_type_new_fetch_att_list_add(type.get(), body);
    }
    const TSet set = MakeSet(uids);
    clist* result = nullptr;
    // One expected answer per requested UID.
    Run("UID FETCH", [&] { return mailimap_uid_fetch(imap_, set.get(), type.get(), &result); }, uids.size());
    const TFetchList list(result);
    std::vector<TImapFetched> messages;
    for (clistiter* it = clist_begin(list.get()); it != nullptr; it = clist_next(it)) {
        TImapFetched fetched = ReadAttributes(static_cast<const mailimap_msg_att*>(clist_content(it)));
        // A server may add unasked FETCH answers (a flag change by another client).
        if (fetched.Uid != 0 && (!withBytes || !fetched.Bytes.empty() || fetched.Size == 0))
            messages.push_back(std::move(fetched));
    }
    return messages;
}

void TImapConnection::AddDeletedFlag(const std::vector<std::uint32_t>& uids)
{
    if (uids.empty())
        return;
    const TSet set = MakeSet(uids);
    // The silent form asks the server not to send back each message's new flags. release() gives
    // the flag list to the store attribute, which flags then owns.
    TStoreFlags flags(mailimap_store_att_flags_new_add_flags_silent(NewFlagList({"\\Deleted"}).release()));
    Run("UID STORE", [&] { return mailimap_uid_store(imap_, set.get(), flags.get()); });
}

void TImapConnection::RemoveDeletedFlag(const std::vector<std::uint32_t>& uids)
{
    if (uids.empty())
        return;
    const TSet set = MakeSet(uids);
    TStoreFlags flags(mailimap_store_att_flags_new_remove_flags_silent(NewFlagList({"\\Deleted"}).release()));
    Run("UID STORE", [&] { return mailimap_uid_store(imap_, set.get(), flags.get()); });
}

void TImapConnection::ExpungeUids(const std::vector<std::uint32_t>& uids)
{
    if (uids.empty())
        return;
    const TSet set = MakeSet(uids);
    // One expected answer per UID for the EXPUNGE notices.
    Run("UID EXPUNGE", [&] { return mailimap_uid_expunge(imap_, set.get()); }, uids.size());
}

void TImapConnection::ExpungeAll()
{
    // Expunges every \Deleted message in the open mailbox, allowing as many answers as the mailbox
    // holds.
    Run("EXPUNGE", [&] { return mailimap_expunge(imap_); }, Selection().sel_exists);
}

std::uint32_t TImapConnection::Append(const std::string& mailbox, const std::string& bytes,
                                      const std::vector<std::string>& flags, std::int64_t internalDate)
{
    const TFlagList flagList = NewFlagList(flags);
    const TDateTime date = DateTime(internalDate);
    // Without UIDPLUS the server reports no UID, so 0 is returned.
    if (!uidPlus_) {
        Run("APPEND", [&] {
            return mailimap_append(imap_, mailbox.c_str(), flagList.get(), date.get(), bytes.data(), bytes.size());
        });
        return 0;
    }
    std::uint32_t uidValidity = 0;
    std::uint32_t uid = 0;
    Run("APPEND", [&] {
        return mailimap_uidplus_append(imap_, mailbox.c_str(), flagList.get(), date.get(), bytes.data(), bytes.size(),
                                       &uidValidity, &uid);
    });
    // The new message's UID. uidValidity is read but not returned, and uid stays 0 if the server
    // sends none.
    return uid;
}

} // namespace ts
