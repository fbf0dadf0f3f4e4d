#pragma once
// Where the mail command finds its mails: the source options and the store they open.
// A new kind of store adds its option here and nowhere else.

#include "mail/MailStore.h"

#include <functional>
#include <memory>
#include <string>

namespace ts::cli {

enum class TMailSourceKind { None, Maildir, Mbox };

struct TMailSource {
    TMailSourceKind Kind = TMailSourceKind::None;
    std::string Location; // a folder or a file, absolute
};

// Takes one source option (--maildir DIR, --mbox PATH); value gives the option's
// value. False for any other argument; EUsageError for a second source.
bool ParseMailSourceOption(const std::string& argument, const std::function<std::string()>& value,
                           TMailSource& source);

// The store of the source; EMailStoreUnreachable when it cannot be opened.
std::unique_ptr<TMailStore> OpenMailSource(const TMailSource& source);

// The options for the usage text.
const char* MailSourceUsage();

} // namespace ts::cli
