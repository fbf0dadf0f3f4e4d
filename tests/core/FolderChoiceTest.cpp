/*
 * Table tests for the path-list functions of shell/FolderChoice: normalising ticked paths, keeping
 * tuned folders, matching ticked paths against system folders, and dropping excluded folders. Each
 * test walks its TListCase rows, compares the whole output list with the expected one, order
 * included, and names a failing row by its label. In the expectations a folder always ends in "/",
 * and one folder lies below another only when it starts with the other's full path including that
 * final slash.
 */
#include "shell/FolderChoice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ts {
namespace {

using TPaths = std::vector<std::string>;

// One row: the label printed on failure, the input paths and the exact expected output.
struct TListCase {
    const char* Name;
    TPaths Input;
    TPaths Expected;
};

TEST(NormalizeTickedPathsTest, SortsAddsSlashAndDropsPathsBelowOthers)
{
    // Expected: output sorted by byte value, "/" appended, duplicates merged, and any path below
    // another one dropped. "/home/ann" and "/home/anna" both stay because "/home/ann/" is not a
    // prefix of "/home/anna/". Upper case sorts before lower, so "/Data/x/" comes before "/data/".
    // "/" covers every other path.
    const std::vector<TListCase> cases = {
        {"empty", {}, {}},
        {"slash added", {"/home/ann"}, {"/home/ann/"}},
        {"sorted", {"/srv/", "/home/"}, {"/home/", "/srv/"}},
        {"below an earlier one", {"/home/ann/docs/", "/home/", "/home/ann/"}, {"/home/"}},
        {"below, other paths in between", {"/a/", "/a/b/c/", "/a-b/", "/a/b/"}, {"/a-b/", "/a/"}},
        {"last extra letter is no subfolder", {"/home/ann", "/home/anna"}, {"/home/ann/", "/home/anna/"}},
        {"same folder twice", {"/home/ann", "/home/ann/"}, {"/home/ann/"}},
        {"case counts", {"/data/", "/Data/x/"}, {"/Data/x/", "/data/"}},
        {"root holds everything", {"/usr/", "/", "/home/"}, {"/"}},
        {"empty path ignored", {"", "/tmp/"}, {"/tmp/"}},
    };
    for (const TListCase& c : cases)
        EXPECT_EQ(NormalizeTickedPaths(c.Input), c.Expected) << c.Name;
}

TEST(TunedFoldersTest, KeepsListOrderAndDropsCoveredEntries)
{
    // Unlike NormalizeTickedPaths, list order is kept. Each entry is trimmed of blanks, given a
    // final "/", and dropped when another entry covers it, whether that entry comes earlier or
    // later. Of two spellings of one folder, with and without slash, the first one stays.
    const std::vector<TListCase> cases = {
        {"empty", {}, {}},
        {"folder and a folder below it", {"/home/ann/docs", "/home/ann"}, {"/home/ann/"}},
        {"folder below listed first, order kept", {"/srv/", "/home/ann/docs/", "/home/"}, {"/srv/", "/home/"}},
        {"last extra letter: both stay", {"/home/ann", "/home/anna"}, {"/home/ann/", "/home/anna/"}},
        {"with and without slash: first stays", {"/home/ann", "/home/ann/"}, {"/home/ann/"}},
        {"without and with slash: first stays", {"/home/ann/", "/home/ann"}, {"/home/ann/"}},
        {"names differing in case are different folders", {"/data", "/Data"}, {"/data/", "/Data/"}},
        {"blanks trimmed", {"  /tmp/x  "}, {"/tmp/x/"}},
        {"empty entry covers nothing", {"", "/tmp/"}, {"/tmp/"}},
    };
    for (const TListCase& c : cases)
        EXPECT_EQ(TunedFolders(c.Input), c.Expected) << c.Name;
}

TEST(MatchSystemFoldersTest, MatchesTickedFoldersAtOrAboveSystemFolders)
{
    // Expected output runs system-folder-major: for each system folder in list order, one copy per
    // ticked path that equals it or lies above it. That is why "/var/lib/" appears twice for two
    // ticked paths. A ticked path below a system folder, or one that only starts with the same
    // letters, matches nothing.
    const TPaths system = {"/usr/", "/etc/", "/boot/", "/var/lib/"};
    const std::vector<TListCase> cases = {
        {"nothing ticked", {}, {}},
        {"root matches all", {"/"}, system},
        {"the folder itself, without slash", {"/etc"}, {"/etc/"}},
        {"a folder below /usr/ does not", {"/usr/share/"}, {}},
        {"a folder above one system folder", {"/var/"}, {"/var/lib/"}},
        {"a name that only starts alike", {"/us"}, {}},
        {"two ticked paths list it twice", {"/var/", "/var/lib/"}, {"/var/lib/", "/var/lib/"}},
        {"system-major order", {"/etc/", "/usr/"}, {"/usr/", "/etc/"}},
        {"other folders", {"/home/", "/tmp/"}, {}},
    };
    for (const TListCase& c : cases)
        EXPECT_EQ(MatchSystemFolders(system, c.Input), c.Expected) << c.Name;
}

TEST(FoldersLeftTest, DropsOnlyExcludedFoldersThemselves)
{
    // Only the excluded folders themselves are dropped, with or without a final slash. Folders
    // above or below them stay, and the survivors keep their order.
    const TPaths excluded = {"/usr/", "/etc/", "/var/lib/"};
    const std::vector<TListCase> cases = {
        {"nothing chosen", {}, {}},
        {"only excluded folders", {"/etc/", "/usr"}, {}},
        {"a folder below an excluded one stays", {"/usr/share/"}, {"/usr/share/"}},
        {"a folder above an excluded one stays", {"/var/"}, {"/var/"}},
        {"mixed, in order", {"/home/", "/etc", "/tmp/"}, {"/home/", "/tmp/"}},
    };
    for (const TListCase& c : cases)
        EXPECT_EQ(FoldersLeft(c.Input, excluded), c.Expected) << c.Name;
}

} // namespace
} // namespace ts
