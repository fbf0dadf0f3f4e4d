/*
 * Checks that a result saved from a content search and opened again gets its modification dates
 * read from the files before a date keep rule marks anything. The search runs and saves in an
 * inner scope, then one file is deleted, so reading its date fails and it is left out of the
 * marking. A size rule needs no dates, so nothing is read for it.
 */
#include "results/LoadedDates.h"

#include "engine/GroupRows.h"
#include "engine/Progress.h"
#include "engine/SearchOptions.h"
#include "engine/SearchSequence.h"
#include "engine/UsePropertyFile.h"
#include "filter/SearchFilter.h"
#include "fixtures/TempTree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>

namespace ts {
namespace {

using test::TempTree;

void SetModified(const std::string& path, std::int64_t seconds)
{
    // Sets the access and modification times to the same whole second.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// A saved result holds no dates: a date rule reads them from the files, and a file whose
// dates cannot be read is neither kept nor marked.
TEST(LoadedDatesTest, ADateRuleOfALoadedResultReadsTheDatesFirst)
{
    TempTree tree;
    const std::pair<const char*, std::int64_t> files[] = {
        {"one/old.txt", 1'000'000'000}, {"one/new.txt", 1'100'000'000}, {"two/gone.txt", 900'000'000},
        {"two/old.txt", 1'000'000'000}, {"two/mid.txt", 1'050'000'000},
    };
    for (const auto& [name, seconds] : files) {
        tree.File(name, std::string(name).substr(0, 3));
        SetModified(tree.Path(name), seconds);
    }
    TMethodSet methods;
    methods.Include(smContent);
    {
        TSearchFilter filter;
        TSearchOptions options;
        TUseFileList found(filter, options);
        found.SetRequest(methods, {tree.Root()}, false, "", {});
        TGroupRows rows;
        RunFileSearch(found, nullptr, rows, TNullProgress::Instance());
        found.SaveToFile(tree.Path("result.qbr"));
    }
    // Removed after saving, so the saved result still lists it.
    std::filesystem::remove(tree.Path("two/gone.txt"));

    struct TCase {
        TKeepRule Rule;
        std::int32_t Read;
        std::set<std::string> Marked;
    };
    // Four of the five dates can be read; Oldest keeps one/old and two/old at 1'000'000'000 s,
    // while gone, at 900'000'000 s, would have been the oldest in two but cannot be read.
    const TCase cases[] = {
        {TKeepRule::OldestModified, 4, {"one/new.txt", "two/mid.txt"}},
        {TKeepRule::NewestModified, 4, {"one/old.txt", "two/old.txt"}},
    };
    for (const TCase& c : cases) {
        TSearchFilter filter;
        TSearchOptions options;
        TUseFileList list(filter, options);
        TGroupRows rows;
        OpenResultFile(list, tree.Path("result.qbr"), rows, TNullProgress::Instance());
        const TDatesRead dates = ReadMissingDates(list, c.Rule);
        EXPECT_EQ(dates.Read, c.Read);
        ASSERT_EQ(dates.Unreadable.size(), 1u);
        EXPECT_EQ(list.FullPath(dates.Unreadable[0]), tree.Path("two/gone.txt"));
        TRecordRows all(list, rows.Rows(smContent));
        // usable holds the content rows minus the unreadable one, so marking never sees it.
        TRowsWithout usable(all, dates.Unreadable);
        TCriterionSettings settings;
        settings.Keep = c.Rule;
        MarkByCriterion(list, smContent, usable, settings);
        std::set<std::string> marked;
        for (std::int32_t index = 0; index < list.Count(); ++index)
            if (list[index].Marked)
                marked.insert(list.FullPath(index).substr(tree.Root().size()));
        EXPECT_EQ(marked, c.Marked);
    }

    TSearchFilter filter;
    TSearchOptions options;
    TUseFileList list(filter, options);
    TGroupRows rows;
    OpenResultFile(list, tree.Path("result.qbr"), rows, TNullProgress::Instance());
    // Largest needs only sizes, which the saved result holds, so no date is read and none fails.
    const TDatesRead sizes = ReadMissingDates(list, TKeepRule::Largest);
    EXPECT_EQ(sizes.Read, 0);
    EXPECT_TRUE(sizes.Unreadable.empty());
}

} // namespace
} // namespace ts
