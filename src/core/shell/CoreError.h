#pragma once
// Failures that each front end words for itself: what went wrong as a code and the
// parts that vary (a path, the system's message), in the order the wording takes
// them. what() is the English wording, which the command line prints.

#include <stdexcept>
#include <string>
#include <vector>

namespace ts {

enum class TErrorCode {
    Other, // a text of its own, the only part
    // the saved result file; the path comes first
    ResultFileFailed,
    ResultFileIsFolder,
    ResultFileNotRegular,
    ResultFileLongLine,
    ResultFileNotText,
    ResultFileNotResult,
    ResultFileDamagedOptions,
    // mail stores
    MailCannotRead,
    MailCannotReadMbox,
    MailCannotWrite,
    MailCannotWriteBeside,
    MailCannotDelete,
    MailCannotPutBack,
    MailCannotLock,
    MailCannotOpen,
    MailCannotKeep,
    MailCannotReplace,
    MailNoSuchFolder,
    MailNoSuchFileOrFolder,
    MailGone,
    MailGoneFrom,
    MboxChanged,
    MboxChangedNothingDone,
    MboxChangedDuringRewrite,
    MboxLocked,
    MboxLockFileExists,
    MboxLockFileInUse,
    MboxLockFileStale,
    MboxLockFileStaleProcess,
    MboxProgramRunning,
    // IMAP
    ImapUnknownHost,
    ImapCannotReach,
    ImapTlsFailed,
    ImapRefusedConnection,
    ImapNoStartTls,
    ImapRefusedStartTls,
    ImapLoginRefused,
    ImapCertificate,
    ImapBroke,
    ImapInvalidAnswer,
    ImapInvalidAnswerBecause,
    ImapRefused,
    ImapRefusedBecause,
    ImapNoAnswerConnecting,
    ImapNoAnswer,
    ImapAnswerTooSlow,
    ImapDidNotDelete,
    ImapRenumberedDuringSearch,
    ImapRenumberedSinceSearch,
    ImapNoSuchMail,
    // the mail source the window was given
    MailNoFolderChosen,
    MailNotAStore,
    ImapAccountIncomplete,
    // a mail action's reasons
    MailChanged,
    KeptMailChanged,
    KeptMailGone,
    KeptMailUnreadable,
};
inline constexpr TErrorCode kLastErrorCode = TErrorCode::KeptMailUnreadable;

// The English wording: the code's sentence with its "%s" places filled by the parts.
std::string EnglishErrorText(TErrorCode code, const std::vector<std::string>& parts);

// A coded reason, as a failure or a report line carries it.
struct TCodedText {
    TErrorCode Code = TErrorCode::Other;
    std::vector<std::string> Parts;

    // A text of its own; empty for none.
    static TCodedText Own(const std::string& text);
    std::string English() const { return EnglishErrorText(Code, Parts); }
    bool Empty() const { return Code == TErrorCode::Other && (Parts.empty() || Parts.front().empty()); }
};

class ECoreError : public std::runtime_error {
public:
    ECoreError(TErrorCode code, std::vector<std::string> parts);
    explicit ECoreError(TCodedText reason);
    // A text of its own (TErrorCode::Other).
    explicit ECoreError(const std::string& text);

    TCodedText Reason;
};

} // namespace ts
