#include "Marking.h"

#include "CommandLine.h"

#include "engine/GroupRows.h"
#include "engine/UsePropertyFile.h"
#include "results/ProtectedFolders.h"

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

} // namespace

void MarkByKeepRule(TUseFileList& list, const TGroupRows& rows, const TMarkRequest& request)
{
    const TMethodSet& searched = list.Request.WhatFind;
    for (int method = kFirstMethod; method <= kLastMethod; ++method)
        if (request.Methods.Contains(method) && !searched.Contains(method))
            throw EUsageError(std::string("--keep-method: the result holds no method \"") + MethodName(method) + "\"");
    TCriterionSettings settings;
    settings.Keep = *request.Keep;
    settings.Filter = ProtectionOf(list, request);
    for (int method = kFirstMethod; method <= kLastMethod; ++method) {
        if (!searched.Contains(method) || (!request.Methods.Empty() && !request.Methods.Contains(method)))
            continue;
        TRecordRows marked(list, rows.Rows(method));
        MarkByCriterion(list, method, marked, settings);
    }
}

} // namespace ts::cli
