#pragma once
// An IMAP account of the first mail page as a mail store.

#include "mail/ImapAccount.h"
#include "mail/MailSourceChoice.h"
#include "mail/MailStore.h"

#include <memory>

namespace ts::gui {

TImapAccount ImapAccountOf(const TMailSource& source);

// The store connects when it is first used (listing the folders); a server that
// cannot be reached or refuses the login fails there.
std::unique_ptr<TMailStore> OpenImapMailStore(const TMailSource& source, const QString& password);

} // namespace ts::gui
