/*
 * Implements the socket as a non-blocking TCP connection, tried address by address, with an
 * optional TLS layer; reads and writes go through SSL_read and SSL_write or recv and send. Each
 * attempt that cannot move a byte yet ends in Wait, which polls in slices and throws on a stop or
 * on one of two deadlines. The first deadline bounds silence and is restarted per Move or per
 * handshake; the second bounds the whole step from BeginCommand, grows with the bytes moved, and
 * is capped after a stop. The constructor calls BeginRequest and BeginCommand before Connect, so
 * those deadlines exist during the connect.
 */
#include "mail/ImapSocket.h"

#include "mail/ImapConnection.h"
#include "mail/ServerCertificate.h"
#include "shell/Diverse.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ts {
namespace {

using namespace std::chrono_literals;

// How often a wait looks at the stop request.
constexpr auto kSlice = 100ms;
// What a step begun after the stop request may still take, all together.
constexpr auto kAfterStop = std::chrono::milliseconds(2s);
// A long answer extends its step's deadline by a millisecond per this many bytes
// (64 KB a second): a slow but honest server finishes a big mail.
constexpr std::uint64_t kBytesPerMillisecond = 64;

// Whole seconds are shown as seconds: 30000 ms gives "30 s", 1500 ms gives "1500 ms".
std::string DurationText(std::chrono::milliseconds duration)
{
    if (duration.count() % 1000 == 0)
        return std::to_string(duration.count() / 1000) + " s";
    return std::to_string(duration.count()) + " ms";
}

} // namespace

TImapSocket::TImapSocket(const TImapAccount& account)
    : account_(account), where_(account.Host + ":" + std::to_string(account.Port))
{
    BeginRequest();
    BeginCommand("the connection");
    Connect();
}

TImapSocket::~TImapSocket()
{
    if (ssl_ != nullptr)
        SSL_free(ssl_);
    if (context_ != nullptr)
        SSL_CTX_free(context_);
    if (fd_ >= 0)
        close(fd_);
}

bool TImapSocket::StopRequested() const
{
    return account_.StopRequested && account_.StopRequested();
}

void TImapSocket::BeginRequest()
{
    // afterStopEnd_ is set only once, by the first request begun after the stop, and is never
    // cleared, so every later step shares that end. With CommandTimeout 60 s it lies 2 s after
    // that request began.
    stopEnds_ = !StopRequested();
    if (!stopEnds_ && !afterStopEnd_)
        afterStopEnd_ = TClock::now() + std::min<TClock::duration>(account_.CommandTimeout, kAfterStop);
}

void TImapSocket::BeginCommand(std::string what)
{
    what_ = std::move(what);
    begin_ = TClock::now();
    transferred_ = 0;
}

TImapSocket::TClock::time_point TImapSocket::CommandEnd() const
{
    // Example: CommandTimeout 60 s and 6,400,000 bytes moved in this step give 60 s + 100,000 ms,
    // so the step ends 160 s after begin_.
    const TClock::time_point end =
        begin_ + account_.CommandTimeout + std::chrono::milliseconds(transferred_ / kBytesPerMillisecond);
    return afterStopEnd_ ? std::min(end, *afterStopEnd_) : end;
}

void TImapSocket::Connect()
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(account_.Host.c_str(), std::to_string(account_.Port).c_str(), &hints, &found) != 0)
        throw EImapUnreachable(TErrorCode::ImapUnknownHost, {where_});
    // What is thrown if no address connects: connection refused until an attempt fails, then the
    // error of the last address tried.
    EImapUnreachable failure(TErrorCode::ImapCannotReach, {where_, std::strerror(ECONNREFUSED)});
    for (const addrinfo* address = found; address != nullptr && fd_ < 0; address = address->ai_next) {
        const int fd = socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                              address->ai_protocol);
        if (fd < 0)
            continue;
        // fd_ is set before connect because Wait polls fd_, not the local fd.
        fd_ = fd;
        try {
            if (connect(fd, address->ai_addr, address->ai_addrlen) != 0) {
                if (errno != EINPROGRESS)
                    throw EImapUnreachable(TErrorCode::ImapCannotReach, {where_, std::strerror(errno)});
                // A non-blocking connect answers EINPROGRESS; the socket turning writable means
                // the attempt finished, and SO_ERROR then tells whether it succeeded. connected_
                // is still false here, so a timeout is reported as no answer while connecting.
                Wait(POLLOUT, TClock::now() + account_.Timeout);
                int error = 0;
                socklen_t length = sizeof error;
                if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
                    throw EImapUnreachable(TErrorCode::ImapCannotReach, {where_, std::strerror(error)});
            }
        } catch (const EImapUnreachable& error) {
            failure = error;
            close(fd);
            fd_ = -1;
        } catch (...) {
            close(fd);
            fd_ = -1;
            freeaddrinfo(found);
            throw;
        }
    }
    freeaddrinfo(found);
    if (fd_ < 0)
        throw failure;
    connected_ = true;
}

void TImapSocket::Wait(short events, TClock::time_point idleEnd)
{
    for (;;) {
        if (stopEnds_ && StopRequested())
            throw EMyStop();
        const TClock::time_point now = TClock::now();
        const TClock::time_point commandEnd = CommandEnd();
        if (now >= idleEnd || now >= commandEnd) {
            // The error names the deadline that passed: connecting, silence longer than
            // account_.Timeout (also when both end together), or a step that as a whole took too
            // long.
            if (!connected_)
                throw EImapUnreachable(TErrorCode::ImapNoAnswerConnecting, {where_, DurationText(account_.Timeout)});
            if (idleEnd <= commandEnd)
                throw EImapUnreachable(TErrorCode::ImapNoAnswer, {where_, DurationText(account_.Timeout), what_});
            throw EImapUnreachable(TErrorCode::ImapAnswerTooSlow, {where_, what_});
        }
        const auto slice = std::min<TClock::duration>({idleEnd - now, commandEnd - now, kSlice});
        pollfd ready{fd_, events, 0};
        // Rounded up, so a remaining 0.3 ms polls for 1 ms instead of 0 ms, which would return at
        // once and spin.
        const int milliseconds =
            static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(slice).count());
        const int result = poll(&ready, 1, milliseconds);
        if (result > 0)
            return; // ready, or closed: the read or write that follows tells
        // An interrupted poll just loops again; any other poll failure counts as a broken
        // connection.
        if (result < 0 && errno != EINTR)
            ThrowBroken();
    }
}

void TImapSocket::ThrowBroken() const
{
    throw EImapUnreachable(TErrorCode::ImapBroke, {where_, what_});
}

void TImapSocket::StartTls()
{
    context_ = SSL_CTX_new(TLS_client_method());
    if (context_ == nullptr)
        throw std::bad_alloc();
    // The chain is checked by ServerCertificateProblem before the password goes.
    SSL_CTX_set_verify(context_, SSL_VERIFY_NONE, nullptr);
    ssl_ = SSL_new(context_);
    if (ssl_ == nullptr)
        throw std::bad_alloc();
    // Partial writes let SSL_write return after part of the buffer, as Write promises at least one
    // byte, not all of them.
    SSL_set_mode(ssl_, SSL_MODE_ENABLE_PARTIAL_WRITE);
    SSL_set_fd(ssl_, fd_);
    if (!IsIpAddress(account_.Host))
        SSL_set_tlsext_host_name(ssl_, account_.Host.c_str());
    // One silence deadline covers every round trip of the handshake, not each step of it.
    const TClock::time_point idleEnd = TClock::now() + account_.Timeout;
    for (;;) {
        ERR_clear_error();
        const int result = SSL_connect(ssl_);
        if (result == 1)
            return;
        const int error = SSL_get_error(ssl_, result);
        if (error == SSL_ERROR_WANT_READ)
            Wait(POLLIN, idleEnd);
        else if (error == SSL_ERROR_WANT_WRITE)
            Wait(POLLOUT, idleEnd);
        else
            throw EImapUnreachable(TErrorCode::ImapTlsFailed, {where_});
    }
}

std::vector<std::string> TImapSocket::PeerCertificates() const
{
    std::vector<std::string> certificates;
    STACK_OF(X509)* chain = ssl_ != nullptr ? SSL_get_peer_cert_chain(ssl_) : nullptr;
    for (int i = 0; chain != nullptr && i < sk_X509_num(chain); ++i) {
        unsigned char* der = nullptr;
        const int length = i2d_X509(sk_X509_value(chain, i), &der);
        if (length > 0)
            certificates.emplace_back(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
        OPENSSL_free(der);
    }
    return certificates;
}

std::size_t TImapSocket::Attempt(bool reading, void* buffer, std::size_t size, short& wants)
{
    // Sizes are clamped to INT_MAX because the OpenSSL calls take an int count; the caller gets
    // fewer bytes and calls again.
    const int count = static_cast<int>(std::min<std::size_t>(size, INT_MAX));
    if (ssl_ != nullptr) {
        ERR_clear_error();
        const int moved = reading ? SSL_read(ssl_, buffer, count) : SSL_write(ssl_, buffer, count);
        if (moved > 0)
            return static_cast<std::size_t>(moved);
        const int error = SSL_get_error(ssl_, moved);
        // TLS may need to write while reading or read while writing, so the event to wait for
        // comes from SSL_get_error, not from the direction.
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
            ThrowBroken();
        wants = static_cast<short>(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT);
        return 0;
    }
    const std::size_t length = static_cast<std::size_t>(count);
    const ssize_t moved = reading ? recv(fd_, buffer, length, 0) : send(fd_, buffer, length, MSG_NOSIGNAL);
    if (moved > 0)
        return static_cast<std::size_t>(moved);
    // recv returning 0 means the server closed the connection. EAGAIN, EWOULDBLOCK and EINTR only
    // mean nothing moved yet and lead to a wait.
    if (moved == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
        ThrowBroken();
    wants = static_cast<short>(reading ? POLLIN : POLLOUT);
    return 0;
}

std::size_t TImapSocket::Move(bool reading, void* buffer, std::size_t size)
{
    // The silence deadline restarts with each call, so it bounds the gap between two reads, while
    // CommandEnd bounds the whole step.
    const TClock::time_point idleEnd = TClock::now() + account_.Timeout;
    for (;;) {
        // Also while the data flows: a stop does not wait for a big answer's end.
        if (stopEnds_ && StopRequested())
            throw EMyStop();
        short wants = 0;
        if (const std::size_t moved = Attempt(reading, buffer, size, wants); moved > 0) {
            // Bytes in both directions count and push CommandEnd later.
            transferred_ += moved;
            return moved;
        }
        Wait(wants, idleEnd);
    }
}

std::size_t TImapSocket::Read(void* buffer, std::size_t size)
{
    return Move(true, buffer, size);
}

std::size_t TImapSocket::Write(const void* buffer, std::size_t size)
{
    // Nothing is written into the buffer when writing.
    return Move(false, const_cast<void*>(buffer), size);
}

} // namespace ts
