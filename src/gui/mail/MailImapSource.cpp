#include "mail/MailImapSource.h"

namespace ts::gui {

std::unique_ptr<TMailStore> OpenImapMailStore(const TMailSource& source, const QString& password)
{
    (void)password;
    throw EMailStoreUnreachable(source.Server.toStdString() + ": IMAP is not available in this build");
}

} // namespace ts::gui
