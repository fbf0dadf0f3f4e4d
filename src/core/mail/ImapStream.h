#pragma once
// libetpan's stream over a TImapSocket, with every byte read passing the answer
// check before the parser sees it. libetpan is C: a failure inside one of its calls
// (a stop, a timeout, an answer beyond the limits) cannot be thrown through it, so it
// is kept here, libetpan sees a broken stream, and the caller rethrows the failure
// once libetpan has returned. After a failure the stream stays broken.

#include "mail/ImapAccount.h"
#include "mail/ImapAnswerCheck.h"
#include "mail/ImapSocket.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

struct _mailstream;

namespace ts {

class TImapStream {
public:
    // Connects (TCP only); throws EImapUnreachable or EMyStop.
    explicit TImapStream(const TImapAccount& account);

    TImapSocket& Socket() { return socket_; }
    // The next bytes serve this step; it asks for expectedUntagged answers.
    void BeginCommand(const std::string& what, std::uint64_t expectedUntagged = 0);
    // A libetpan stream over this one (it does not own this one); the session that
    // gets it frees it.
    _mailstream* NewMailstream();
    // Throws the failure kept during libetpan's last call, if any.
    void RethrowFailure();

    // libetpan's reads and writes: the bytes moved, or -1 with the failure kept.
    long LibraryRead(void* buffer, std::size_t size);
    long LibraryWrite(const void* buffer, std::size_t size);

private:
    TImapSocket socket_;
    TImapAnswerCheck check_;
    std::string what_;
    std::exception_ptr failure_;
    bool broken_ = false;
};

} // namespace ts
