/*
 * Writes the outcome of a file action or a restore as it happens. Line counts each file as done or
 * failed and either prints it at once or adds a JSON entry to files_. Run wraps the whole action
 * so that Finish writes the summary, or the one JSON document holding every entry, after the last
 * line and before an error passes on. The size caption and the JSON key of the size depend on
 * whether the action copies, restores or frees space.
 */
#include "ActionReport.h"

#include "ByteCount.h"
#include "JsonText.h"
#include "TerminalProgress.h"

#include "shell/Diverse.h"
#include "shell/Utf8.h"

#include <cstdio>

namespace ts::cli {

namespace {

// The "action" value of the JSON document.
const char* ActionName(std::optional<TFileAction> action)
{
    // No action means a restore.
    if (!action)
        return "restore";
    switch (*action) {
    case TFileAction::Delete: return "delete";
    case TFileAction::Trash: return "trash";
    case TFileAction::Move: return "move";
    case TFileAction::Copy: return "copy";
    case TFileAction::Link: return "link";
    }
    // Reached only for a value outside the listed enumerators.
    return "";
}

// What the size of the handled files means: space freed, or the size copied or restored.
const char* SizeCaption(std::optional<TFileAction> action, bool dryRun)
{
    if (!action)
        return dryRun ? "Would restore" : "Restored";
    if (*action == TFileAction::Copy)
        return dryRun ? "Would copy" : "Copied";
    return dryRun ? "Space that would be freed" : "Space freed";
}

// The JSON name of that size.
const char* SizeKey(std::optional<TFileAction> action)
{
    if (!action)
        return "restoredBytes";
    return *action == TFileAction::Copy ? "copiedBytes" : "freedBytes";
}

// A JSON string when present, else the literal null, so every entry has the same keys.
std::string JsonOrNull(bool present, const std::string& text)
{
    return present ? JsonString(text) : std::string("null");
}

} // namespace

TCliReport::TCliReport(std::optional<TFileAction> action, bool dryRun, bool json, TTerminalProgress& progress)
    : action_(action), dryRun_(dryRun), json_(json), progress_(progress)
{
}

void TCliReport::Line(const TActionLine& line)
{
    // Both counts grow in either mode, so the exit code and the summary agree with the lines.
    ++(line.Ok ? done_ : failures_);
    // A restore's target is the former path itself.
    const bool hasTarget = !line.Target.empty() && line.Target != line.Path;
    // In JSON mode nothing is written per file; the entry waits in files_ until Finish.
    if (json_) {
        // A comma goes before every entry but the first; Finish puts files_ inside the brackets.
        files_ += files_.empty() ? "" : ",";
        // An error appears only on a failure, and a note only on a success that has notes or other
        // names; "otherNames" is left out when there are none.
        files_ += "{\"path\":" + JsonString(line.Path) + ",\"ok\":" + (line.Ok ? "true" : "false")
            + ",\"error\":" + JsonOrNull(!line.Ok, DescribeProblem(line))
            + ",\"note\":" + JsonOrNull(line.Ok && (line.Notes != 0 || line.OtherNames > 0), DescribeNotes(line))
            + ",\"target\":" + JsonOrNull(hasTarget, line.Target)
            + (line.OtherNames > 0 ? ",\"otherNames\":" + std::to_string(line.OtherNames) : std::string()) + "}";
        return;
    }
    // A copy, so the path can carry " -> TARGET" without changing the caller's line: "a.txt" moved
    // to "/t/a.txt" prints as "a.txt -> /t/a.txt" and then what DescribeLine adds.
    TActionLine shown = line;
    if (hasTarget)
        shown.Path = line.Path + " -> " + line.Target;
    const std::string text = ReadableText(DescribeLine(shown)) + "\n";
    // The progress line is cleared before the text, and stdout is flushed so each line shows as
    // soon as its file is done.
    progress_.Done();
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

int TCliReport::Run(const std::function<void()>& run, const std::function<std::int64_t()>& handledBytes)
{
    try {
        run();
    } catch (...) {
        // On any error the summary is still written, marked as not completed, with the size
        // handled so far; then the same error passes on.
        Finish(handledBytes(), false);
        throw;
    }
    Finish(handledBytes(), true);
    // 0 only when no line failed; a dry run is counted in the same way.
    return failures_ == 0 ? 0 : 1;
}

void TCliReport::Finish(std::int64_t bytes, bool completed)
{
    progress_.Done();
    if (json_) {
        // In JSON mode this is the only output, so the document stays whole, e.g.
        // {"action":"move","dryRun":false,"completed":true,"files":[...],"freedBytes":1024,"failures":0}.
        const std::string json = std::string("{\"action\":\"") + ActionName(action_) + "\",\"dryRun\":"
            + (dryRun_ ? "true" : "false") + ",\"completed\":" + (completed ? "true" : "false") + ",\"files\":["
            + files_ + "],\"" + SizeKey(action_) + "\":" + std::to_string(bytes)
            + ",\"failures\":" + std::to_string(failures_) + "}\n";
        std::fwrite(json.data(), 1, json.size(), stdout);
    } else {
        // E.g. "Space freed: 1.5 KiB; 3 files ok, 0 failed", with the dry-run and stop notes added
        // when they apply.
        std::fprintf(stdout, "%s: %s; %d file%s ok, %d failed%s%s\n", SizeCaption(action_, dryRun_),
                     FormatByteCount(bytes).c_str(), done_, done_ == 1 ? "" : "s", failures_,
                     dryRun_ ? "; a dry run, nothing was touched" : "", completed ? "" : "; stopped before the end");
    }
    std::fflush(stdout);
}

} // namespace ts::cli
