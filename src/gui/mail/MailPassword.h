#pragma once
// The password of an IMAP account: from the system keyring where one runs and
// holds it, otherwise asked (and kept there when the user wants it so).

#include "mail/MailSourceChoice.h"

#include <optional>

class QWidget;

namespace ts { class TLangList; }

namespace ts::gui {

// "" for a local source; nothing when the user cancelled the question.
std::optional<QString> MailPassword(const TMailSource& source, const TLangList& texts, QWidget* parent);

} // namespace ts::gui
