#include "mail/ImapAccount.h"

#include <QUrl>

#include <charconv>
#include <stdexcept>

namespace ts {
namespace {

constexpr std::string_view kTlsScheme = "imaps://";
constexpr std::string_view kStartTlsScheme = "imap://";

// The key is the written-back address, not the text the user typed. A change to ImapAddress's
// format changes the key, and passwords stored under the old key are no longer found.
std::string SecretName(const TImapAccount& account)
{
    return "IMAP " + ImapAddress(account);
}

} // namespace

TImapAccount ParseImapAddress(std::string_view address, bool plain)
{
    TImapAccount account;
    if (address.starts_with(kTlsScheme)) {
        if (plain)
            throw std::invalid_argument("an imaps:// address is always encrypted; use imap:// for a plain connection");
        address.remove_prefix(kTlsScheme.size());
    } else if (address.starts_with(kStartTlsScheme)) {
        account.Security = plain ? EImapSecurity::Plain : EImapSecurity::StartTls;
        account.Port = 143;
        address.remove_prefix(kStartTlsScheme.size());
    } else {
        throw std::invalid_argument("the IMAP address must begin with imaps:// or imap://");
    }
    if (!address.empty() && address.back() == '/')
        address.remove_suffix(1);
    const std::size_t at = address.rfind('@');
    if (at == std::string_view::npos || at == 0)
        throw std::invalid_argument("the IMAP address needs a user: imaps://USER@HOST[:PORT]");
    account.User = QUrl::fromPercentEncoding(QByteArray(address.data(), static_cast<qsizetype>(at))).toStdString();
    std::string_view host = address.substr(at + 1);
    // A ":" followed by a "]" lies inside a bracketed IPv6 host. Example: "[::1]" takes no port,
    // while "[::1]:993" takes 993.
    const std::size_t colon = host.rfind(':');
    if (colon != std::string_view::npos && host.find(']', colon) == std::string_view::npos) {
        const std::string_view port = host.substr(colon + 1);
        unsigned value = 0;
        const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
        // from_chars rejects an empty port, a sign or trailing characters; then 0 and values above
        // 65535 are rejected. Example: "99999" fails.
        if (error != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535)
            throw std::invalid_argument("the port of the IMAP address is not a number from 1 to 65535");
        account.Port = static_cast<std::uint16_t>(value);
        host = host.substr(0, colon);
    }
    // Requiring a size above 2 keeps "[]" whole, so the character check below rejects it.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    if (host.empty() || host.find_first_of("/?#[]@ ") != std::string_view::npos)
        throw std::invalid_argument("the IMAP address needs a server name: imaps://USER@HOST[:PORT]");
    account.Host = std::string(host);
    return account;
}

std::string ImapAddress(const TImapAccount& account)
{
    const bool tls = account.Security == EImapSecurity::Tls;
    // Encoding the user turns an "@" in it into "%40", so the last-"@" split in ParseImapAddress
    // still finds the host.
    const QString user = QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(account.User)));
    // A host holding ":" is an IPv6 address and gets its brackets back.
    const bool ipv6 = account.Host.find(':') != std::string::npos;
    return std::string(tls ? kTlsScheme : kStartTlsScheme) + user.toStdString() + "@" + (ipv6 ? "[" : "") +
           account.Host + (ipv6 ? "]" : "") + ":" + std::to_string(account.Port);
}

ESecretRead ReadImapPassword(TSecretStore& store, const TImapAccount& account, QString& password)
{
    return store.Read(QString::fromStdString(SecretName(account)), password);
}

bool StoreImapPassword(TSecretStore& store, const TImapAccount& account, const QString& password)
{
    return store.Write(QString::fromStdString(SecretName(account)), password);
}

} // namespace ts
