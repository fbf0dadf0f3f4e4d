/*
 * Runs a search in a fixed order: collect files, mark unique sizes, read properties, mark unique
 * digests, group, find shared data, then, for chosen files, keep only their groups. Opening a
 * result file loads the list and repeats only the grouping steps.
 */
#include "engine/SearchSequence.h"

#include "engine/ChosenFiles.h"
#include "engine/GroupRows.h"
#include "engine/Grouping.h"
#include "engine/Progress.h"
#include "engine/SharedData.h"
#include "engine/UsePropertyFile.h"
#include "shell/Diverse.h"

namespace ts {

namespace {

bool GroupAll(TUseFileList& list, TGroupRows& rows, TProgress& progress)
{
    progress.SetStep(2044);
    rows.Clear();
    list.ResetGroups(-1);
    BuildGroups(list, list.Request.WhatFind, rows, progress);
    // Shared data must come after grouping, because it is looked for only inside same-content
    // groups.
    FindSharedData(list, rows);
    return list.AnyGrouped();
}

} // namespace

bool RunFileSearch(TUseFileList& list, const std::vector<std::string>* chosenFiles, TGroupRows& rows,
                   TProgress& progress)
{
    try {
        progress.SetStep(2042);
        list.Collect(chosenFiles, progress);
        list.MarkUniqueSizes();
        progress.SetStep(2043);
        list.ReadProperties(progress);
        list.MarkUniqueDigests();
        GroupAll(list, rows, progress);
        if (chosenFiles) {
            MarkChosen(list, *chosenFiles);
            PruneToChosen(list, rows);
        }
        return list.AnyGrouped();
    } catch (const EMyStop&) {
        list.Clear();
        rows.Clear();
        throw;
    } catch (const EMyHalt&) {
        list.Clear();
        rows.Clear();
        throw;
    }
}

bool OpenResultFile(TUseFileList& list, const std::string& path, TGroupRows& rows, TProgress& progress)
{
    list.LoadFromFile(path, progress);
    return GroupAll(list, rows, progress);
}

} // namespace ts
