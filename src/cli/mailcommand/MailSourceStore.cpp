/*
 * Opens the store the source describes: Maildir or mbox by location, or an IMAP account whose stop
 * check is InterruptRequested, so Ctrl-C also ends server waits; the password comes from the named
 * file, else from the terminal.
 */
#include "MailSourceStore.h"

#include "PasswordPrompt.h"
#include "TerminalProgress.h"

#include "mail/ImapStore.h"

namespace ts::cli {

std::unique_ptr<TMailStore> OpenMailSource(const TMailSource& source)
{
    switch (source.Kind) {
    case TMailSourceKind::Maildir:
        return OpenMaildirStore(source.Location);
    case TMailSourceKind::Mbox:
        return OpenMboxStore(source.Location);
    case TMailSourceKind::Imap: {
        TImapAccount account = ImapAccountOf(source);
        account.StopRequested = InterruptRequested;
        std::string password = source.PasswordFile.empty()
                                   ? AskPassword("Password for " + ImapAddress(account) + ": ")
                                   : ReadPasswordFile(source.PasswordFile);
        return std::make_unique<TImapStore>(account, std::move(password));
    }
    case TMailSourceKind::None:
        break;
    }
    // A None source reaches CheckMailSource; if that returns, the result is null.
    CheckMailSource(source);
    return nullptr;
}

} // namespace ts::cli
