#pragma once
// Reading and rewriting raw messages (RFC 5322 bytes) with GMime.

#include "mail/MailStore.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ts {

// Subject (RFC 2047 decoded), body, sender, first recipient and the Date header's
// time (0 without one), all as UTF-8. The body is the first text/plain part in its
// declared charset, else the text of the first text/html part, else "". Id is left
// empty for the store.
TMailMessage ParseMailMessage(std::string_view raw);

// The same for the length bytes at offset of an open file, read through a stream over
// the descriptor, so that the message never lies in memory whole (only the body text
// does). The descriptor stays open and is the caller's.
TMailMessage ParseMailFile(int fd, std::int64_t offset, std::int64_t length);

// The message with its Subject header replaced by subject (encoded by RFC 2047 when
// it is not plain ASCII), or one added when it has none; every other byte unchanged.
std::string ReplaceSubject(std::string_view raw, std::string_view subject);

} // namespace ts
