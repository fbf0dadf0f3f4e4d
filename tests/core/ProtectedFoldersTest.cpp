/*
 * Tests ProtectFolders, which adds to a TMarkerFilter each result folder that a protected folder
 * covers. Folders are compared as they are on disk, so a symlinked path matches its target, and by
 * text when the protected folder is gone.
 */
#include "results/ProtectedFolders.h"

#include "engine/SearchOptions.h"
#include "engine/UsePropertyFile.h"
#include "filter/SearchFilter.h"
#include "fixtures/TempTree.h"
#include "results/MarkerRules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace ts {
namespace {

using test::TempTree;

// A protected folder covers the folders of the result that are it or lie below it,
// whatever path reached them; a folder that is gone is still matched by its text.
TEST(ProtectedFoldersTest, FoldersAreProtectedByWhatTheyAreNotByTheirText)
{
    TempTree tree;
    tree.Folder("real/keep/sub");
    tree.Folder("real/other");
    // via is a link to real, so via/keep/sub/ lies below real/keep/ on disk.
    tree.Symlink(tree.Path("real"), "via");
    // gone/keep/ does not exist on disk, so only its text can match.
    const std::vector<std::string> folders = {"via/keep/sub/", "real/keep/", "real/other/", "via/other/",
                                              "gone/keep/"};
    struct TCase {
        const char* Name;
        std::vector<std::string> Protected;
        std::set<std::string> Held;
    };
    // A protected folder given without its trailing slash, such as via/keep, still counts.
    const std::vector<TCase> cases = {
        {"the real path", {"real/keep/"}, {"via/keep/sub/", "real/keep/"}},
        {"a linked path", {"via/keep"}, {"via/keep/sub/", "real/keep/"}},
        {"a folder above both", {"real/"}, {"via/keep/sub/", "real/keep/", "real/other/", "via/other/"}},
        {"the link's own folder", {"via/other/"}, {"real/other/", "via/other/"}},
        {"a folder that is gone", {"gone/"}, {"gone/keep/"}},
        {"none", {}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSearchFilter filter;
        TSearchOptions options;
        TUseFileList list(filter, options);
        for (const std::string& folder : folders)
            list.AddFile(tree.Path(folder), "a.txt", kNoArchiveLink, 1);
        std::vector<std::string> protectedFolders;
        for (const std::string& folder : c.Protected)
            protectedFolders.push_back(tree.Path(folder));
        TMarkerFilter marker;
        ProtectFolders(list, protectedFolders, marker);
        for (const std::string& folder : folders)
            EXPECT_EQ(marker.HasFolder(tree.Path(folder)), c.Held.contains(folder)) << folder;
    }
}

} // namespace
} // namespace ts
