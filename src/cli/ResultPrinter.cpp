/*
 * Turns a grouped result into terminal text or one JSON document, plus the warning about skipped
 * paths. PrintText and PrintJson walk the methods from kFirstMethod to kLastMethod and skip those
 * the request did not ask for. Each method's row list is cut into runs of one group with
 * GroupSpans, and every run is printed under the number TShownGroupNumbers gives its group. The
 * method's duplicate folders follow, gathered by FolderGroups and numbered through the same
 * mapping.
 */
#include "ResultPrinter.h"

#include "ByteCount.h"
#include "JsonText.h"

#include "engine/GroupRows.h"
#include "engine/UsePropertyFile.h"
#include "results/GroupSummary.h"
#include "results/ResultTable.h"
#include "shell/Diverse.h"
#include "shell/Utf8.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace ts::cli {

namespace {

// Indexed with method - 1, so the first method takes the first title.
const char* const kMethodTitles[] = {"Same content", "Similar images", "Music with the same tags",
                                     "Same name and size", "Empty files", "Unreadable files"};

// One run of a method's rows with the same group number, as the half-open range First to Last;
// Last is one past the run's final row.
struct TGroupSpan {
    std::int32_t Group;
    std::size_t First; // into the method's rows
    std::size_t Last;
};

// Rows are appended group after group, so each group is one run of rows.
std::vector<TGroupSpan> GroupSpans(const TUseFileList& list, const std::vector<std::int32_t>& rows, int method)
{
    std::vector<TGroupSpan> spans;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const std::int32_t group = list[rows[k]].Viewed.GroupOf(method);
        // A new span starts whenever the group differs from the previous row's; rows with groups
        // 3, 3, 7 give {3, 0, 2} and {7, 2, 3}.
        if (spans.empty() || spans.back().Group != group)
            spans.push_back({group, k, k + 1});
        else
            spans.back().Last = k + 1;
    }
    return spans;
}

// The folders one method put into the same group, by their index in list.Folders.
struct TFolderGroup {
    std::int32_t Group;
    std::vector<std::int32_t> Folders;
};

std::vector<TFolderGroup> FolderGroups(const TUseFileList& list, int method)
{
    std::vector<TFolderGroup> groups;
    for (std::int32_t f = 0; f < list.Folders.Count(); ++f) {
        const std::int32_t group = list.Folders.Print(f).GroupOf(method);
        if (group == -1)
            continue;
        auto found = std::find_if(groups.begin(), groups.end(), [&](const TFolderGroup& g) { return g.Group == group; });
        if (found == groups.end())
            groups.push_back({group, {f}});
        else
            found->Folders.push_back(f);
    }
    // Ascending group number, whatever order the folders came in; folders with groups 9, 4, 9 give
    // group 4, then group 9 with two folders.
    std::sort(groups.begin(), groups.end(), [](const TFolderGroup& a, const TFolderGroup& b) { return a.Group < b.Group; });
    return groups;
}

// Paths the warning names; the JSON document lists every kept one.
constexpr std::size_t kSkippedNamed = 5;

// A name with a line break or an escape sequence must not split a line or reach the terminal.
void PrintPath(std::FILE* out, const std::string& path)
{
    // The escaped form is written as raw bytes, with no format string applied to the name.
    const std::string text = ReadableText(path);
    std::fwrite(text.data(), 1, text.size(), out);
}

} // namespace

void PrintText(const TUseFileList& list, const TGroupRows& rows, std::FILE* out)
{
    for (int method = kFirstMethod; method <= kLastMethod; ++method) {
        if (!list.Request.WhatFind.Contains(method))
            continue;
        const std::vector<TGroupSpan> spans = GroupSpans(list, rows.Rows(method), method);
        // There is one span per group, so the count is spans.size(); the plural s is dropped only
        // for exactly one group.
        std::fprintf(out, "== %s: %zu group%s ==\n", kMethodTitles[method - 1], spans.size(), spans.size() == 1 ? "" : "s");
        // Built once per method from the same rows, so the method's file groups and folder groups
        // get their shown numbers from one mapping.
        const TShownGroupNumbers numbers(list, method, rows.Rows(method));
        for (const TGroupSpan& span : spans) {
            std::fprintf(out, "[group %d]\n", numbers.Of(span.Group));
            for (std::size_t k = span.First; k < span.Last; ++k) {
                const std::int32_t index = rows.Rows(method)[k];
                // Marked rows start with "*", others with a space, and the size is right-aligned
                // in ten columns.
                std::fprintf(out, "%s %10s  ", list[index].Marked ? "*" : " ",
                             FormatByteCount(list[index].Item.Size).c_str());
                PrintPath(out, list.DisplayPath(index));
                // The "(shared)" note belongs to the content method only; the line end is written
                // together with "(chosen)" or alone.
                std::fputs(method == smContent && list.SharedData.Shared(index) ? "  (shared)" : "", out);
                std::fputs(list[index].Chosen ? "  (chosen)\n" : "\n", out);
            }
        }
        for (const TFolderGroup& group : FolderGroups(list, method)) {
            std::fprintf(out, "[duplicate folders %d]\n", numbers.Of(group.Group));
            for (const std::int32_t folder : group.Folders) {
                std::fputs("  ", out);
                PrintPath(out, list.Folders.Text(folder));
                std::fputc('\n', out);
            }
        }
    }
    // The totals cover the whole list after all methods; the marked part appears only when at
    // least one file is marked.
    const TTotals totals = list.GetTotals();
    std::fprintf(out, "Total: %d files in groups, %s", totals.GroupedCount, FormatByteCount(totals.GroupedSize).c_str());
    if (totals.MarkedCount > 0)
        std::fprintf(out, "; marked (*): %d files, %s", totals.MarkedCount, FormatByteCount(totals.MarkedSize).c_str());
    std::fputc('\n', out);
}

void PrintJson(const TUseFileList& list, const TGroupRows& rows, std::FILE* out)
{
    std::string json = "{\"methods\":[";
    bool first = true;
    for (int method = kFirstMethod; method <= kLastMethod; ++method)
        if (list.Request.WhatFind.Contains(method)) {
            json += (first ? "" : ",") + std::to_string(method);
            first = false;
        }
    json += "],\"groups\":[";
    first = true;
    // Filled in the group loop for every requested method, so the at() calls in the folder loop,
    // which skips the same methods, always find an entry.
    std::map<int, TShownGroupNumbers> numbers;
    for (int method = kFirstMethod; method <= kLastMethod; ++method) {
        if (!list.Request.WhatFind.Contains(method))
            continue;
        numbers.try_emplace(method, list, method, rows.Rows(method));
        for (const TGroupSpan& span : GroupSpans(list, rows.Rows(method), method)) {
            json += first ? "" : ",";
            first = false;
            json += "{\"method\":" + std::to_string(method) + ",\"group\":" + std::to_string(numbers.at(method).Of(span.Group))
                + ",\"files\":[";
            for (std::size_t k = span.First; k < span.Last; ++k) {
                const std::int32_t index = rows.Rows(method)[k];
                json += k == span.First ? "" : ",";
                // Optional keys are added only when they apply: links when HasOtherNames holds,
                // shared for the content method, chosen when set; the closing brace rides with the
                // chosen key.
                json += "{\"path\":" + JsonString(list.DisplayPath(index))
                    + ",\"size\":" + std::to_string(list[index].Item.Size)
                    + ",\"marked\":" + (list[index].Marked ? "true" : "false")
                    + (HasOtherNames(list[index]) ? ",\"links\":" + std::to_string(list[index].Stamp.Links) : "")
                    + (method == smContent && list.SharedData.Shared(index) ? ",\"shared\":true" : "")
                    + (list[index].Chosen ? ",\"chosen\":true}" : "}");
            }
            json += "]}";
        }
    }
    json += "],\"folderGroups\":[";
    first = true;
    for (int method = kFirstMethod; method <= kLastMethod; ++method) {
        if (!list.Request.WhatFind.Contains(method))
            continue;
        for (const TFolderGroup& group : FolderGroups(list, method)) {
            json += first ? "" : ",";
            first = false;
            json += "{\"method\":" + std::to_string(method) + ",\"group\":" + std::to_string(numbers.at(method).Of(group.Group))
                + ",\"folders\":[";
            for (std::size_t k = 0; k < group.Folders.size(); ++k)
                json += (k == 0 ? "" : ",") + JsonString(list.Folders.Text(group.Folders[k]));
            json += "]}";
        }
    }
    json += "],\"errors\":[";
    // errors lists the kept entries, while errorCount gives Count(), which may be larger, as
    // SkippedWarning also allows.
    const std::vector<TSkippedPath>& skipped = list.Skipped.Kept();
    for (std::size_t k = 0; k < skipped.size(); ++k)
        json += (k == 0 ? "{\"path\":" : ",{\"path\":") + JsonString(skipped[k].Path)
            + ",\"reason\":" + JsonString(skipped[k].Reason().English()) + "}";
    json += "],\"errorCount\":" + std::to_string(list.Skipped.Count()) + "}\n";
    std::fwrite(json.data(), 1, json.size(), out);
}

// The count comes from Count() and the named paths from at most the first five kept ones; a count
// of 8 names five paths and ends with "and 3 more".
std::string SkippedWarning(const TSkippedPaths& skipped)
{
    const std::int64_t count = skipped.Count();
    std::string text = "the search is not complete: " + std::to_string(count)
        + (count == 1 ? " folder or file" : " folders or files") + " could not be read:";
    const std::vector<TSkippedPath>& kept = skipped.Kept();
    for (std::size_t k = 0; k < std::min(kept.size(), kSkippedNamed); ++k)
        text += "\n  " + ReadableText(kept[k].Path) + ": " + kept[k].Reason().English();
    if (count > static_cast<std::int64_t>(kSkippedNamed))
        text += "\n  and " + std::to_string(count - static_cast<std::int64_t>(kSkippedNamed)) + " more";
    return text;
}

} // namespace ts::cli
