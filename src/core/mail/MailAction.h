#pragma once
// Acting on the marked rows of a mail result: delete the mails, or put "[DUPLICATE]"
// in front of their subjects. Rows are handled folder by folder (folders in the order
// of their first marked row, rows in their order), and each folder's changes are
// committed before its report lines are given. Before a mail is touched it is read
// again: one that is gone or whose subject or body differs from the row is reported
// and skipped, and the action goes on; so does a folder that refuses its changes.
// A mail is deleted only while a member of its group that stays (unmarked, not
// handled) is still there as the search read it, checked as late as its store can;
// a group marked whole is the user's choice and goes without that check.

#include "mail/MailSearch.h"

#include <string>
#include <vector>

namespace ts {

class TProgress;

// MailMode: 0 deletes, 1 prefixes the subject.
enum class TMailMode { Delete = 0, Prefix = 1 };

inline constexpr char kDuplicatePrefix[] = "[DUPLICATE]";

// Why a mail was not handled.
enum class TMailProblem {
    None,
    Gone,       // no longer in its folder
    Changed,    // its subject or body is not what the search read
    FolderBusy, // the folder refused the changes (locked, or changed since the search)
    StoreError, // any other failure of the store
    KeptGone,   // no mail of its group that stays is still there as the search read it
};

struct TMailActionLine {
    std::size_t Row = 0; // index into the rows
    bool Ok = false;
    TMailProblem Problem = TMailProblem::None;
    TCodedText Reason;   // the store's reason, empty when ok; English() words it
};

// How a line ends in the report: a mail left alone on purpose (gone, changed, its
// kept mail gone) is skipped; a folder or store that refused is a failure.
enum class TMailOutcome { Done, Skipped, Failed };
TMailOutcome OutcomeOf(const TMailActionLine& line);

// Receives a line per marked row once its folder's changes are committed. A row
// that is ok is already Processed (and Deleted for a delete; its EntryID is the
// item's identifier after a prefix) and unmarked.
class TMailActionReport {
public:
    virtual ~TMailActionReport() = default;
    virtual void Line(const TMailActionLine& line) = 0;
};

// Handles every marked row (step 3722, a tick per row). dryRun reads the mails again and reports, touching
// nothing. A stop (EMyStop/EMyHalt from the progress) commits what was done in the
// current folder, reports it and passes on.
void RunMailAction(TMailStore& store, std::vector<TMailRowResult>& rows, TMailMode mode, bool dryRun,
                   TMailActionReport& report, TProgress& progress);

} // namespace ts
