#include "mail/MailImapSource.h"

#include "mail/ImapStore.h"

#include <QThread>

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
        throw EMailStoreUnreachable(TErrorCode::ImapAccountIncomplete, {});
    TImapAccount account = ImapAccountOf(source);
    // The store is used on the mail workers' threads: the window's Stop reaches a wait
    // for the server through the worker's interruption request.
    account.StopRequested = [] { return QThread::currentThread()->isInterruptionRequested(); };
    return std::make_unique<TImapStore>(std::move(account), password.toStdString());
}

} // namespace ts::gui
