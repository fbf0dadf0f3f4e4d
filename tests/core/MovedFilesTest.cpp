/*
 * Tests the moved-files side of a move: a moved file lives at the moved-files folder plus its
 * former absolute path, and a record in that folder names moved files with a size and hash.
 * ListMovedFiles walks such a folder into TRestoreEntry rows. TRestoreRun takes the file rows,
 * puts each back at its former path and reports to a line collector. FindStaleStaging and
 * RemoveStaleStaging clear partial copies. The last test runs a content search, a move and a
 * restore end to end.
 */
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

// Gathers every entry ListMovedFiles reports, in its order; the stop flag stays false, so the walk
// is never cut short.
std::vector<TRestoreEntry> ListAll(const std::string& folder)
{
    std::vector<TRestoreEntry> entries;
    const std::atomic<bool> stop{false};
    ListMovedFiles(folder, [&entries](const TRestoreEntry& entry) { entries.push_back(entry); }, stop);
    return entries;
}

// Keeps only the file rows, in order; TRestoreRun is handed files, while folder rows only shape
// the listing.
std::vector<TRestoreEntry> FilesOf(const std::vector<TRestoreEntry>& entries)
{
    std::vector<TRestoreEntry> files;
    for (const TRestoreEntry& entry : entries)
        if (entry.IsFile)
            files.push_back(entry);
    return files;
}

// RestorePathOf drops the folder prefix but keeps the slash that ends it:
// "/mnt/keep/home/ann/a.txt" gives "/home/ann/a.txt", folder paths keep their trailing slash, and
// a path outside the folder gives an empty string.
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
    // Writes a file at keep/<tree root><relative>; the root is absolute and ends in a slash, so
    // the former path is mirrored below keep.
    std::string Moved(std::string_view relative, std::string_view content)
    {
        return tree_.File("keep" + tree_.Root() + std::string(relative), content);
    }
    // A moved file that the record names, as a move run writes it.
    std::string MovedAndListed(std::string_view relative, std::string_view content)
    {
        // The file goes to disk first so the record can be given both its former and its moved
        // path.
        const std::string path = Moved(relative, content);
        // The record is opened on first use and stays open in manifest_ for the rest of the test.
        if (!manifest_.IsOpen()) {
            EXPECT_EQ(manifest_.Open(keep_), 0);
        }
        EXPECT_EQ(manifest_.AddMoved(tree_.Path(relative), path), 0);
        return path;
    }
    TempTree tree_;
    // tree_ is declared above keep_ so it is built before this initializer calls Folder on it.
    std::string keep_ = tree_.Folder("keep") + "/";
    TMovedManifest manifest_;
};

TEST_F(MovedFolderTest, ListingShowsFoldersFirstAndMarksGreyAndRed)
{
    // docs/a.txt already exists at its former place, so its moved copy should be FileExists; gone/
    // has no former folder, so it should be FolderGone.
    tree_.File("docs/a.txt", "the file already back");
    tree_.Folder("docs/sub");
    Moved("docs/a.txt", "moved a");
    Moved("docs/b.txt", "moved b");
    Moved("docs/sub/c.txt", "moved c");
    Moved("gone/d.txt", "moved d");

    const std::vector<TRestoreEntry> entries = ListAll(keep_);
    std::map<std::string, TRestoreEntry> byFormer;
    // Parent is an index into the same listing, so each check below depends on the order the
    // listing gives.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TRestoreEntry& entry = entries[i];
        byFormer[entry.FormerPath] = entry;
        // A folder comes before its content, and files come after the folder's subfolders.
        if (entry.Parent >= 0) {
            EXPECT_LT(static_cast<std::size_t>(entry.Parent), i);
            EXPECT_FALSE(entries[static_cast<std::size_t>(entry.Parent)].IsFile);
            EXPECT_EQ(entry.Depth, entries[static_cast<std::size_t>(entry.Parent)].Depth + 1);
        }
        // Among siblings no folder follows a file: once a file appears, the next sibling must be a
        // file too.
        if (entry.IsFile && i + 1 < entries.size() && entries[i + 1].Parent == entry.Parent) {
            EXPECT_TRUE(entries[i + 1].IsFile) << entries[i + 1].EntryPath;
        }
    }
    // The first row is a top folder of the mirrored root path; such folders exist, so they stay
    // Normal.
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
    // 7 is the length of "moved b"; EntryPath drops the root's leading slash because keep_ already
    // ends in one.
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
        // Each case works in its own back/<name>/ folder, so the cases share one tree without
        // touching each other.
        const std::string folder = tree_.Path(std::string("back/") + c.Name + "/");
        if (c.FolderThere)
            tree_.Folder(std::string("back/") + c.Name);
        if (c.FileThere)
            tree_.File(std::string("back/") + c.Name + "/f.txt", "there before");
        MovedAndListed(std::string("back/") + c.Name + "/f.txt", "moved back");

        // Files whose restore failed in earlier cases are still listed, so only this case's file
        // is kept.
        std::vector<TRestoreEntry> files;
        for (const TRestoreEntry& entry : FilesOf(ListAll(keep_)))
            if (entry.FormerPath == folder + "f.txt")
                files.push_back(entry);
        ASSERT_EQ(files.size(), 1u);
        const std::string entryPath = files[0].EntryPath;
        // The braces give CreateFolders first, then Replace.
        TRestoreRun run(files, TRestoreOptions{c.CreateFolders, c.Replace});
        test::TCollectedLines lines;
        run.Run(lines, TNullProgress::Instance());
        ASSERT_EQ(lines.Lines.size(), 1u);
        EXPECT_EQ(lines.Lines[0].Ok, c.Ok) << DescribeLine(lines.Lines[0]);
        EXPECT_EQ(lines.Lines[0].Problem, c.Problem);
        // kNoteReplaced is expected only when the restore succeeded over a file that was already
        // there.
        EXPECT_EQ(lines.Lines[0].Notes, c.Ok && c.FileThere ? kNoteReplaced : 0) << DescribeLine(lines.Lines[0]);
        EXPECT_EQ(lines.Lines[0].Path, folder + "f.txt");
        // 10 is the length of "moved back"; a failed restore counts nothing.
        EXPECT_EQ(run.RestoredSize(), c.Ok ? 10 : 0);
        // A restore moves the file out, so its entry is gone exactly when the restore succeeded.
        EXPECT_EQ(Exists(entryPath), !c.Ok);
        // On failure the earlier file must be untouched, and where no folder may be made, none
        // must appear.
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
    MovedAndListed("dry/f.txt", "moved");
    const std::vector<TRestoreEntry> files = FilesOf(ListAll(keep_));
    // With default options the missing folder dry/ is allowed, yet the dry run must report
    // success, leave the entry in place and create nothing.
    TRestoreRun run(files, TRestoreOptions{});
    run.SetDryRun(true);
    test::TCollectedLines lines;
    run.Run(lines, TNullProgress::Instance());
    ASSERT_EQ(lines.Lines.size(), 1u);
    EXPECT_TRUE(lines.Lines[0].Ok);
    EXPECT_TRUE(Exists(files[0].EntryPath));
    EXPECT_FALSE(Exists(tree_.Path("dry")));
}

// A crafted moved-files folder: every entry gives a line, no link on the former path
// is followed, and the dry run refuses what the run refuses.
TEST(RestoreCheckTest, CraftedFoldersGiveTheSameLinesInTheDryRunAndTheRun)
{
    // TEntry is what lies in the moved-files folder, Staging being a partial-copy name; TFormer is
    // the state of the former place.
    enum class TEntry { Listed, Unlisted, ChangedSinceMove, Link, Fifo, Staging };
    enum class TFormer { Free, FileThere, FolderIsLink, FolderIsFile };
    struct TCase {
        const char* Name;
        TEntry Entry;
        TFormer Former;
        // Unlisted is the third option: it lets through files the record does not name or that
        // changed since the move.
        bool Unlisted;
        bool Ok;
        TActionProblem Problem;
        // Notes is a bit set, so one line can carry several, such as kNoteNotAsMoved |
        // kNoteReplaced.
        std::uint8_t Notes;
    };
    const TCase cases[] = {
        {"listed", TEntry::Listed, TFormer::Free, false, true, TActionProblem::None, 0},
        {"listed over a file", TEntry::Listed, TFormer::FileThere, false, true, TActionProblem::None, kNoteReplaced},
        {"unlisted", TEntry::Unlisted, TFormer::Free, false, false, TActionProblem::NotListed, 0},
        {"unlisted allowed", TEntry::Unlisted, TFormer::Free, true, true, TActionProblem::None, kNoteNotListed},
        {"changed", TEntry::ChangedSinceMove, TFormer::Free, false, false, TActionProblem::NotAsMoved, 0},
        {"changed allowed", TEntry::ChangedSinceMove, TFormer::FileThere, true, true, TActionProblem::None,
         kNoteNotAsMoved | kNoteReplaced},
        {"folder is a link", TEntry::Listed, TFormer::FolderIsLink, true, false, TActionProblem::FolderIsLink, 0},
        {"folder is a file", TEntry::Listed, TFormer::FolderIsFile, true, false, TActionProblem::FolderIsFile, 0},
        {"link inside", TEntry::Link, TFormer::Free, true, false, TActionProblem::SkippedLink, 0},
        {"pipe inside", TEntry::Fifo, TFormer::Free, true, false, TActionProblem::SkippedSpecial, 0},
        {"partial copy", TEntry::Staging, TFormer::Free, true, false, TActionProblem::SkippedStaging, 0},
    };
    for (const TCase& c : cases)
        for (const bool dryRun : {true, false}) {
            SCOPED_TRACE(std::string(c.Name) + (dryRun ? ", dry run" : ", run"));
            TempTree tree;
            const std::string keep = tree.Folder("keep") + "/";
            const std::string name = c.Entry == TEntry::Staging ? ".twinsifter-Ab12Cd" : "f.txt";
            const std::string former = tree.Path("back/sub/" + name);
            const std::string entry = "keep" + tree.Root() + "back/sub/" + name;
            // The victim file lies outside back/; the FolderIsLink case points back/sub at its
            // folder and the Link entry points at it, so any followed link would overwrite it.
            tree.File("victim/f.txt", "not to be touched");
            switch (c.Former) {
            case TFormer::Free:
                tree.Folder("back/sub");
                break;
            case TFormer::FileThere:
                tree.File("back/sub/" + name, "there before");
                break;
            case TFormer::FolderIsLink:
                tree.Folder("back");
                tree.Symlink(tree.Path("victim"), "back/sub");
                break;
            case TFormer::FolderIsFile:
                tree.File("back/sub", "a file where the folder was");
                break;
            }
            // The moved-files folder mirrors back/sub below keep in every case.
            tree.Folder("keep" + tree.Root() + "back/sub");
            if (c.Entry == TEntry::Link)
                tree.Symlink(tree.Path("victim/f.txt"), entry);
            else if (c.Entry == TEntry::Fifo)
                tree.Fifo(entry);
            else
                tree.File(entry, "moved back");
            // Only listed and changed entries go in the record; the changed one is rewritten after
            // it is recorded.
            if (c.Entry == TEntry::Listed || c.Entry == TEntry::ChangedSinceMove) {
                TMovedManifest manifest;
                ASSERT_EQ(manifest.Open(keep), 0);
                ASSERT_EQ(manifest.AddMoved(former, tree.Path(entry)), 0);
            }
            // The rewrite keeps the length at ten bytes, so the size alone cannot reveal the
            // change.
            if (c.Entry == TEntry::ChangedSinceMove)
                tree.File(entry, "MOVED BACK"); // the same size, other bytes

            std::vector<TRestoreEntry> files, skipped;
            const std::atomic<bool> stop{false};
            // The fourth callback receives entries the listing does not offer as files: links,
            // pipes and partial copies.
            ListMovedFiles(
                keep,
                [&files](const TRestoreEntry& e) {
                    if (e.IsFile)
                        files.push_back(e);
                },
                stop, [&skipped](const TRestoreEntry& e) { skipped.push_back(e); });
            // Each case yields exactly one entry, either as a file or as a skipped one.
            ASSERT_EQ(files.size() + skipped.size(), 1u);
            // Skipped entries go to the run so they still get a line; folders may be created and
            // files replaced, and Unlisted decides the rest.
            TRestoreRun run(files, TRestoreOptions{true, true, c.Unlisted}, skipped);
            run.SetDryRun(dryRun);
            test::TCollectedLines lines;
            run.Run(lines, TNullProgress::Instance());
            ASSERT_EQ(lines.Lines.size(), 1u);
            const TActionLine& line = lines.Lines[0];
            EXPECT_EQ(line.Path, former);
            EXPECT_EQ(line.Ok, c.Ok) << DescribeLine(line);
            EXPECT_EQ(line.Problem, c.Problem) << DescribeLine(line);
            EXPECT_EQ(line.Notes, c.Notes) << DescribeLine(line);
            // The victim must survive every case, dry run or not.
            EXPECT_EQ(ReadAll(tree.Path("victim/f.txt")), "not to be touched");
            // Only a successful real run moves the entry out and writes the former path.
            const bool restored = c.Ok && !dryRun;
            EXPECT_EQ(Exists(tree.Path(entry)), !restored);
            if (restored) {
                EXPECT_EQ(ReadAll(former), c.Entry == TEntry::ChangedSinceMove ? "MOVED BACK" : "moved back");
            } else if (c.Former == TFormer::FileThere) {
                EXPECT_EQ(ReadAll(former), "there before");
            }
        }
}

TEST(RestoreCheckTest, MissingFormerFoldersAreMadeOnlyByTheRun)
{
    for (const bool dryRun : {true, false}) {
        TempTree tree;
        const std::string keep = tree.Folder("keep") + "/";
        const std::string former = tree.Path("gone/deeper/f.txt");
        // The entry sits at keep plus the former absolute path, while gone/ and gone/deeper/ are
        // absent at the former place.
        const std::string entry = tree.File("keep" + former, "moved");
        TMovedManifest manifest;
        ASSERT_EQ(manifest.Open(keep), 0);
        ASSERT_EQ(manifest.AddMoved(former, entry), 0);
        TRestoreRun run(FilesOf(ListAll(keep)), TRestoreOptions{});
        run.SetDryRun(dryRun);
        test::TCollectedLines lines;
        run.Run(lines, TNullProgress::Instance());
        ASSERT_EQ(lines.Lines.size(), 1u);
        EXPECT_TRUE(lines.Lines[0].Ok) << DescribeLine(lines.Lines[0]);
        // The dry run reports success but makes no folder and no file.
        EXPECT_EQ(Exists(tree.Path("gone")), !dryRun);
        EXPECT_EQ(ReadAll(former), dryRun ? "" : "moved");
    }
}

TEST(MovedManifestTest, WhatIsAddedIsReadBackAndACutLineIsLeftOut)
{
    TempTree tree;
    const std::string folder = tree.Folder("target") + "/";
    // Paths with spaces, a line break, backslashes and raw bytes must survive the record's line
    // format.
    const std::vector<std::string> paths = {"/home/ann/a.txt", "/home/ann/with space/b c.txt",
                                            "/home/ann/line\nbreak", "/home/ann/back\\slash\\n", "/\xff\xfe odd"};
    {
        TMovedManifest manifest;
        ASSERT_EQ(manifest.Open(folder), 0);
        for (std::size_t i = 0; i < paths.size(); ++i)
            ASSERT_EQ(manifest.Add(paths[i], static_cast<std::int64_t>(i * 1000), 0xfedcba9876543210ULL + i), 0);
    }
    {
        // A second run appends to the same record.
        TMovedManifest manifest;
        // Opening again must append rather than truncate, so the entries of both runs are read
        // back.
        ASSERT_EQ(manifest.Open(folder), 0);
        ASSERT_EQ(manifest.Add("/second/run.txt", 7, 1), 0);
    }
    // An entry with no line end, as an interrupted write would leave, must be left out.
    std::ofstream(folder + kMovedManifestName, std::ios::app) << "00000000000000ff 12 /cut/short"; // no line end
    const std::map<std::string, TManifestEntry> read = TMovedManifest::Read(folder);
    // Five paths plus the second run's entry; the cut line is not counted.
    ASSERT_EQ(read.size(), paths.size() + 1);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        ASSERT_TRUE(read.contains(paths[i])) << paths[i];
        EXPECT_EQ(read.at(paths[i]).Size, static_cast<std::int64_t>(i * 1000));
        EXPECT_EQ(read.at(paths[i]).Xxh3, 0xfedcba9876543210ULL + i);
    }
    EXPECT_EQ(read.at("/second/run.txt").Xxh3, 1u);
    EXPECT_FALSE(read.contains("/cut/short"));
    // A folder without a record reads as empty.
    EXPECT_TRUE(TMovedManifest::Read(tree.Folder("none")).empty());
    EXPECT_TRUE(IsRestoreFolder(folder)) << "the record does not make the folder foreign";
}

TEST(StaleStagingTest, PartialCopiesOfAnInterruptedMoveAreFoundAndRemoved)
{
    // Stale is the expected count of partial copies, OnlyLeftovers says the target held nothing
    // else, and EmptyAfter says whether removal leaves the target empty.
    struct TCase {
        const char* Name;
        std::vector<std::string> Files; // below the target
        bool Listed;                    // the record names the staging-named file
        std::size_t Stale;
        bool OnlyLeftovers;
        bool EmptyAfter;
    };
    // A partial copy is .twinsifter- followed by six characters; a shorter tail or an added
    // extension does not match, and a file the record names counts as moved, not left over.
    const TCase cases[] = {
        {"only partial copies", {"home/ann/.twinsifter-Ab12Cd", "home/.twinsifter-000000"}, false, 2, true, true},
        {"beside a moved file", {"home/ann/.twinsifter-Ab12Cd", "home/ann/a.txt"}, false, 1, false, false},
        {"a moved file of that name", {"home/ann/.twinsifter-Ab12Cd"}, true, 0, false, false},
        {"names that only look alike", {"home/.twinsifter-Ab12C", "home/.twinsifter-Ab12Cd.txt"}, false, 0, false, false},
        {"empty", {}, false, 0, true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TempTree tree;
        const std::string target = tree.Folder("target") + "/";
        for (const std::string& file : c.Files)
            tree.File("target/" + file, "partial");
        if (c.Listed) {
            TMovedManifest manifest;
            ASSERT_EQ(manifest.Open(target), 0);
            // The record names the file by its path below the target with a leading slash, the
            // form a moved file's former path takes there.
            ASSERT_EQ(manifest.Add("/" + c.Files[0], 7, 0), 0);
        }
        const TStaleStaging stale = FindStaleStaging(target);
        EXPECT_EQ(stale.Files.size(), c.Stale);
        EXPECT_EQ(stale.OnlyLeftovers, c.OnlyLeftovers);
        // RemoveStaleStaging returns how many it removed; in the first case the folders left empty
        // go too, since the target ends empty.
        EXPECT_EQ(RemoveStaleStaging(target, stale), c.Stale);
        EXPECT_EQ(IsEmptyFolder(target), c.EmptyAfter);
        // After removal a new search finds nothing, and the target folder itself is kept.
        EXPECT_TRUE(FindStaleStaging(target).Files.empty());
        EXPECT_TRUE(Exists(target));
    }
}

// A search, a move of every copy but one, and a restore give back every file, byte
// for byte, at its former path.
TEST(MoveAndRestoreTest, EveryMovedFileComesBackUnchanged)
{
    TempTree tree;
    // Three groups of copies plus one unique file: the 'a' content three times, the tune twice and
    // "cv" twice.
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
    // Searches data/ by content only.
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
    // Every group keeps one unmarked copy, so no group is lost whole.
    ASSERT_TRUE(GroupsLostWhole(list).empty());

    // The move takes the four marked files into keep, which then counts as a restore folder.
    TFileActionRun move(list, TFileAction::Move, target);
    ASSERT_EQ(move.Files().size(), 4u);
    test::TCollectedLines moved;
    move.Run(moved, TNullProgress::Instance());
    for (const TActionLine& line : moved.Lines)
        EXPECT_TRUE(line.Ok) << DescribeLine(line);
    EXPECT_TRUE(IsRestoreFolder(target));

    // Restoring every listed file with default options must bring back each original byte for byte
    // and leave keep without files.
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
