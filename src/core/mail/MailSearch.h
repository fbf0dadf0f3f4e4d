#pragma once
// The duplicate search over the chosen folders of a mail store. Two mails are
// duplicates when their subjects, their bodies, or both (the criteria) are the same
// text. While gathering only the MD5 digests of the two texts (over their UTF-8
// bytes), the item's identifier and its folder are kept per mail; the subjects of the
// duplicates are read again for the rows, their bodies only when a mail is shown.

#include "engine/FileRecord.h"
#include "mail/MailStore.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ts {

class TProgress;

// What makes two mails duplicates; at least one is on.
struct TMailCriteria {
    bool CompareSubject = true;
    bool CompareBody = true;
};

// One duplicate mail; rows come group after group, groups numbered from 1.
struct TMailRowResult {
    std::string Subject;
    TMd5Digest BodyDigest{}; // the body itself is read again when shown
    std::string FolderPath;
    std::string FolderId;
    std::int32_t Group = 0;
    std::string SenderAddress;
    std::string RecipientAddress;
    std::int64_t ReceivedTime = 0; // seconds since the Unix epoch (UTC)
    std::string EntryID;           // the item's identifier in its folder
    bool Marked = false;           // never set on a processed row
    bool Processed = false;        // an action handled it
    bool Deleted = false;          // that action deleted it
};

// The search failed for a reason other than the store's own or a stop (a text that
// cannot be converted, say): it ends like a failed search.
class EMailSearchFailed : public EMailError {
public:
    using EMailError::EMailError;
};

// The MD5 digest of a subject or body, over its UTF-8 bytes.
TMd5Digest MailTextDigest(const std::string& text);

// Searches every given folder (the ticked ones, in tree order) and returns the rows
// of the duplicates. The step is 377; the bar runs over the items counted first, with a
// tick per mail.
// Throws EMyStop/EMyHalt from the progress, EMailError from the store, and
// EMailSearchFailed for any other failure.
std::vector<TMailRowResult> SearchMail(TMailStore& store, const std::vector<TMailFolder>& folders,
                                       const TMailCriteria& criteria, TProgress& progress);

} // namespace ts
