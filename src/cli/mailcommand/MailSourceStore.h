#pragma once
// The store that the mail command's source options name.

#include "MailSource.h"

#include "mail/MailStore.h"

#include <memory>

namespace ts::cli {

// The store of the source; EMailStoreUnreachable when it cannot be opened. An IMAP
// password is read from the password file, else asked for on the terminal without echo.
std::unique_ptr<TMailStore> OpenMailSource(const TMailSource& source);

} // namespace ts::cli
