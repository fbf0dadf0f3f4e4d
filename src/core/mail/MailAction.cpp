/*
 * Carries out a delete or a subject prefix on a search result's marked rows, one folder at a time.
 * Run gathers the folders and each group's staying rows. RunFolder calls Handle for each marked
 * row of a folder, then Commit. Handle reads the mail again and compares it with the row before
 * acting. For a delete it gives the store a check of the group's staying mails, which may run as
 * late as the commit. Commit asks the store to commit, turns skipped rows or a failed commit into
 * failures, then updates the rows and reports.
 */
#include "mail/MailAction.h"

#include "engine/Progress.h"

#include <algorithm>
#include <map>
#include <optional>

namespace ts {

namespace {

class TMailActionRun {
public:
    TMailActionRun(TMailStore& store, std::vector<TMailRowResult>& rows, TMailMode mode, bool dryRun,
                   TMailActionReport& report, TProgress& progress)
        : store_(store), rows_(rows), mode_(mode), dryRun_(dryRun), report_(report), progress_(progress)
    {
    }

    void Run()
    {
        // Folders keep the order of their first marked row.
        std::vector<std::string> folders;
        std::int64_t marked = 0;
        for (const TMailRowResult& row : rows_)
            if (row.Marked) {
                ++marked;
                if (std::find(folders.begin(), folders.end(), row.FolderId) == folders.end())
                    folders.push_back(row.FolderId);
            }
        // A row stays when it is neither marked nor already processed; rows are grouped by their
        // group number.
        for (std::size_t k = 0; k < rows_.size(); ++k)
            if (!rows_[k].Marked && !rows_[k].Processed)
                staying_[rows_[k].Group].push_back(k);
        progress_.SetStep(3722);
        // The bar runs from 0 to the number of marked rows and advances once per handled row.
        progress_.Bar = TProgressBar{0, marked, 0};
        for (const std::string& folder : folders)
            RunFolder(folder);
    }

private:
    struct TDone {
        TMailActionLine Line;
        std::string NewId;
    };

    void RunFolder(const std::string& folder)
    {
        std::vector<TDone> done;
        try {
            for (std::size_t k = 0; k < rows_.size(); ++k)
                if (rows_[k].Marked && rows_[k].FolderId == folder) {
                    progress_.Tick("");
                    done.push_back(Handle(k));
                    ++progress_.Bar.Position;
                }
        } catch (...) {
            Commit(folder, done);
            throw;
        }
        Commit(folder, done);
    }

    static TDone Failed(std::size_t row, TMailProblem problem, TCodedText reason)
    {
        return TDone{TMailActionLine{row, false, problem, std::move(reason)}, std::string()};
    }

    // Why the row's mail that stays is gone: the reason its check gave, else the
    // store's own words.
    TCodedText KeptGoneReason(std::size_t row, const std::string& storeWords) const
    {
        const auto found = keptGone_.find(row);
        return found != keptGone_.end() ? found->second : TCodedText::Own(storeWords);
    }

    static bool AsSearched(const TMailMessage& message, const TMailRowResult& row)
    {
        // Both the subject and the digest of the body must equal what the search recorded.
        return message.Subject == row.Subject && MailTextDigest(message.Body) == row.BodyDigest;
    }

    // Looks for a member of the row's group that stays, still as the search read it.
    TKeptCheck KeptCheck(std::size_t index) const
    {
        const auto staying = staying_.find(rows_[index].Group);
        // Only a delete checks; a group with no staying member, one marked whole, gets an empty
        // check, so its mails go without one.
        if (mode_ != TMailMode::Delete || staying == staying_.end())
            return {};
        // The lambda copies the member indices but reads rows_ and store_ when called, so this run
        // must still exist then.
        return [this, index, members = staying->second]() -> std::string {
            std::optional<TCodedText> why;
            // The first member found unchanged ends the check with an empty result and clears any
            // reason kept from an earlier call; otherwise the first member's problem is kept, e.g.
            // with members 4 and 7 both gone, the reason names 4.
            for (const std::size_t k : members) {
                const TMailRowResult& kept = rows_[k];
                // The problem starts as changed, and becomes gone or unreadable by the exception
                // caught.
                TCodedText problem{TErrorCode::KeptMailChanged, {kept.Subject, kept.FolderPath}};
                try {
                    if (AsSearched(store_.ReadItem(kept.FolderId, kept.EntryID), kept)) {
                        keptGone_.erase(index);
                        return std::string();
                    }
                } catch (const EMailItemGone&) {
                    problem.Code = TErrorCode::KeptMailGone;
                } catch (const EMailError& error) {
                    problem = TCodedText::Because(TErrorCode::KeptMailUnreadable, std::move(problem.Parts), error.Reason);
                }
                if (!why)
                    why = std::move(problem);
            }
            if (!why)
                return std::string();
            // The coded reason waits in keptGone_ for the row's line; the store only sees the
            // English words.
            keptGone_[index] = *why;
            return why->English();
        };
    }

    TDone Handle(std::size_t index)
    {
        const TMailRowResult& row = rows_[index];
        try {
            const TMailMessage current = store_.ReadItem(row.FolderId, row.EntryID);
            if (!AsSearched(current, row))
                return Failed(index, TMailProblem::Changed, TCodedText{TErrorCode::MailChanged, {}});
            // The row's identifier stays unchanged for a delete or a dry run; only a real prefix
            // yields a new one.
            std::string id = row.EntryID;
            if (mode_ == TMailMode::Delete) {
                const TKeptCheck kept = KeptCheck(index);
                if (dryRun_) {
                    // In a dry run no store calls the check, so it is called here at once.
                    if (const std::string why = kept ? kept() : std::string(); !why.empty())
                        return Failed(index, TMailProblem::KeptGone, KeptGoneReason(index, why));
                } else {
                    store_.DeleteItem(row.FolderId, row.EntryID, kept);
                }
            } else if (!dryRun_) {
                id = store_.SetSubject(row.FolderId, row.EntryID, kDuplicatePrefix + current.Subject);
            }
            return TDone{TMailActionLine{index, true, TMailProblem::None, TCodedText()}, id};
        } catch (const EMailItemGone& error) {
            return Failed(index, TMailProblem::Gone, error.Reason);
        } catch (const EMailKeptGone& error) {
            return Failed(index, TMailProblem::KeptGone, KeptGoneReason(index, error.what()));
        } catch (const EMailFolderBusy& error) {
            return Failed(index, TMailProblem::FolderBusy, error.Reason);
        } catch (const EMailError& error) {
            return Failed(index, TMailProblem::StoreError, error.Reason);
        }
    }

    // The folder's changes are made; then each row's line is given.
    void Commit(const std::string& folder, std::vector<TDone>& done)
    {
        // Only a real run with at least one ok row commits; a dry run never calls the store here.
        const bool anyDone = std::any_of(done.begin(), done.end(), [](const TDone& d) { return d.Line.Ok; });
        if (!dryRun_ && anyDone) {
            try {
                const TMailSkips skips = store_.CommitChanges(folder);
                // Skips are keyed by entry identifier; an ok row the store skipped becomes
                // KeptGone, with its check's coded reason when one was kept.
                for (TDone& d : done)
                    if (const auto skip = skips.find(rows_[d.Line.Row].EntryID); d.Line.Ok && skip != skips.end())
                        d = Failed(d.Line.Row, TMailProblem::KeptGone, KeptGoneReason(d.Line.Row, skip->second));
            } catch (const EMailError& error) {
                // A failed commit turns every ok row into a failure: FolderBusy when the error is
                // that kind, StoreError otherwise.
                const bool busy = dynamic_cast<const EMailFolderBusy*>(&error) != nullptr;
                for (TDone& d : done)
                    if (d.Line.Ok)
                        d = Failed(d.Line.Row, busy ? TMailProblem::FolderBusy : TMailProblem::StoreError,
                                   error.Reason);
            }
        }
        for (const TDone& d : done) {
            TMailRowResult& row = rows_[d.Line.Row];
            // Failed rows and dry-run rows keep their mark and their identifier.
            if (d.Line.Ok && !dryRun_) {
                row.Processed = true;
                row.Marked = false;
                row.Deleted = mode_ == TMailMode::Delete;
                // NewId is the same identifier after a delete, and the rewritten copy's identifier
                // after a prefix.
                row.EntryID = d.NewId;
            }
            report_.Line(d.Line);
        }
    }

    TMailStore& store_;
    std::vector<TMailRowResult>& rows_;
    const TMailMode mode_;
    const bool dryRun_;
    TMailActionReport& report_;
    TProgress& progress_;
    std::map<std::int32_t, std::vector<std::size_t>> staying_; // by group: its rows that stay
    // By row: why its check last found the mail that stays gone. Stores hand on only
    // the English words; the coded reason waits here for the row's line.
    mutable std::map<std::size_t, TCodedText> keptGone_;
};

} // namespace

TMailOutcome OutcomeOf(const TMailActionLine& line)
{
    if (line.Ok)
        return TMailOutcome::Done;
    switch (line.Problem) {
    case TMailProblem::Gone:
    case TMailProblem::Changed:
    case TMailProblem::KeptGone:
        return TMailOutcome::Skipped;
    default:
        return TMailOutcome::Failed;
    }
}

void RunMailAction(TMailStore& store, std::vector<TMailRowResult>& rows, TMailMode mode, bool dryRun,
                   TMailActionReport& report, TProgress& progress)
{
    // The run object lives only for this call, so the kept checks it hands to the store are valid
    // only until it returns.
    TMailActionRun(store, rows, mode, dryRun, report, progress).Run();
}

} // namespace ts
