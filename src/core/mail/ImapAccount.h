#pragma once
// An IMAP account: where the server is, how the connection is secured and whose
// mailbox it is. The password is never part of it: it lives in the system keyring
// (by the account's address) or is asked for each time.

#include "shell/SecretStore.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ts {

enum class EImapSecurity {
    Tls,      // TLS from the first byte (imaps://, port 993)
    StartTls, // plain connection switched to TLS before the login (imap://, port 143)
    Plain,    // no encryption at all, only when asked for
};

struct TImapAccount {
    std::string Host;
    std::uint16_t Port = 993;
    std::string User;
    EImapSecurity Security = EImapSecurity::Tls;
    // A PEM file with the one certificate the server may show instead of one the
    // system trusts (a self-signed server); "" trusts the system's authorities only.
    std::string AcceptedCertificate;
    // A wait for the server ends when it sends nothing for Timeout, or when one
    // command's answer takes longer than CommandTimeout plus a second per 64 KB
    // transferred (a server trickling bytes cannot hold a command for ever).
    std::chrono::milliseconds Timeout = std::chrono::seconds(30);
    std::chrono::milliseconds CommandTimeout = std::chrono::minutes(2);
    // A mail larger than this, a line or any other literal larger than MaxLineBytes,
    // or more than MaxUntagged unasked answers to one command end the connection.
    std::uint64_t MaxMailBytes = 100u << 20;
    std::uint64_t MaxLineBytes = 1u << 20;
    std::uint64_t MaxUntagged = 100000;
    // Polled on the working thread while it waits for the server: once true, a wait
    // that began before ends within a tenth of a second with EMyStop. Empty: never.
    std::function<bool()> StopRequested;
};

// "imaps://USER@HOST[:PORT]" (TLS) or "imap://USER@HOST[:PORT]" (STARTTLS, or no
// encryption with plain). USER may hold "@" written as "%40". Throws
// std::invalid_argument with a message for the user.
TImapAccount ParseImapAddress(std::string_view address, bool plain = false);
// The address in the form above, with the port always written.
std::string ImapAddress(const TImapAccount& account);

// The account's password in the keyring.
ESecretRead ReadImapPassword(TSecretStore& store, const TImapAccount& account, QString& password);
bool StoreImapPassword(TSecretStore& store, const TImapAccount& account, const QString& password);

} // namespace ts
