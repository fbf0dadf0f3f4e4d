#include "MailSource.h"

#include "CommandErrors.h"

#include <filesystem>
#include <stdexcept>

namespace ts::cli {

namespace {

// Relative paths resolve against the current directory and are normalized, so "a/../b" becomes the
// current directory followed by "/b".
std::string Absolute(const std::string& path)
{
    return std::filesystem::absolute(path).lexically_normal().string();
}

} // namespace

TImapAccount ImapAccountOf(const TMailSource& source)
{
    // Parse failures are rethrown as usage errors, with "--imap: " before the parser's message.
    try {
        TImapAccount account = ParseImapAddress(source.Location, source.Plain);
        account.AcceptedCertificate = source.AcceptedCertificate;
        return account;
    } catch (const std::invalid_argument& error) {
        throw EUsageError(std::string("--imap: ") + error.what());
    }
}

// Only options that take a value call value(), so --plain consumes no argument.
bool ParseMailSourceOption(const std::string& argument, const std::function<std::string()>& value,
                           TMailSource& source)
{
    if (argument == "--plain") {
        source.Plain = true;
        return true;
    }
    if (argument == "--tls-certificate") {
        source.AcceptedCertificate = Absolute(value());
        return true;
    }
    if (argument == "--password-file") {
        source.PasswordFile = Absolute(value());
        return true;
    }
    // The source kind is settled before value() is called, so a second source is refused without
    // consuming its argument.
    TMailSourceKind kind = TMailSourceKind::None;
    if (argument == "--maildir")
        kind = TMailSourceKind::Maildir;
    else if (argument == "--mbox")
        kind = TMailSourceKind::Mbox;
    else if (argument == "--imap")
        kind = TMailSourceKind::Imap;
    else
        return false;
    // A repeated option of the same kind is refused too, not just a mix of kinds.
    if (source.Kind != TMailSourceKind::None)
        throw EUsageError("give only one of --maildir, --mbox and --imap");
    source.Kind = kind;
    // An IMAP address is kept as written; Maildir and mbox locations are made absolute.
    source.Location = kind == TMailSourceKind::Imap ? value() : Absolute(value());
    return true;
}

// Meant to run after every argument is parsed, because the IMAP-only options may come before or
// after the source.
void CheckMailSource(const TMailSource& source)
{
    if (source.Kind == TMailSourceKind::None)
        throw EUsageError("mail needs a source: --maildir DIR, --mbox PATH or --imap imaps://USER@HOST[:PORT]");
    // The account is built only to check the address; the result is dropped.
    if (source.Kind == TMailSourceKind::Imap)
        ImapAccountOf(source);
    else if (source.Plain || !source.AcceptedCertificate.empty() || !source.PasswordFile.empty())
        throw EUsageError("--plain, --tls-certificate and --password-file go with --imap");
}

const char* MailSourceUsage()
{
    return R"(  --maildir DIR         a Maildir folder with its subfolders (Maildir++ ".Sub" and
                        nested; Evolution, KMail, mutt, ~/Maildir)
  --mbox PATH           an mbox file, or a folder of them with NAME.sbd subfolders
                        (Thunderbird's local folders, ~/mail)
  --imap ADDRESS        an IMAP account: imaps://USER@HOST[:PORT] (TLS, port 993) or
                        imap://USER@HOST[:PORT] (STARTTLS, port 143); a "@" in USER
                        is written %40. The password is asked for without echo
  --password-file FILE  ... or read from the first line of FILE (never an argument)
  --tls-certificate PEM accept the server when it shows exactly this certificate
                        (a self-signed server); otherwise the system's authorities
                        must vouch for it
  --plain               with imap://: no encryption at all, the password included
)";
}

} // namespace ts::cli
