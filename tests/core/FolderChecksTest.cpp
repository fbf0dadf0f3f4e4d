/*
 * Checks the folder tests in shell/FolderChecks against real folders built in a temporary tree:
 * whether a folder can be written, whether it is empty, whether it qualifies as a restore folder,
 * how much disk space is free, and the form of the system folder list. Each test builds its own
 * test::TempTree, so no folders are shared between tests. EntryCount counts a folder's direct
 * entries, which is how the tests confirm that a check left nothing behind.
 */
#include "shell/FolderChecks.h"

#include "fixtures/TempTree.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ts {
namespace {

using test::ReadAll;

// Counts direct entries only, without descending into subfolders; dot files count too, since
// directory_iterator skips only "." and "..". The iterator throws on a folder it cannot open, so
// callers pass existing folders.
std::size_t EntryCount(const std::string& folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

TEST(FolderChecksTest, WritableFolderLeavesNothingBehind)
{
    test::TempTree tree;
    tree.Folder("w");
    EXPECT_TRUE(IsWritableFolder(tree.Path("w")));
    // The trailing-slash spelling must give the same answer, so the check cannot depend on whether
    // the path ends in a separator.
    EXPECT_TRUE(IsWritableFolder(tree.Path("w/")));
    // After both calls the folder must still be empty: any probe file the check creates has to be
    // removed again.
    EXPECT_EQ(EntryCount(tree.Path("w")), 0u);
}

TEST(FolderChecksTest, ReadOnlyFolderIsNotWritable)
{
    // Skipped for effective uid 0, because root may write into a 0555 folder and the expectation
    // of false would fail.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes regardless of permission bits";
    test::TempTree tree;
    tree.Folder("ro");
    tree.SetMode("ro", 0555);
    EXPECT_FALSE(IsWritableFolder(tree.Path("ro")));
    tree.SetMode("ro", 0755);
}

TEST(FolderChecksTest, MissingFolderIsNotWritable)
{
    test::TempTree tree;
    // A path that does not exist counts as not writable.
    EXPECT_FALSE(IsWritableFolder(tree.Path("missing")));
}

TEST(FolderChecksTest, WritableCheckKeepsExistingFileOfOldFixedName)
{
    test::TempTree tree;
    // A user file that already carries this fixed name must survive the check. Its content is read
    // back unchanged, and it stays the only entry, so the check may neither overwrite nor delete a
    // file it did not create.
    const std::string user = tree.File("65hgrttoojdgw676yuuiu87893.tmp", "user data");
    EXPECT_TRUE(IsWritableFolder(tree.Root()));
    EXPECT_EQ(ReadAll(user), "user data");
    EXPECT_EQ(EntryCount(tree.Root()), 1u);
}

TEST(FolderChecksTest, EmptyFolder)
{
    test::TempTree tree;
    tree.Folder("empty");
    // "hidden" holds only a dot file and "withsub" only an empty subfolder. Both still count as
    // non-empty, so every kind of entry counts.
    tree.File("hidden/.profile", "x");
    tree.Folder("withsub/inner");
    EXPECT_TRUE(IsEmptyFolder(tree.Path("empty")));
    EXPECT_FALSE(IsEmptyFolder(tree.Path("hidden")));
    EXPECT_FALSE(IsEmptyFolder(tree.Path("withsub")));
    // A missing folder counts as empty, unlike IsWritableFolder, where a missing folder fails.
    EXPECT_TRUE(IsEmptyFolder(tree.Path("missing")));
}

TEST(FolderChecksTest, RestoreFolderTable)
{
    // Relies on /home and /mnt existing at the root, as on any usual Linux system.
    enum class TKind { Folder, File, Symlink };
    struct TEntry {
        const char* Name;
        TKind Kind;
    };
    struct TCase {
        const char* Label;
        std::vector<TEntry> Entries;
        bool Expected;
    };
    // Each case fills "keep" and states the expected answer. It is true for an empty folder or one
    // holding only real folders named like folders at /. It is false once any entry has another
    // name, is a file, or is a symlink.
    const std::vector<TCase> cases = {
        {"empty", {}, true},
        {"home folder", {{"home", TKind::Folder}}, true},
        {"home and mnt", {{"home", TKind::Folder}, {"mnt", TKind::Folder}}, true},
        {"folder not at root", {{"notaroot", TKind::Folder}}, false},
        {"root name plus other", {{"home", TKind::Folder}, {"notaroot", TKind::Folder}}, false},
        {"home is a file", {{"home", TKind::File}}, false},
        {"home is a symlink", {{"home", TKind::Symlink}}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        test::TempTree tree;
        const std::string folder = tree.Folder("keep");
        tree.Folder("target");
        for (const TEntry& e : c.Entries) {
            const std::string rel = std::string("keep/") + e.Name;
            switch (e.Kind) {
            case TKind::Folder: tree.Folder(rel); break;
            case TKind::File: tree.File(rel, "x"); break;
            // The link points at the sibling folder "target", so following it would find a folder;
            // the expected false for this case means the link itself is judged.
            case TKind::Symlink: tree.Symlink(tree.Path("target"), rel); break;
            }
        }
        EXPECT_EQ(IsRestoreFolder(folder), c.Expected);
    }
    test::TempTree tree;
    // A path that does not exist is accepted as a restore folder.
    EXPECT_TRUE(IsRestoreFolder(tree.Path("missing")));
}

TEST(FolderChecksTest, DiskFreeBytes)
{
    test::TempTree tree;
    // An existing folder reports positive free space; a missing path gives -1 instead of throwing.
    EXPECT_GT(DiskFreeBytes(tree.Root()), 0);
    EXPECT_EQ(DiskFreeBytes(tree.Path("missing")), -1);
}

TEST(FolderChecksTest, SystemFoldersEndWithSlash)
{
    // The list must not be empty, and every entry must start and end with '/'.
    ASSERT_FALSE(SystemFolders().empty());
    for (const std::string& folder : SystemFolders()) {
        EXPECT_EQ(folder.front(), '/') << folder;
        EXPECT_EQ(folder.back(), '/') << folder;
    }
}

} // namespace
} // namespace ts
