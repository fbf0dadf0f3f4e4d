/*
 * Gets IMAP passwords either from a secret store or from the user, and writes typed ones back to
 * that store. SecretStore returns the store set through SetMailSecretStore, and falls back to the
 * keyring when none is set.
 */
#include "mail/MailPassword.h"

#include "mail/MailImapSource.h"
#include "media/KeyringStore.h"
#include "shell/Language.h"

#include <QInputDialog>

namespace ts::gui {

namespace {

TSecretStore* chosenStore = nullptr;

TSecretStore& SecretStore()
{
    static TKeyringStore keyring;
    return chosenStore != nullptr ? *chosenStore : keyring;
}

} // namespace

void SetMailSecretStore(TSecretStore* store) { chosenStore = store; }

std::optional<TMailPassword> MailPassword(const TMailSource& source, bool askAgain, const TLangList& texts,
                                          QWidget* parent)
{
    if (source.Kind != TMailSourceKind::Imap)
        return TMailPassword{};
    const TImapAccount account = ImapAccountOf(source);
    QString kept;
    // The keyring is read only when the account keeps its password and no new question is wanted;
    // any result other than Found falls through to the question.
    if (source.RememberPassword && !askAgain && ReadImapPassword(SecretStore(), account, kept) == ESecretRead::Found)
        return TMailPassword{kept, false};
    bool ok = false;
    const QString typed = QInputDialog::getText(
        parent, texts.GetText(QStringLiteral("2045")),
        FormatText(texts.GetText(QStringLiteral("3740")), {QString::fromStdString(ImapAddress(account))}),
        QLineEdit::Password, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return TMailPassword{typed, true};
}

void KeepMailPassword(const TMailSource& source, const TMailPassword& password)
{
    // Checking Asked keeps a password that came from the keyring from being written back to it.
    if (source.Kind == TMailSourceKind::Imap && source.RememberPassword && password.Asked)
        StoreImapPassword(SecretStore(), ImapAccountOf(source), password.Text);
}

} // namespace ts::gui
