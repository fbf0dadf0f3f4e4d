/*
 * Maps each error code to an English sentence with "%s" slots, and fills the slots with a
 * TCodedText's parts. TCodedText carries a code, its parts and an optional cause. English nests
 * the cause's text as the last part. ECoreError carries a TCodedText as Reason, with its English
 * text as the exception message, and TCodedText::Of recovers that structure from any
 * std::exception.
 */
#include "shell/CoreError.h"

#include <array>
#include <cstddef>
#include <utility>

namespace ts {

namespace {

// The sentences are indexed by the numeric value of TErrorCode, so their order must follow the
// enum.
constexpr std::array kEnglish{
    "%s",
    "\"%s\": %s",
    "\"%s\": is a folder",
    "\"%s\": is not a regular file",
    "\"%s\": line %s is longer than %s MB",
    "\"%s\": is not a text file",
    "\"%s\": is not a result file",
    "\"%s\": damaged options line: %s",
    "cannot read %s: %s",
    "cannot read an mbox file: %s",
    "cannot write %s: %s",
    "cannot write beside %s: %s",
    "cannot delete %s: %s",
    "cannot put %s back as %s: %s",
    "cannot lock %s: %s",
    "cannot open %s: %s",
    "cannot keep %s as %s: %s",
    "cannot replace %s: %s",
    "no such folder: %s",
    "no such file or folder: %s",
    "the mail %s is no longer in its folder",
    "the mail %s is no longer in %s",
    "the mbox file %s was changed since the search; search again",
    "the mbox file %s was changed since the search; nothing was changed",
    "the mbox file %s was changed by another program during the rewrite; nothing was changed, search again",
    "another program has locked %s; nothing was changed",
    "%s exists; nothing was changed",
    "%s exists: another program is changing this folder; nothing was changed, try again later",
    "%s was left behind by a program that is no longer running; nothing was changed. When no mail program has "
    "this folder open, remove it (rm '%s') and try again",
    "%s was left behind by a program that is no longer running (process %s); nothing was changed. When no mail "
    "program has this folder open, remove it (rm '%s') and try again",
    "the mail program that owns this folder is running (%s is locked); close it first; nothing was changed",
    "the IMAP server %s cannot be reached (unknown host)",
    "the IMAP server %s cannot be reached (%s)",
    "the IMAP server %s cannot be reached (the TLS handshake failed)",
    "the IMAP server %s refused the connection",
    "the IMAP server %s offers no STARTTLS; the password is not sent in the clear",
    "the IMAP server %s refused STARTTLS",
    "the IMAP server %s refused the login of %s",
    "IMAP server %s: %s",
    "the connection to the IMAP server %s broke during %s",
    "the IMAP server %s sent an invalid answer to %s",
    "the IMAP server %s sent an invalid answer to %s: %s",
    "the IMAP server refused %s",
    "the IMAP server refused %s: %s",
    "the IMAP server %s cannot be reached (no answer within %s)",
    "the IMAP server %s: connected, then no answer for %s (%s)",
    "the IMAP server %s: connected, then no complete answer in time (%s)",
    "the server did not delete the mails in %s: %s",
    "the server renumbered the folder %s during the search",
    "the server renumbered the folder %s since the search",
    "no such mail: %s",
    "no mail folder chosen",
    "%s: neither a Maildir nor an mbox",
    "the IMAP account needs a server and a user",
    "the mail was changed since the search",
    "the mail that stays, \"%s\" in %s, was changed since the search",
    "the mail that stays, \"%s\" in %s, is no longer in its folder",
    "the mail that stays, \"%s\" in %s, cannot be read: %s",
    "changed while it was read",
    "cannot be unpacked (damaged, or locked by a password)",
    "could not be read",
    "cannot be opened as a ZIP or RAR archive",
    "damaged archive: only the members before the damage were searched",
    "cannot create the folder %s: %s",
    "neither XDG_CACHE_HOME nor HOME names a folder",
    "cannot start a new fingerprint store at %s",
    "cannot open the fingerprint store %s: %s",
    "not a fingerprint store of this version",
    "The fingerprint store %s was set aside as %s and a new one started; it could not be used: %s",
    "The fingerprint store %s could not be used: %s",
    "The fingerprint store %s failed (%s); the search goes on without it",
    "music library \"%s\": %s",
    "the file name is not valid UTF-8",
    "malformed property list at line %s",
    "not a property list (line %s, column %s: %s)",
    "line %s, column %s: %s",
    "not a property list",
    "no Tracks dictionary",
    "backup: %s",
    "the module %s cannot be loaded%s",
    "MD5 is not available",
    "'%s' is not a valid number for %s",
};
// Only the count is checked; a sentence out of order still compiles.
static_assert(kEnglish.size() == static_cast<std::size_t>(kLastErrorCode) + 1, "one sentence per error code");

} // namespace

std::string EnglishErrorText(TErrorCode code, const std::vector<std::string>& parts)
{
    // at throws std::out_of_range for a code beyond the table.
    const std::string pattern = kEnglish.at(static_cast<std::size_t>(code));
    std::string text;
    std::size_t next = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // Each "%s" takes the next part in order. Missing parts leave the slot empty, and extra
        // parts are dropped. For example, "\"%s\": %s" with {"a.txt", "denied"} gives "\"a.txt\":
        // denied".
        if (pattern.compare(i, 2, "%s") == 0) {
            if (next < parts.size())
                text += parts[next];
            ++next;
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

TCodedText TCodedText::Own(const std::string& text)
{
    // An empty text gives a default TCodedText rather than Other with an empty part.
    return text.empty() ? TCodedText() : TCodedText{TErrorCode::Other, {text}};
}

TCodedText TCodedText::Of(const std::exception& error)
{
    const auto* coded = dynamic_cast<const ECoreError*>(&error);
    // A core error keeps its code, parts and cause; any other exception becomes Other with its
    // what() text.
    return coded != nullptr ? coded->Reason : Own(error.what());
}

TCodedText TCodedText::Because(TErrorCode code, std::vector<std::string> parts, TCodedText cause)
{
    return {code, std::move(parts), std::make_shared<const TCodedText>(std::move(cause))};
}

std::string TCodedText::English() const
{
    if (!Cause)
        return EnglishErrorText(Code, Parts);
    // The cause's English fills the slot after the own parts. For example, "cannot read %s: %s"
    // with {"x"} and a cause "no such folder: y" gives "cannot read x: no such folder: y".
    std::vector<std::string> parts = Parts;
    parts.push_back(Cause->English());
    return EnglishErrorText(Code, parts);
}

ECoreError::ECoreError(TErrorCode code, std::vector<std::string> parts)
    : ECoreError(TCodedText{code, std::move(parts)})
{
}

// The English text is built once, here, as what(); Reason keeps the code and parts.
ECoreError::ECoreError(TCodedText reason) : std::runtime_error(reason.English()), Reason(std::move(reason)) {}

ECoreError::ECoreError(const std::string& text) : ECoreError(TErrorCode::Other, {text}) {}

} // namespace ts
