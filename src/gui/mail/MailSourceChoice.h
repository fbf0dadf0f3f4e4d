#pragma once
// Where the mails of a search are, as the first mail page describes it: a local
// folder or mailbox file, or an IMAP account.

#include <QString>

namespace ts::gui {

enum class TMailSourceKind { Found, Folder, Imap };
enum class TImapSecurity { Tls, StartTls, Plain };

struct TMailSource {
    TMailSourceKind Kind = TMailSourceKind::Found;
    QString Path; // the local folder or file (Found, Folder)
    QString Server;
    int Port = 993;
    TImapSecurity Security = TImapSecurity::Tls;
    QString User;
    QString Certificate; // a PEM file: the one certificate a self-signed server may show
    bool RememberPassword = true; // in the system keyring
};

} // namespace ts::gui
