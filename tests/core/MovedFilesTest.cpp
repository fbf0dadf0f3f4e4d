#include "results/MovedFiles.h"

#include "engine/GroupRows.h"
#include "engine/Progress.h"
#include "engine/SearchOptions.h"
#include "engine/SearchSequence.h"
#include "engine/UsePropertyFile.h"
#include "filter/SearchFilter.h"
#include "fixtures/CollectedLines.h"
#include "fixtures/TempTree.h"
#include "shell/FolderChecks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace ts {
namespace {

using test::Exists;
using test::ReadAll;
using test::TempTree;

std::vector<TRestoreEntry> ListAll(const std::string& folder)
{
    std::vector<TRestoreEntry> entries;
    const std::atomic<bool> stop{false};
    ListMovedFiles(folder, [&entries](const TRestoreEntry& entry) { entries.push_back(entry); }, stop);
    return entries;
}

std::vector<TRestoreEntry> FilesOf(const std::vector<TRestoreEntry>& entries)
{
    std::vector<TRestoreEntry> files;
    for (const TRestoreEntry& entry : entries)
        if (entry.IsFile)
            files.push_back(entry);
    return files;
}

TEST(MovedFilesTest, RestorePathOfGivesTheFormerPath)
{
    struct TCase {
        const char* Entry;
        const char* Former;
    };
    const TCase cases[] = {
        {"/mnt/keep/home/ann/a.txt", "/home/ann/a.txt"},
        {"/mnt/keep/home/ann/", "/home/ann/"},
        {"/mnt/keep/home/", "/home/"},
        {"/mnt/keep/a.txt", "/a.txt"},
        {"/elsewhere/a.txt", ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(RestorePathOf("/mnt/keep/", c.Entry), c.Former) << c.Entry;
}

// The moved-files folder for files of the tree: keep/<the tree's own path>/...
class MovedFolderTest : public testing::Test {
protected:
    std::string Moved(std::string_view relative, std::string_view content)
    {
        return tree_.File("keep" + tree_.Root() + std::string(relative), content);
    }
    TempTree tree_;
    std::string keep_ = tree_.Folder("keep") + "/";
};

TEST_F(MovedFolderTest, ListingShowsFoldersFirstAndMarksGreyAndRed)
{
    tree_.File("docs/a.txt", "the file already back");
    tree_.Folder("docs/sub");
    Moved("docs/a.txt", "moved a");
    Moved("docs/b.txt", "moved b");
    Moved("docs/sub/c.txt", "moved c");
    Moved("gone/d.txt", "moved d");

    const std::vector<TRestoreEntry> entries = ListAll(keep_);
    std::map<std::string, TRestoreEntry> byFormer;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TRestoreEntry& entry = entries[i];
        byFormer[entry.FormerPath] = entry;
        // A folder comes before its content, and files come after the folder's subfolders.
        if (entry.Parent >= 0) {
            EXPECT_LT(static_cast<std::size_t>(entry.Parent), i);
            EXPECT_FALSE(entries[static_cast<std::size_t>(entry.Parent)].IsFile);
            EXPECT_EQ(entry.Depth, entries[static_cast<std::size_t>(entry.Parent)].Depth + 1);
        }
        if (entry.IsFile && i + 1 < entries.size() && entries[i + 1].Parent == entry.Parent) {
            EXPECT_TRUE(entries[i + 1].IsFile) << entries[i + 1].EntryPath;
        }
    }
    ASSERT_EQ(entries.front().Depth, 0);
    EXPECT_EQ(entries.front().RowState, TRestoreRowState::Normal) << "the top folders are never grey";

    struct TCase {
        std::string Former;
        bool IsFile;
        TRestoreRowState State;
    };
    const std::vector<TCase> cases = {
        {tree_.Path("docs/a.txt"), true, TRestoreRowState::FileExists},
        {tree_.Path("docs/b.txt"), true, TRestoreRowState::Normal},
        {tree_.Path("docs/sub/c.txt"), true, TRestoreRowState::Normal},
        {tree_.Path("docs/sub/"), false, TRestoreRowState::Normal},
        {tree_.Path("gone/"), false, TRestoreRowState::FolderGone},
        {tree_.Path("gone/d.txt"), true, TRestoreRowState::Normal},
    };
    for (const TCase& c : cases) {
        ASSERT_TRUE(byFormer.count(c.Former)) << c.Former;
        EXPECT_EQ(byFormer[c.Former].IsFile, c.IsFile) << c.Former;
        EXPECT_EQ(byFormer[c.Former].RowState, c.State) << c.Former;
    }
    EXPECT_EQ(byFormer[tree_.Path("docs/b.txt")].FileSize, 7);
    EXPECT_EQ(byFormer[tree_.Path("docs/b.txt")].EntryPath, keep_ + tree_.Root().substr(1) + "docs/b.txt");
}

TEST_F(MovedFolderTest, ReplaceAndCreateFoldersDecideTheOutcome)
{
    struct TCase {
        const char* Name;
        bool Replace;
        bool CreateFolders;
        bool FileThere;
        bool FolderThere;
        bool Ok;
        TActionProblem Problem;
    };
    const TCase cases[] = {
        {"free place", true, true, false, true, true, TActionProblem::None},
        {"replace a file", true, true, true, true, true, TActionProblem::None},
        {"may not replace", false, true, true, true, false, TActionProblem::TargetExists},
        {"create the folder", true, true, false, false, true, TActionProblem::None},
        {"may not create the folder", true, false, false, false, false, TActionProblem::FolderMissing},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string folder = tree_.Path(std::string("back/") + c.Name + "/");
        if (c.FolderThere)
            tree_.Folder(std::string("back/") + c.Name);
        if (c.FileThere)
            tree_.File(std::string("back/") + c.Name + "/f.txt", "there before");
        Moved(std::string("back/") + c.Name + "/f.txt", "moved back");

        std::vector<TRestoreEntry> files;
        for (const TRestoreEntry& entry : FilesOf(ListAll(keep_)))
            if (entry.FormerPath == folder + "f.txt")
                files.push_back(entry);
        ASSERT_EQ(files.size(), 1u);
        const std::string entryPath = files[0].EntryPath;
        TRestoreRun run(files, TRestoreOptions{c.CreateFolders, c.Replace});
        test::TCollectedLines lines;
        run.Run(lines, TNullProgress::Instance());
        ASSERT_EQ(lines.Lines.size(), 1u);
        EXPECT_EQ(lines.Lines[0].Ok, c.Ok) << DescribeLine(lines.Lines[0]);
        EXPECT_EQ(lines.Lines[0].Problem, c.Problem);
        EXPECT_EQ(lines.Lines[0].Path, folder + "f.txt");
        EXPECT_EQ(run.RestoredSize(), c.Ok ? 10 : 0);
        EXPECT_EQ(Exists(entryPath), !c.Ok);
        if (c.Ok)
            EXPECT_EQ(ReadAll(folder + "f.txt"), "moved back");
        else if (c.FileThere)
            EXPECT_EQ(ReadAll(folder + "f.txt"), "there before");
        else
            EXPECT_FALSE(Exists(folder));
    }
}

TEST_F(MovedFolderTest, ADryRunTouchesNothing)
{
    Moved("dry/f.txt", "moved");
    const std::vector<TRestoreEntry> files = FilesOf(ListAll(keep_));
    TRestoreRun run(files, TRestoreOptions{});
    run.SetDryRun(true);
    test::TCollectedLines lines;
    run.Run(lines, TNullProgress::Instance());
    ASSERT_EQ(lines.Lines.size(), 1u);
    EXPECT_TRUE(lines.Lines[0].Ok);
    EXPECT_TRUE(Exists(files[0].EntryPath));
    EXPECT_FALSE(Exists(tree_.Path("dry")));
}

// A search, a move of every copy but one, and a restore give back every file, byte
// for byte, at its former path.
TEST(MoveAndRestoreTest, EveryMovedFileComesBackUnchanged)
{
    TempTree tree;
    const std::map<std::string, std::string> files = {
        {"photos/a.jpg", std::string(5000, 'a')},
        {"photos/copy of a.jpg", std::string(5000, 'a')},
        {"backup/photos/a.jpg", std::string(5000, 'a')},
        {"music/\xff\xfeodd name.mp3", "tune tune tune"},
        {"music/same.mp3", "tune tune tune"},
        {"docs/with space/r\xc3\xa9sum\xc3\xa9.txt", "cv"},
        {"docs/other/r\xc3\xa9sum\xc3\xa9.txt", "cv"},
        {"docs/unique.txt", "only one"},
    };
    for (const auto& [path, content] : files)
        tree.File("data/" + path, content);
    const std::string target = tree.Folder("keep") + "/";

    TSearchFilter filter;
    TSearchOptions options;
    TUseFileList list(filter, options);
    TMethodSet methods;
    methods.Include(smContent);
    list.SetRequest(methods, {tree.Path("data/")}, false, "", {});
    TGroupRows rows;
    RunFileSearch(list, nullptr, rows, TNullProgress::Instance());
    // Mark every file of each group but its first row.
    std::int32_t lastGroup = -1;
    for (const std::int32_t index : rows.Rows(smContent)) {
        const std::int32_t group = list[index].Viewed.GroupOf(smContent);
        list[index].Marked = group == lastGroup;
        lastGroup = group;
    }
    ASSERT_TRUE(GroupsLostWhole(list).empty());

    TFileActionRun move(list, TFileAction::Move, target);
    ASSERT_EQ(move.Files().size(), 4u);
    test::TCollectedLines moved;
    move.Run(moved, TNullProgress::Instance());
    for (const TActionLine& line : moved.Lines)
        EXPECT_TRUE(line.Ok) << DescribeLine(line);
    EXPECT_TRUE(IsRestoreFolder(target));

    TRestoreRun restore(FilesOf(ListAll(target)), TRestoreOptions{});
    test::TCollectedLines restored;
    restore.Run(restored, TNullProgress::Instance());
    EXPECT_EQ(restored.Lines.size(), 4u);
    for (const TActionLine& line : restored.Lines)
        EXPECT_TRUE(line.Ok) << DescribeLine(line);
    for (const auto& [path, content] : files)
        EXPECT_EQ(ReadAll(tree.Path("data/" + path)), content) << path;
    EXPECT_TRUE(FilesOf(ListAll(target)).empty());
}

} // namespace
} // namespace ts
