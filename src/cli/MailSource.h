#pragma once
// Where the mail command finds its mails: the source options and the store they open.
// A new kind of store adds its option here and nowhere else.

#include "mail/ImapAccount.h"
#include "mail/MailStore.h"

#include <functional>
#include <memory>
#include <string>

namespace ts::cli {

enum class TMailSourceKind { None, Maildir, Mbox, Imap };

struct TMailSource {
    TMailSourceKind Kind = TMailSourceKind::None;
    std::string Location; // a folder or a file, absolute; the address of an IMAP account
    // IMAP only: no encryption (--plain), the accepted server certificate
    // (--tls-certificate) and the file holding the password (--password-file).
    bool Plain = false;
    std::string AcceptedCertificate;
    std::string PasswordFile;
};

// Takes one source option (--maildir DIR, --mbox PATH, --imap ADDRESS and the IMAP
// options); value gives the option's value. False for any other argument;
// EUsageError for a second source.
bool ParseMailSourceOption(const std::string& argument, const std::function<std::string()>& value,
                           TMailSource& source);
// EUsageError when the options do not make one usable source.
void CheckMailSource(const TMailSource& source);

// The store of the source; EMailStoreUnreachable when it cannot be opened. An IMAP
// password is read from the password file, else asked for on the terminal without echo.
std::unique_ptr<TMailStore> OpenMailSource(const TMailSource& source);

// The options for the usage text.
const char* MailSourceUsage();

} // namespace ts::cli
