#pragma once
// The password of an IMAP account: from the system keyring where one runs and
// holds it, otherwise asked (and kept there after a good login when the user
// wants it so). It is never written anywhere else.

#include "mail/MailSourceChoice.h"

#include <optional>

class QWidget;

namespace ts {
class TLangList;
class TSecretStore;
} // namespace ts

namespace ts::gui {

struct TMailPassword {
    QString Text;
    bool Asked = false; // typed by the user now, not read from the keyring
};

// The keyring the passwords live in; tests put one of their own (nullptr: the system's).
void SetMailSecretStore(TSecretStore* store);

// An empty one for a local source; nothing when the user cancelled the question.
// askAgain: ask even when the keyring holds one (it was refused last time).
std::optional<TMailPassword> MailPassword(const TMailSource& source, bool askAgain, const TLangList& texts,
                                          QWidget* parent);

// Keeps a password the user typed, after the server took it.
void KeepMailPassword(const TMailSource& source, const TMailPassword& password);

} // namespace ts::gui
