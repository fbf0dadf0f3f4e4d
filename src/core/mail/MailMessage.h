#pragma once
// Reading and rewriting raw messages (RFC 5322 bytes) with GMime.

#include "mail/MailStore.h"

#include <string>
#include <string_view>

namespace ts {

// Subject (RFC 2047 decoded), body, sender, first recipient and the Date header's
// time (0 without one), all as UTF-8. The body is the first text/plain part in its
// declared charset, else the text of the first text/html part, else "". Id is left
// empty for the store.
TMailMessage ParseMailMessage(std::string_view raw);

// The message with its Subject header replaced by subject (encoded by RFC 2047 when
// it is not plain ASCII), or one added when it has none; every other byte unchanged.
std::string ReplaceSubject(std::string_view raw, std::string_view subject);

} // namespace ts
