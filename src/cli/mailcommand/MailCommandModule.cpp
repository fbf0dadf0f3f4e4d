// The mail command module: the search, the marking, the action and their output.

#include "MailCommandModule.h"

#include "JsonText.h"
#include "MailSourceStore.h"
#include "TerminalProgress.h"

#include "mail/MailAction.h"
#include "mail/MailMarks.h"
#include "mail/MailSearch.h"
#include "shell/Utf8.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>

namespace ts::cli {

namespace {

// ISO 8601 in UTC; "" when the time is unknown.
std::string IsoTime(std::int64_t seconds)
{
    // 0 stands for an unknown time and gives the empty string; the 32-byte buffer holds the 20
    // characters of a four-digit-year time in this format.
    if (seconds == 0)
        return std::string();
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// Subject alone gives "Same subject"; every other case, including neither flag set, gives "Same
// text".
const char* CriteriaTitle(const TMailCriteria& criteria)
{
    if (criteria.CompareSubject && criteria.CompareBody)
        return "Same subject and text";
    return criteria.CompareSubject ? "Same subject" : "Same text";
}

// The chosen folders in tree order; every folder when none is named.
std::vector<TMailFolder> ChosenFolders(TMailStore& store, const std::vector<std::string>& named)
{
    std::vector<TMailFolder> folders = store.Folders();
    if (named.empty())
        return folders;
    // Every named path must exist, or the command stops with a usage error before any search; then
    // the unnamed folders are dropped, keeping the store's order, and a name given twice still
    // yields its folder once.
    for (const std::string& path : named)
        if (std::none_of(folders.begin(), folders.end(), [&](const TMailFolder& f) { return f.Path == path; }))
            throw EUsageError("--folder: the store has no folder " + ReadableText(path));
    std::erase_if(folders, [&](const TMailFolder& f) {
        return std::find(named.begin(), named.end(), f.Path) == named.end();
    });
    return folders;
}

void Print(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void PrintGroupsText(const TMailRows& rows, const TMailCriteria& criteria)
{
    // The group count is the last row's group number, which equals the number of groups only while
    // groups are numbered from 1 in row order; no rows gives 0.
    const std::int32_t groups = rows.empty() ? 0 : rows.back().Group;
    Print(std::string("== ") + CriteriaTitle(criteria) + ": " + std::to_string(groups)
          + (groups == 1 ? " group" : " groups") + " ==\n");
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const TMailRowResult& row = rows[k];
        if (k == 0 || rows[k - 1].Group != row.Group)
            Print("[group " + std::to_string(row.Group) + "]\n");
        const std::string time = IsoTime(row.ReceivedTime);
        // An unknown time prints as 20 dashes, the width of an ISO time, so the columns stay
        // aligned.
        Print(std::string(row.Marked ? "* " : "  ") + (time.empty() ? std::string(20, '-') : time) + "  "
              + ReadableText(row.FolderPath) + "  \"" + ReadableText(row.Subject) + "\"  "
              + ReadableText(row.SenderAddress) + " -> " + ReadableText(row.RecipientAddress) + "  ["
              + ReadableText(row.EntryID) + "]\n");
    }
    std::string total = "Total: " + std::to_string(rows.size()) + " mails in groups";
    if (const std::size_t marked = CountMarkedMails(rows); marked > 0)
        total += "; marked (*): " + std::to_string(marked) + (marked == 1 ? " mail" : " mails");
    Print(total + "\n");
}

void PrintGroupsJson(const TMailRows& rows)
{
    std::string json = "{\"groups\":[";
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const TMailRowResult& row = rows[k];
        // A new group closes the previous group's mail array and object, except at the first row;
        // groups 1, 1, 2 give {"group":1,"mails":[a,b]},{"group":2,"mails":[c]}.
        const bool first = k == 0 || rows[k - 1].Group != row.Group;
        if (first)
            json += std::string(k == 0 ? "" : "]},") + "{\"group\":" + std::to_string(row.Group) + ",\"mails\":[";
        else
            json += ",";
        const std::string time = IsoTime(row.ReceivedTime);
        json += "{\"folder\":" + JsonString(row.FolderPath) + ",\"id\":" + JsonString(row.EntryID)
            + ",\"subject\":" + JsonString(row.Subject) + ",\"from\":" + JsonString(row.SenderAddress)
            + ",\"to\":" + JsonString(row.RecipientAddress)
            + ",\"date\":" + (time.empty() ? std::string("null") : JsonString(time)) + "}";
    }
    // Without rows no group was opened, so only the outer array and object are closed.
    json += rows.empty() ? "]}\n" : "]}]}\n";
    Print(json);
}

// Each mail's line as soon as its folder is done, then a summary; or one JSON document.
class TMailCliReport final : public TMailActionReport {
public:
    // Holds references to the rows, the command line and the progress, so it must not outlive
    // RunMail's locals.
    TMailCliReport(const TMailRows& rows, const TMailCommandLine& line, bool json, TTerminalProgress& progress)
        : rows_(rows), line_(line), json_(json), progress_(progress)
    {
    }

    void Line(const TMailActionLine& line) override
    {
        // Counts the result before the output choice, so JSON and text both feed the summary and
        // the exit code.
        ++(line.Ok ? done_ : failures_);
        const TMailRowResult& row = rows_[line.Row];
        if (json_) {
            mails_ += mails_.empty() ? "" : ",";
            // The identifier comes from ids_ as saved by Remember, not from the row; at() throws
            // when Remember was not called first.
            mails_ += "{\"folder\":" + JsonString(row.FolderPath) + ",\"id\":" + JsonString(ids_.at(line.Row))
                + ",\"subject\":" + JsonString(row.Subject) + ",\"ok\":" + (line.Ok ? "true" : "false")
                + ",\"error\":" + (line.Ok ? std::string("null") : JsonString(line.Reason.English())) + "}";
            return;
        }
        // Clears the progress line before printing, and the flush makes each mail's line appear as
        // soon as it is reported.
        progress_.Done();
        Print(ReadableText(row.FolderPath) + " [" + ReadableText(ids_.at(line.Row)) + "] \""
              + ReadableText(row.Subject) + "\" - " + (line.Ok ? "ok" : "error: " + ReadableText(line.Reason.English()))
              + "\n");
        std::fflush(stdout);
    }

    // The identifiers before the action (a prefix may give a mail a new one).
    void Remember()
    {
        for (std::size_t k = 0; k < rows_.size(); ++k)
            ids_[k] = rows_[k].EntryID;
    }

    void Finish(bool completed)
    {
        progress_.Done();
        // Any action other than Delete is reported as prefix.
        const bool remove = line_.Action == TMailMode::Delete;
        if (json_) {
            Print(std::string("{\"action\":\"") + (remove ? "delete" : "prefix") + "\",\"dryRun\":"
                  + (line_.DryRun ? "true" : "false") + ",\"completed\":" + (completed ? "true" : "false")
                  + ",\"mails\":[" + mails_ + "],\"failures\":" + std::to_string(failures_) + "}\n");
        } else {
            const char* verb = line_.DryRun ? (remove ? "Would delete" : "Would prefix")
                                            : (remove ? "Deleted" : "Prefixed");
            Print(std::string(verb) + ": " + std::to_string(done_) + (done_ == 1 ? " mail" : " mails") + " ok, "
                  + std::to_string(failures_) + " failed" + (line_.DryRun ? "; a dry run, nothing was touched" : "")
                  + (completed ? "" : "; stopped before the end") + "\n");
        }
        std::fflush(stdout);
    }

    // 1 when any mail failed, even if the rest succeeded.
    int ExitCode() const { return failures_ == 0 ? 0 : 1; }

private:
    const TMailRows& rows_;
    const TMailCommandLine& line_;
    const bool json_;
    TTerminalProgress& progress_;
    std::map<std::size_t, std::string> ids_;
    std::string mails_;
    int done_ = 0;
    int failures_ = 0;
};

// The order is fixed: open the store, check the named folders, search, mark, clear the progress
// line, then print the groups or act.
int RunMail(const TMailCommandLine& line, bool json, TTerminalProgress& progress)
{
    std::unique_ptr<TMailStore> store = OpenMailSource(line.Source);
    const std::vector<TMailFolder> folders = ChosenFolders(*store, line.Folders);
    TMailRows rows = SearchMail(*store, folders, line.Criteria, progress);
    if (line.Keep)
        MarkMailsAutomatically(rows, *line.Keep);
    progress.Done();
    if (!line.Action) {
        if (json)
            PrintGroupsJson(rows);
        else
            PrintGroupsText(rows, line.Criteria);
        // Without an action the exit code is 0 unless writing stdout fails.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    TMailCliReport report(rows, line, json, progress);
    report.Remember();
    try {
        // When the action throws, the partial report and a "stopped before the end" summary are
        // printed before the exception passes on.
        RunMailAction(*store, rows, *line.Action, line.DryRun, report, progress);
    } catch (...) {
        report.Finish(false);
        throw;
    }
    report.Finish(true);
    return report.ExitCode();
}

} // namespace

} // namespace ts::cli

int TwinSifterMailCommand(const ts::cli::TMailCommandLine* line, bool json) noexcept
{
    return ts::cli::RunReportingErrors([&] {
        // The progress, and with it the SIGINT handler, lives only for the run inside
        // RunReportingErrors.
        ts::cli::TTerminalProgress progress;
        return ts::cli::RunMail(*line, json, progress);
    });
}
