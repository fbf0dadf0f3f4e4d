#include "mail/MailAction.h"

#include "engine/Progress.h"

#include <algorithm>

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

    TDone Handle(std::size_t index)
    {
        const TMailRowResult& row = rows_[index];
        try {
            const TMailMessage current = store_.ReadItem(row.FolderId, row.EntryID);
            if (current.Subject != row.Subject || MailTextDigest(current.Body) != row.BodyDigest)
                return Failed(index, TMailProblem::Changed, "the mail was changed since the search");
            std::string id = row.EntryID;
            if (!dryRun_) {
                if (mode_ == TMailMode::Delete)
                    store_.DeleteItem(row.FolderId, row.EntryID);
                else
                    id = store_.SetSubject(row.FolderId, row.EntryID, kDuplicatePrefix + current.Subject);
            }
            return TDone{TMailActionLine{index, true, TMailProblem::None, std::string()}, id};
        } catch (const EMailItemGone& error) {
            return Failed(index, TMailProblem::Gone, error.what());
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
                store_.CommitChanges(folder);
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
};

} // namespace

void RunMailAction(TMailStore& store, std::vector<TMailRowResult>& rows, TMailMode mode, bool dryRun,
                   TMailActionReport& report, TProgress& progress)
{
    TMailActionRun(store, rows, mode, dryRun, report, progress).Run();
}

} // namespace ts
