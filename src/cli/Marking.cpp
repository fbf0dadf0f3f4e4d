/*
 * Marks the files of a search result by a keep rule from the command line. It first refuses
 * methods the result never searched. It then builds the protection filter and reads dates a saved
 * result lacks, reporting on stderr. Finally it marks each chosen method's groups with those rows
 * and the unreadable files left out.
 */
#include "Marking.h"

#include "CommandLine.h"
#include "JsonText.h"

#include "engine/GroupRows.h"
#include "engine/UsePropertyFile.h"
#include "results/LoadedDates.h"
#include "results/ProtectedFolders.h"
#include "shell/Utf8.h"

#include <algorithm>
#include <cstdio>

namespace ts::cli {

namespace {

// A protected folder covers the folders below it: the filter compares folders
// exactly, so it gets every folder of the result that lies inside.
TMarkerFilter ProtectionOf(const TUseFileList& list, const TMarkRequest& request)
{
    TMarkerFilter filter;
    ProtectFolders(list, request.ProtectedFolders, filter);
    for (const std::string& extension : request.ProtectedExtensions)
        filter.AddExtension(extension);
    return filter;
}

// At most this many unreadable files are named; the count covers all of them.
constexpr std::size_t kListedFiles = 5;

// On stderr: a date rule read the dates of a loaded result from the files.
void ReportDates(const TUseFileList& list, const TDatesRead& dates)
{
    // A positive Read count means dates were fetched from the files.
    if (dates.Read > 0)
        std::fprintf(stderr, "twinsifter-cli: a saved result holds no dates: they were read from the files (%d)\n",
                     dates.Read);
    if (dates.Unreadable.empty())
        return;
    std::fprintf(stderr, "twinsifter-cli: the dates of %zu files cannot be read; they are not marked, among them:\n",
                 dates.Unreadable.size());
    for (std::size_t i = 0; i < std::min(dates.Unreadable.size(), kListedFiles); ++i)
        std::fprintf(stderr, "  %s\n", ReadableText(list.DisplayPath(dates.Unreadable[i])).c_str());
}

} // namespace

void MarkByKeepRule(TUseFileList& list, const TGroupRows& rows, const TMarkRequest& request)
{
    // Every requested method is checked before any dates are read or files marked, so a bad
    // --keep-method leaves the list unchanged.
    const TMethodSet& searched = list.Request.WhatFind;
    for (int method = kFirstMethod; method <= kLastMethod; ++method)
        if (request.Methods.Contains(method) && !searched.Contains(method))
            throw EUsageError(std::string("--keep-method: the result holds no method \"") + MethodName(method) + "\"");
    TCriterionSettings settings;
    // The caller must have set Keep; it is dereferenced without a check.
    settings.Keep = *request.Keep;
    settings.Filter = ProtectionOf(list, request);
    // Dates are read once for all methods, before marking, so the rule compares real dates.
    const TDatesRead dates = ReadMissingDates(list, settings.Keep);
    ReportDates(list, dates);
    for (int method = kFirstMethod; method <= kLastMethod; ++method) {
        // An empty Methods set means every searched method. Example: searched {content, image},
        // requested {image}: only image groups are marked.
        if (!searched.Contains(method) || (!request.Methods.Empty() && !request.Methods.Contains(method)))
            continue;
        TRecordRows marked(list, rows.Rows(method));
        // Files whose dates could not be read are taken out of the rows, so they are never marked.
        TRowsWithout usable(marked, dates.Unreadable);
        MarkByCriterion(list, method, usable, settings);
    }
}

} // namespace ts::cli
