#include "mail/MailAction.h"

#include "engine/Progress.h"

#include <algorithm>
#include <map>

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
        std::vector<std::string> folders;
        std::int64_t marked = 0;
        for (const TMailRowResult& row : rows_)
            if (row.Marked) {
                ++marked;
                if (std::find(folders.begin(), folders.end(), row.FolderId) == folders.end())
                    folders.push_back(row.FolderId);
            }
        for (std::size_t k = 0; k < rows_.size(); ++k)
            if (!rows_[k].Marked && !rows_[k].Processed)
                staying_[rows_[k].Group].push_back(k);
        progress_.SetStep(3722);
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

    static TDone Failed(std::size_t row, TMailProblem problem, std::string message)
    {
        return TDone{TMailActionLine{row, false, problem, std::move(message)}, std::string()};
    }

    static bool AsSearched(const TMailMessage& message, const TMailRowResult& row)
    {
        return message.Subject == row.Subject && MailTextDigest(message.Body) == row.BodyDigest;
    }

    // Looks for a member of the row's group that stays, still as the search read it.
    TKeptCheck KeptCheck(std::size_t index) const
    {
        const auto staying = staying_.find(rows_[index].Group);
        if (mode_ != TMailMode::Delete || staying == staying_.end())
            return {};
        return [this, members = staying->second]() -> std::string {
            std::string why;
            for (const std::size_t k : members) {
                const TMailRowResult& kept = rows_[k];
                std::string problem;
                try {
                    if (AsSearched(store_.ReadItem(kept.FolderId, kept.EntryID), kept))
                        return std::string();
                    problem = "was changed since the search";
                } catch (const EMailItemGone&) {
                    problem = "is no longer in its folder";
                } catch (const EMailError& error) {
                    problem = std::string("cannot be read: ") + error.what();
                }
                if (why.empty())
                    why = "the mail that stays, \"" + kept.Subject + "\" in " + kept.FolderPath + ", " + problem;
            }
            return why;
        };
    }

    TDone Handle(std::size_t index)
    {
        const TMailRowResult& row = rows_[index];
        try {
            const TMailMessage current = store_.ReadItem(row.FolderId, row.EntryID);
            if (!AsSearched(current, row))
                return Failed(index, TMailProblem::Changed, "the mail was changed since the search");
            std::string id = row.EntryID;
            if (mode_ == TMailMode::Delete) {
                const TKeptCheck kept = KeptCheck(index);
                if (dryRun_) {
                    if (const std::string why = kept ? kept() : std::string(); !why.empty())
                        return Failed(index, TMailProblem::KeptGone, why);
                } else {
                    store_.DeleteItem(row.FolderId, row.EntryID, kept);
                }
            } else if (!dryRun_) {
                id = store_.SetSubject(row.FolderId, row.EntryID, kDuplicatePrefix + current.Subject);
            }
            return TDone{TMailActionLine{index, true, TMailProblem::None, std::string()}, id};
        } catch (const EMailItemGone& error) {
            return Failed(index, TMailProblem::Gone, error.what());
        } catch (const EMailKeptGone& error) {
            return Failed(index, TMailProblem::KeptGone, error.what());
        } catch (const EMailFolderBusy& error) {
            return Failed(index, TMailProblem::FolderBusy, error.what());
        } catch (const EMailError& error) {
            return Failed(index, TMailProblem::StoreError, error.what());
        }
    }

    // The folder's changes are made; then each row's line is given.
    void Commit(const std::string& folder, std::vector<TDone>& done)
    {
        const bool anyDone = std::any_of(done.begin(), done.end(), [](const TDone& d) { return d.Line.Ok; });
        if (!dryRun_ && anyDone) {
            try {
                const TMailSkips skips = store_.CommitChanges(folder);
                for (TDone& d : done)
                    if (const auto skip = skips.find(rows_[d.Line.Row].EntryID); d.Line.Ok && skip != skips.end())
                        d = Failed(d.Line.Row, TMailProblem::KeptGone, skip->second);
            } catch (const EMailError& error) {
                const bool busy = dynamic_cast<const EMailFolderBusy*>(&error) != nullptr;
                for (TDone& d : done)
                    if (d.Line.Ok)
                        d = Failed(d.Line.Row, busy ? TMailProblem::FolderBusy : TMailProblem::StoreError, error.what());
            }
        }
        for (const TDone& d : done) {
            TMailRowResult& row = rows_[d.Line.Row];
            if (d.Line.Ok && !dryRun_) {
                row.Processed = true;
                row.Marked = false;
                row.Deleted = mode_ == TMailMode::Delete;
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
    TMailActionRun(store, rows, mode, dryRun, report, progress).Run();
}

} // namespace ts
