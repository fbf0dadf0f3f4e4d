/*
 * Connects a TImapStream to libetpan's low-level stream driver. libetpan's read and write
 * callbacks find their way back to the TImapStream through the low stream's data pointer. There,
 * socket failures, stops and answer-check violations are caught, kept as an exception and turned
 * into -1. Callers call BeginCommand before each step, so the check and the error text know which
 * command the bytes belong to, and call RethrowFailure once libetpan has returned.
 */
#include "mail/ImapStream.h"

#include "mail/ImapConnection.h"

#include <libetpan/libetpan.h>

#include <cstdlib>
#include <new>
#include <utility>

namespace ts {
namespace {

TImapStream& Of(mailstream_low* low)
{
    // The data is the TImapStream passed to mailstream_low_new in NewMailstream, so this cast
    // holds for every low stream this driver serves.
    return *static_cast<TImapStream*>(low->data);
}

ssize_t Read(mailstream_low* low, void* buffer, size_t size)
{
    return Of(low).LibraryRead(buffer, size);
}

ssize_t Write(mailstream_low* low, const void* buffer, size_t size)
{
    return Of(low).LibraryWrite(buffer, size);
}

// The socket belongs to the TImapStream, which closes it.
int Close(mailstream_low*)
{
    return 0;
}

int NoDescriptor(mailstream_low*)
{
    return -1;
}

void Free(mailstream_low* low)
{
    // Only the low stream structure is released; the TImapStream it points to is left as it is.
    std::free(low);
}

void NoCancel(mailstream_low*) {}

struct mailstream_cancel* NoCancelObject(mailstream_low*)
{
    return nullptr;
}

carray* NoChain(mailstream_low*)
{
    return nullptr;
}

mailstream_low_driver driver = {Read,   Write,    Close,          NoDescriptor, Free, NoCancel, NoCancelObject,
                                NoChain, nullptr, nullptr,        nullptr};

} // namespace

TImapStream::TImapStream(const TImapAccount& account)
    : socket_(account), check_({account.MaxMailBytes, account.MaxLineBytes, account.MaxUntagged})
{
}

void TImapStream::BeginCommand(const std::string& what, std::uint64_t expectedUntagged)
{
    what_ = what;
    socket_.BeginCommand(what);
    check_.BeginCommand(expectedUntagged);
}

mailstream* TImapStream::NewMailstream()
{
    mailstream_low* low = mailstream_low_new(this, &driver);
    mailstream* stream = low != nullptr ? mailstream_new(low, 8192) : nullptr;
    if (stream == nullptr) {
        // A null low stream and a failed mailstream_new both end in bad_alloc; std::free of a null
        // pointer does nothing, so one path serves both cases.
        std::free(low);
        throw std::bad_alloc();
    }
    return stream;
}

void TImapStream::RethrowFailure()
{
    // exchange clears the kept failure so a later call does not throw it again; broken_ stays set,
    // so the stream keeps failing.
    if (failure_)
        std::rethrow_exception(std::exchange(failure_, nullptr));
}

long TImapStream::LibraryRead(void* buffer, std::size_t size)
{
    // Once broken, every later read fails at once without touching the socket.
    if (broken_)
        return -1;
    try {
        const std::size_t got = socket_.Read(buffer, size);
        // Every byte read passes the answer check before libetpan parses it; a nonempty problem
        // string means a limit was passed.
        const std::string problem = check_.Feed(static_cast<const char*>(buffer), got);
        if (!problem.empty())
            throw EImapInvalidAnswer(TErrorCode::ImapInvalidAnswerBecause, {socket_.Where(), what_, problem});
        return static_cast<long>(got);
    } catch (...) {
        failure_ = std::current_exception();
        broken_ = true;
        return -1;
    }
}

long TImapStream::LibraryWrite(const void* buffer, std::size_t size)
{
    if (broken_)
        return -1;
    try {
        return static_cast<long>(socket_.Write(buffer, size));
    } catch (...) {
        failure_ = std::current_exception();
        broken_ = true;
        return -1;
    }
}

} // namespace ts
