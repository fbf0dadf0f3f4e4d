#pragma once
// The byte channel to an IMAP server: a TCP connection, switched to TLS where asked.
// Every wait is a poll in short slices that also watches the stop request and the
// deadlines of the current command, never a blocking read, so neither a silent nor a
// trickling server holds the caller longer than the account's timeouts, and a stop
// ends any wait at once. Failures are thrown: EImapUnreachable (with the server and
// what was waited for in the message) or EMyStop.

#include "mail/ImapAccount.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ssl_st;
struct ssl_ctx_st;

namespace ts {

class TImapSocket {
public:
    // Connects over TCP; throws EImapUnreachable or EMyStop.
    explicit TImapSocket(const TImapAccount& account);
    ~TImapSocket();
    TImapSocket(const TImapSocket&) = delete;
    TImapSocket& operator=(const TImapSocket&) = delete;

    // The steps that follow serve a new request of the caller. When the stop was
    // asked for already, the caller has seen it and is finishing what the stop left
    // (say a commit): the stop does not end these steps, but they and every later one
    // end at most two seconds after the first of them began. The connection is such
    // a request from its start.
    void BeginRequest();
    // The reads and writes that follow serve this step ("FETCH", "the greeting"):
    // its deadline starts now.
    void BeginCommand(std::string what);
    // The TLS handshake, naming the host (SNI) unless it is an address.
    void StartTls();
    // The certificates the server showed (DER), its own first; empty without TLS.
    std::vector<std::string> PeerCertificates() const;

    // Each moves at least one byte, waiting as needed.
    std::size_t Read(void* buffer, std::size_t size);
    std::size_t Write(const void* buffer, std::size_t size);

    // "127.0.0.1:993", for messages.
    const std::string& Where() const { return where_; }

private:
    using TClock = std::chrono::steady_clock;

    void Connect();
    // One read or write: the bytes moved, or 0 with the events to wait for.
    std::size_t Attempt(bool reading, void* buffer, std::size_t size, short& wants);
    std::size_t Move(bool reading, void* buffer, std::size_t size);
    // Until the socket is ready for the events; throws on a stop or a deadline.
    void Wait(short events, TClock::time_point idleEnd);
    TClock::time_point CommandEnd() const;
    bool StopRequested() const;
    [[noreturn]] void ThrowBroken() const;

    TImapAccount account_;
    std::string where_;
    int fd_ = -1;
    bool connected_ = false;
    ssl_ctx_st* context_ = nullptr;
    ssl_st* ssl_ = nullptr;

    std::string what_ = "the connection";
    TClock::time_point begin_ = TClock::now();
    std::uint64_t transferred_ = 0; // in this step, both ways
    bool stopEnds_ = true;          // false for a request begun after the stop
    std::optional<TClock::time_point> afterStopEnd_;
};

} // namespace ts
