/*
 * Checks, on a real file system that can share blocks between files, which files in a group of
 * identical content are marked as sharing their data and how many bytes each group could free. The
 * test mounts a loop xfs file system and builds four groups of equal files from plain copies and
 * reflinks. It then runs a content-only search over them and summarises the groups. Finally it
 * compares each file's SharedData flag and each group's Freeable total with the case table.
 */
#include "engine/SharedData.h"

#include "engine/GroupRows.h"
#include "engine/Progress.h"
#include "engine/SearchOptions.h"
#include "engine/SearchSequence.h"
#include "engine/UsePropertyFile.h"
#include "filter/SearchFilter.h"
#include "fixtures/LoopFileSystem.h"
#include "fixtures/TempTree.h"
#include "results/GroupSummary.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace ts {
namespace {

using test::LoopFileSystem;
using test::TempTree;

// Each file is 256 KiB, so a group that can free one whole copy reports 262144 bytes.
constexpr std::int64_t kSize = 256 * 1024;

// Groups of one content each on a file system that shares blocks: which files hold one
// copy between them, and what each group line may still free.
TEST(SharedDataTest, MarksFilesThatHoldOneCopyOfTheirData)
{
    TempTree tree;
    const LoopFileSystem fileSystem(tree, "xfs");
    // The test needs a mounted loop file system; where mounting is not possible it is skipped with
    // the reason instead of failing.
    if (!fileSystem.Mounted())
        GTEST_SKIP() << fileSystem.Why();
    const std::string folder = fileSystem.Folder();
    const auto path = [&](const std::string& name) { return tree.Path(folder + name); };
    struct TCase {
        const char* Name;
        std::map<std::string, bool> Shared; // file: whether it is marked shared
        std::int64_t Freeable;
    };
    // Per the cases, reflinked files are marked shared and a group made only of them frees
    // nothing, while plain copies free one file's size. Once one block of a reflinked copy has
    // been rewritten, neither file of that pair counts as shared.
    const TCase cases[] = {
        {"reflinked pair", {{"reflink/a", true}, {"reflink/b", true}}, 0},
        {"plain pair", {{"plain/a", false}, {"plain/b", false}}, kSize},
        {"reflinked pair and a plain copy", {{"mixed/a", true}, {"mixed/b", true}, {"mixed/c", false}}, kSize},
        {"reflinked, then one block written again", {{"partly/a", false}, {"partly/b", false}}, kSize},
    };
    tree.SizedFile(folder + "reflink/a", kSize, 1);
    ASSERT_TRUE(test::ReflinkCopy(path("reflink/a"), path("reflink/b")));
    tree.SizedFile(folder + "plain/a", kSize, 3);
    tree.SizedFile(folder + "plain/b", kSize, 3);
    tree.SizedFile(folder + "mixed/a", kSize, 4);
    ASSERT_TRUE(test::ReflinkCopy(path("mixed/a"), path("mixed/b")));
    tree.SizedFile(folder + "mixed/c", kSize, 4);
    tree.SizedFile(folder + "partly/a", kSize, 5);
    ASSERT_TRUE(test::ReflinkCopy(path("partly/a"), path("partly/b")));
    { // the same bytes, written into blocks of its own
        std::ifstream in(path("partly/b"), std::ios::binary);
        std::string first(4096, '\0');
        in.read(first.data(), 4096);
        std::fstream(path("partly/b"), std::ios::in | std::ios::out | std::ios::binary).write(first.data(), 4096);
    }
    // Flushes the written data so the block layout is settled before the search inspects it.
    sync();

    TSearchFilter filter;
    TSearchOptions options;
    TUseFileList list(filter, options);
    TGroupRows rows;
    TMethodSet methods;
    methods.Include(smContent);
    // Searches by content only, over the whole test folder.
    list.SetRequest(methods, {tree.Path(folder)}, false, std::string(), {});
    ASSERT_TRUE(RunFileSearch(list, nullptr, rows, TNullProgress::Instance()));
    const std::vector<TGroupSummary> groups = SummariseGroups(list, smContent, rows.Rows(smContent));
    // Exactly one group per case is expected, and the per-case loop below relies on this to find
    // each case's group.
    ASSERT_EQ(groups.size(), std::size(cases));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Records the content group of the case's files; they are expected to share one group, so
        // the last file seen identifies it.
        std::int32_t group = -1;
        for (const auto& [name, shared] : c.Shared) {
            const std::int32_t index = list.IndexOfPath(path(name));
            ASSERT_GE(index, 0) << name;
            EXPECT_EQ(list.SharedData.Shared(index), shared) << name;
            group = list[index].Viewed.GroupOf(smContent);
        }
        for (const TGroupSummary& summary : groups) {
            // A summary names its group only through its first row, so that row is mapped to a
            // list index whose group number can be compared with the case's group.
            const std::int32_t first = rows.Rows(smContent)[static_cast<std::size_t>(summary.FirstRow)];
            if (list[first].Viewed.GroupOf(smContent) == group)
                EXPECT_EQ(summary.Freeable, c.Freeable);
        }
    }
}

} // namespace
} // namespace ts
