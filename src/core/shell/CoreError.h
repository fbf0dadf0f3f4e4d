#pragma once
// Failures that each front end words for itself: what went wrong as a code and the
// parts that vary (a path, the system's message), in the order the wording takes
// them. what() is the English wording, which the command line prints.

#include <exception>
#include <memory>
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
    KeptMailUnreadable, // the cause follows
    // why a search skipped a path; an errno stays the system's message
    SkippedChangedWhileRead,
    SkippedNotUnpacked,
    SkippedReadFailed,
    SkippedArchiveNotOpened,
    SkippedArchiveInPart,
    // the fingerprint store
    FingerprintFolderFailed,
    FingerprintNoCacheFolder,
    FingerprintCannotStart,
    FingerprintCannotOpen,
    FingerprintForeign,
    FingerprintSetAside, // the cause follows
    FingerprintUnusable, // the cause follows
    FingerprintFailed,
    // the music library; the file comes first, the cause follows
    LibraryFailed,
    LibraryNameNotUtf8,
    LibraryMalformed,
    LibraryNotXml,
    LibraryXmlError,
    LibraryNotPlist,
    LibraryNoTracks,
    LibraryBackupFailed,
    // the rest
    ModuleNotLoaded,
    Md5Unavailable,
    NotANumber,
};
inline constexpr TErrorCode kLastErrorCode = TErrorCode::NotANumber;

// The English wording: the code's sentence with its "%s" places filled by the parts.
std::string EnglishErrorText(TErrorCode code, const std::vector<std::string>& parts);

// A coded reason, as a failure or a report line carries it.
struct TCodedText {
    TErrorCode Code = TErrorCode::Other;
    std::vector<std::string> Parts;
    // A reason of its own that this one gives (why the mail that stays cannot be read):
    // worded on its own and taking the place after the parts.
    std::shared_ptr<const TCodedText> Cause = nullptr;

    // A text of its own; empty for none.
    static TCodedText Own(const std::string& text);
    // The reason of a coded failure; the text of any other.
    static TCodedText Of(const std::exception& error);
    static TCodedText Because(TErrorCode code, std::vector<std::string> parts, TCodedText cause);
    std::string English() const;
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
