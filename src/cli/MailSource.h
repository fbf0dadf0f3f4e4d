#pragma once
// Where the mail command finds its mails: the source options. A new kind of store adds
// its option here and its opening in mailcommand/MailSourceStore.cpp.

#include "mail/ImapAccount.h"

#include <functional>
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

// The account of an IMAP source; EUsageError for an address that names none.
TImapAccount ImapAccountOf(const TMailSource& source);

// The options for the usage text.
const char* MailSourceUsage();

} // namespace ts::cli
