#pragma once
// An IMAP account of the first mail page as a mail store.

#include "mail/MailSourceChoice.h"
#include "mail/MailStore.h"

#include <memory>

namespace ts::gui {

// EMailStoreUnreachable when the server cannot be reached or refuses the login.
std::unique_ptr<TMailStore> OpenImapMailStore(const TMailSource& source, const QString& password);

} // namespace ts::gui
