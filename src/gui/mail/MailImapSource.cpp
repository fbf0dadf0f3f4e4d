#include "mail/MailImapSource.h"

#include "mail/ImapStore.h"

namespace ts::gui {

TImapAccount ImapAccountOf(const TMailSource& source)
{
    TImapAccount account;
    account.Host = source.Server.toStdString();
    account.Port = static_cast<std::uint16_t>(source.Port);
    account.User = source.User.toStdString();
    account.AcceptedCertificate = source.Certificate.toStdString();
    account.Security = source.Security == TImapSecurity::Tls        ? EImapSecurity::Tls
                       : source.Security == TImapSecurity::StartTls ? EImapSecurity::StartTls
                                                                    : EImapSecurity::Plain;
    return account;
}

std::unique_ptr<TMailStore> OpenImapMailStore(const TMailSource& source, const QString& password)
{
    if (source.Server.isEmpty() || source.User.isEmpty())
        throw EMailStoreUnreachable("the IMAP account needs a server and a user");
    return std::make_unique<TImapStore>(ImapAccountOf(source), password.toStdString());
}

} // namespace ts::gui
