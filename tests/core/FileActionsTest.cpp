/*
 * Runs the actions a user takes on marked duplicates (delete, trash, move and copy) through
 * TFileActionRun over a TUseFileList, along with the helpers they use: GroupsLostWhole, target
 * naming, TMoveBatch for moves across file systems, CompareFiles, RecycleFile and overlay mount
 * matching. The fixture registers real files with their lstat identity and modification time as a
 * stamp. A test can then spoil a file after this "search" and check that the run leaves it alone.
 * A run gives one line per marked file in list order, which tests read through Ok, Problem and
 * DescribeLine. Some tests skip without a second file system, or depending on whether they run as
 * root.
 */
#include "results/FileActions.h"

#include "engine/Progress.h"
#include "engine/SearchOptions.h"
#include "engine/UsePropertyFile.h"
#include "filter/SearchFilter.h"
#include "fixtures/CollectedLines.h"
#include "fixtures/TempTree.h"
#include "results/FileTransfer.h"
#include "results/StayingCopy.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ts {
namespace {

using test::Exists;
using test::ReadAll;
using test::TempTree;

// Records as a search leaves them: on disk, with the walk's stamp, in content groups.
class FileActionsTest : public testing::Test {
protected:
    // Splits the path at its last slash into folder (slash kept) and name, and registers it
    // outside any archive with its lstat size. It then stamps it with device, inode and
    // modification time, which the run compares with the disk before acting. lstat means a link is
    // stamped as the link itself. method picks the search method whose group holds the file.
    std::int32_t AddOnDisk(const std::string& path, std::int32_t contentGroup, bool marked, int method = smContent)
    {
        const std::size_t slash = path.rfind('/');
        struct stat info {};
        EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
        const std::int32_t index =
            list_.AddFile(path.substr(0, slash + 1), path.substr(slash + 1), kNoArchiveLink, info.st_size);
        // Seconds times a billion plus nanoseconds, so a rewrite within the same second but with
        // another tv_nsec still gives another stamp.
        list_[index].Stamp = TFileStamp{info.st_dev, info.st_ino, info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec};
        list_[index].Viewed.SetGroup(method, contentGroup);
        list_[index].Marked = marked;
        return index;
    }

    // A fresh run is built on each call, so only the list's Marked and Removed flags carry over
    // from one call to the next. Whole groups are allowed only when asked, and only those
    // GroupsLostWhole finds at that moment. FreedSize is kept in freed_ for the test to check
    // after the lines.
    test::TCollectedLines Run(TFileAction action, const std::string& target = std::string(), bool allowWhole = false)
    {
        TFileActionRun run(list_, action, target);
        if (allowWhole)
            run.AllowWholeGroups(GroupsLostWhole(list_));
        test::TCollectedLines lines;
        run.Run(lines, TNullProgress::Instance());
        freed_ = run.FreedSize();
        return lines;
    }

    TempTree tree_;
    TSearchFilter filter_;
    TSearchOptions options_;
    // Declared after filter_ and options_ because members are built in declaration order and the
    // list is built from both.
    TUseFileList list_{filter_, options_};
    std::int64_t freed_ = 0;
};

TEST_F(FileActionsTest, EachActionHandlesAMarkedCopyAndKeepsTheOther)
{
    const std::string target = tree_.Folder("target") + "/";
    // The two files are written again for each action, because Delete and Move take copy away and
    // Clear empties the list.
    for (const TFileAction action : {TFileAction::Delete, TFileAction::Move, TFileAction::Copy}) {
        SCOPED_TRACE(static_cast<int>(action));
        list_.Clear();
        const std::string keep = tree_.File("docs/keep.txt", "same content");
        const std::string copy = tree_.File("docs/copy.txt", "same content");
        AddOnDisk(keep, 0, false);
        const std::int32_t marked = AddOnDisk(copy, 0, true);

        const test::TCollectedLines lines = Run(action, target);
        ASSERT_EQ(lines.Lines.size(), 1u);
        EXPECT_TRUE(lines.Lines[0].Ok) << DescribeLine(lines.Lines[0]);
        EXPECT_EQ(DescribeLine(lines.Lines[0]), copy + " - ok");
        // 12 is the length of "same content". The test expects the same figure for Copy as for the
        // actions that remove the file.
        EXPECT_EQ(freed_, 12);
        // A copy removes nothing: its file stays in its group as the user left it.
        EXPECT_EQ(list_[marked].Removed, action != TFileAction::Copy);
        EXPECT_EQ(list_[marked].Marked, action == TFileAction::Copy);
        EXPECT_TRUE(Exists(keep));
        EXPECT_EQ(Exists(copy), action == TFileAction::Copy);
        if (action != TFileAction::Delete) {
            // The target mirrors the source's absolute path with its leading slash dropped:
            // /t/docs/copy.txt under /x/ becomes /x/t/docs/copy.txt.
            const std::string mirrored = target + copy.substr(1);
            EXPECT_EQ(lines.Lines[0].Target, mirrored);
            EXPECT_EQ(ReadAll(mirrored), "same content");
            // Removed so that the next action does not find the name taken and get a -copy-2 name
            // instead.
            unlink(mirrored.c_str());
        }
    }
}

// Each case spoils the marked file after the "search"; nothing may be touched.
TEST_F(FileActionsTest, AFileThatIsNotAsTheSearchSawItIsNotTouched)
{
    struct TCase {
        const char* Name;
        std::function<void(const std::string& path, TempTree& tree)> Spoil;
        TActionProblem Problem;
        const char* Reason;
    };
    const std::vector<TCase> cases = {
        {"vanished", [](const std::string& path, TempTree&) { unlink(path.c_str()); }, TActionProblem::SystemError,
         "No such file or directory"},
        {"grew", [](const std::string& path, TempTree&) { std::ofstream(path, std::ios::app) << "more"; },
         TActionProblem::ChangedSinceSearch, "changed since the search; not touched"},
        {"rewritten later",
         [](const std::string& path, TempTree&) {
             // UTIME_OMIT leaves the access time as it is. Only the modification time moves, so
             // size and inode still match and only the time in the stamp differs.
             const struct timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
             utimensat(AT_FDCWD, path.c_str(), times, 0);
         },
         TActionProblem::ChangedSinceSearch, "changed since the search; not touched"},
        {"replaced by another file",
         [](const std::string& path, TempTree& tree) {
             const std::string other = tree.File("other.txt", "same content");
             // rename puts another inode under the same name, with the same bytes and size, so
             // only the inode tells it apart.
             rename(other.c_str(), path.c_str());
         },
         TActionProblem::ChangedSinceSearch, "changed since the search; not touched"},
        {"replaced by a link",
         [](const std::string& path, TempTree& tree) {
             // The name becomes a symbolic link to the kept copy, so it is no longer the regular
             // file that was stamped.
             unlink(path.c_str());
             symlink(tree.Path("docs/keep.txt").c_str(), path.c_str());
         },
         TActionProblem::ChangedSinceSearch, "changed since the search; not touched"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        list_.Clear();
        AddOnDisk(tree_.File("docs/keep.txt", "same content"), 0, false);
        const std::string copy = tree_.File("docs/copy.txt", "same content");
        const std::int32_t marked = AddOnDisk(copy, 0, true);
        c.Spoil(copy, tree_);
        // Read after spoiling, because the vanished case leaves no file. The check below asserts
        // that the run changed nothing either way.
        const bool existed = Exists(copy);

        const test::TCollectedLines lines = Run(TFileAction::Delete);
        ASSERT_EQ(lines.Lines.size(), 1u);
        EXPECT_FALSE(lines.Lines[0].Ok);
        EXPECT_EQ(lines.Lines[0].Problem, c.Problem);
        // DescribeLine writes a refusal as the path, " - error:" and the reason in double quotes.
        EXPECT_EQ(DescribeLine(lines.Lines[0]), copy + " - error:\"" + c.Reason + "\"");
        EXPECT_EQ(Exists(copy), existed);
        EXPECT_TRUE(list_[marked].Marked);
        EXPECT_FALSE(list_[marked].Removed);
        EXPECT_EQ(freed_, 0);
        // Cleared so that the next case's tree_.File starts from a plain file, not from a link or
        // a swapped inode.
        unlink(copy.c_str());
    }
}

TEST_F(FileActionsTest, ContentIsComparedWithACopyThatStays)
{
    // Same size and group, other bytes: a pair that only a fast hash thought equal.
    const std::string keep = tree_.File("a/keep.bin", "AAAA");
    const std::string other = tree_.File("a/other.bin", "AAAB");
    // Both files are in group 7 and have the same size, so only a byte-by-byte comparison with the
    // unmarked copy shows that they differ.
    AddOnDisk(keep, 7, false);
    const std::int32_t marked = AddOnDisk(other, 7, true);

    // Each refusal leaves Marked set, so every action tries the same file again.
    for (const TFileAction action : {TFileAction::Delete, TFileAction::Trash, TFileAction::Move}) {
        const test::TCollectedLines lines = Run(action, tree_.Folder("target") + "/");
        ASSERT_EQ(lines.Lines.size(), 1u);
        EXPECT_EQ(lines.Lines[0].Problem, TActionProblem::ContentDiffers);
        EXPECT_EQ(DescribeLine(lines.Lines[0]),
                  other + " - error:\"its content differs from " + keep + ", which stays; not touched\"");
        EXPECT_EQ(ReadAll(other), "AAAB");
        EXPECT_TRUE(list_[marked].Marked);
    }
    // Copying removes nothing, so it needs no comparison.
    EXPECT_TRUE(Run(TFileAction::Copy, tree_.Folder("copies") + "/").Lines[0].Ok);
}

TEST_F(FileActionsTest, AWholeGroupGoesOnlyWhenConfirmed)
{
    const std::string first = tree_.File("x/1.bin", "AAAA");
    const std::string second = tree_.File("x/2.bin", "AAAB");
    AddOnDisk(first, 3, true);
    AddOnDisk(second, 3, true);
    // Without whole groups allowed, Delete and Trash each refuse both files, because marking every
    // member leaves no copy that stays.
    for (const test::TCollectedLines& refused : {Run(TFileAction::Delete), Run(TFileAction::Trash)}) {
        ASSERT_EQ(refused.Lines.size(), 2u);
        EXPECT_EQ(refused.Lines[0].Problem, TActionProblem::NoStayingCopy);
        EXPECT_EQ(refused.Lines[1].Problem, TActionProblem::NoStayingCopy);
    }
    EXPECT_TRUE(Exists(first));
    EXPECT_TRUE(Exists(second));

    // With allowWhole, both files of group 3 go, even though their bytes differ.
    const test::TCollectedLines lines = Run(TFileAction::Delete, std::string(), true);
    ASSERT_EQ(lines.Lines.size(), 2u);
    EXPECT_TRUE(lines.Lines[0].Ok);
    EXPECT_TRUE(lines.Lines[1].Ok);
    EXPECT_FALSE(Exists(first));
    EXPECT_FALSE(Exists(second));
}

TEST_F(FileActionsTest, ArchiveMembersAreNeverActedOn)
{
    const std::string archive = tree_.File("a/pack.zip", "zip bytes");
    const std::int32_t archiveIndex = AddOnDisk(archive, -1, false);
    // An entry whose ArchiveLink is its own index stands for the archive file itself. The member
    // added below points at this index.
    list_[archiveIndex].ArchiveLink = archiveIndex;
    // A member whose relative path names a real file: it must not be deleted.
    tree_.File("inner.txt", "not the member");
    // The member has an empty folder and a relative name. The real inner.txt written into the tree
    // just above must stay on disk.
    const std::int32_t member = list_.AddFile("", "inner.txt", archiveIndex, 14);
    list_[member].Marked = true;

    const test::TCollectedLines lines = Run(TFileAction::Delete);
    ASSERT_EQ(lines.Lines.size(), 1u);
    EXPECT_EQ(lines.Lines[0].Problem, TActionProblem::InsideArchive);
    // Other carries the path of the archive that holds the member.
    EXPECT_EQ(lines.Lines[0].Other, archive);
    EXPECT_TRUE(Exists(archive));
    EXPECT_TRUE(Exists(tree_.Path("inner.txt")));
}

TEST_F(FileActionsTest, GroupsLostWholeCountsWhatStays)
{
    struct TFile {
        std::int32_t ContentGroup;
        std::int32_t ImageGroup;
        bool Marked;
        bool Removed;
    };
    struct TCase {
        const char* Name;
        std::vector<TFile> Files;
        // Pairs of (method, group), in the order GroupsLostWhole returns them.
        std::vector<std::pair<int, std::int32_t>> Lost;
    };
    // In the mixed case, content group 0 keeps an unmarked copy, but content group 1 has both
    // files marked. Image group 4 keeps an unmarked copy, while image group 5 has both marked. So
    // exactly (smContent, 1) and (smImage, 5) are lost. A copy already Removed counts as gone, and
    // group -1 is reported in no case here.
    const std::vector<TCase> cases = {
        {"one copy stays", {{0, -1, true, false}, {0, -1, false, false}}, {}},
        {"every copy marked", {{0, -1, true, false}, {0, -1, true, false}}, {{smContent, 0}}},
        {"the unmarked copy was removed before", {{0, -1, true, false}, {0, -1, false, true}}, {{smContent, 0}}},
        {"lost in one method only",
         {{0, 4, true, false}, {0, 4, false, false}, {1, 5, true, false}, {1, 5, true, false}},
         {{smContent, 1}, {smImage, 5}}},
        {"nothing marked", {{0, 0, false, false}, {0, 0, false, false}}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        list_.Clear();
        for (const TFile& file : c.Files) {
            const std::int32_t index = list_.AddFile("/f/", "n" + std::to_string(list_.Count()), kNoArchiveLink, 1);
            list_[index].Viewed.SetGroup(smContent, file.ContentGroup);
            list_[index].Viewed.SetGroup(smImage, file.ImageGroup);
            list_[index].Marked = file.Marked;
            list_[index].Removed = file.Removed;
        }
        std::vector<std::pair<int, std::int32_t>> lost;
        for (const TWholeGroup& group : GroupsLostWhole(list_))
            lost.emplace_back(group.Method, group.Group);
        EXPECT_EQ(lost, c.Lost);
    }
}

TEST_F(FileActionsTest, AnArchiveMemberIsNoCopyThatStays)
{
    struct TCase {
        const char* Name;
        bool ArchiveMarked;
        bool RealCopyStays;
        bool Lost;
        bool MemberNamed;
    };
    const std::vector<TCase> cases = {
        {"only the member would remain", false, false, true, true},
        {"the member goes with its archive", true, false, true, false},
        {"a real copy stays", false, true, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        list_.Clear();
        const std::int32_t archive = list_.AddFile("/f/", "pack.zip", kNoArchiveLink, 10);
        // The archive entry points at itself, the same pattern that marks an archive file
        // elsewhere in these tests.
        list_[archive].ArchiveLink = archive;
        list_[archive].Marked = c.ArchiveMarked;
        // The archive member is in content group 0 next to the plain marked file, but as an
        // archive member it cannot count as a copy that stays.
        const std::int32_t member = list_.AddFile("", "a.txt", archive, 1);
        const std::int32_t plain = list_.AddFile("/f/", "a.txt", kNoArchiveLink, 1);
        list_[member].Viewed.SetGroup(smContent, 0);
        list_[plain].Viewed.SetGroup(smContent, 0);
        list_[plain].Marked = true;
        // An unmarked real copy in the same group keeps the group from being lost.
        if (c.RealCopyStays)
            list_[list_.AddFile("/g/", "a.txt", kNoArchiveLink, 1)].Viewed.SetGroup(smContent, 0);
        const std::vector<TWholeGroup> lost = GroupsLostWhole(list_);
        ASSERT_EQ(lost.size(), c.Lost ? 1u : 0u);
        if (!c.Lost)
            continue;
        // Files lists both group members, the member first. ArchiveCopies names the member only
        // while its archive is unmarked. Once the archive is marked, the member goes with it and
        // is not named.
        EXPECT_EQ(lost[0].Files, (std::vector<std::int32_t>{member, plain}));
        EXPECT_EQ(lost[0].ArchiveCopies, c.MemberNamed ? std::vector<std::int32_t>{member} : std::vector<std::int32_t>{});
    }
}

TEST(MovedFilesLayoutTest, NamesFollowTheFormerPath)
{
    struct TCase {
        const char* Path;
        const char* Target;
        const char* Folder;
    };
    // The target is trimmed and given one slash, then the file's folder is appended with its
    // leading slash dropped. A file at the root maps to the target itself.
    const TCase cases[] = {
        {"/home/ann/a.txt", "/mnt/keep/", "/mnt/keep/home/ann/"},
        {"/home/ann/a.txt", " /mnt/keep ", "/mnt/keep/home/ann/"},
        {"/a.txt", "/mnt/keep/", "/mnt/keep/"},
        {"/home/ann/\xff\xfe.txt", "/k/", "/k/home/ann/"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(MirrorFolderName(c.Path, c.Target), c.Folder) << c.Path;

    struct TCopyCase {
        const char* Name;
        int Counter;
        const char* Expected;
    };
    // The counter goes before the last dot, so archive.tar.gz becomes archive.tar-copy-2.gz. A
    // leading dot marks no extension, as in .bashrc, and a trailing dot keeps an empty extension,
    // as in a.-copy-2.
    const TCopyCase copies[] = {
        {"a.txt", 2, "a-copy-2.txt"},         {"a.txt", 3, "a-copy-3.txt"},
        {"archive.tar.gz", 2, "archive.tar-copy-2.gz"}, {".bashrc", 2, ".bashrc-copy-2"},
        {"README", 2, "README-copy-2"},       {"a.", 2, "a-copy-2."},
    };
    for (const TCopyCase& c : copies)
        EXPECT_EQ(CopyName(c.Name, c.Counter), c.Expected) << c.Name;
}

TEST(MovedFilesLayoutTest, UniqueTargetNameCreatesTheMirrorAndAvoidsTakenNames)
{
    TempTree tree;
    const std::string target = tree.Folder("keep") + "/";
    const std::string source = "/home/ann/a.txt";
    // The first call builds home/ann/ under the target and returns the plain name, since nothing
    // holds it yet.
    const std::string first = UniqueTargetName(target, source);
    EXPECT_EQ(first, target + "home/ann/a.txt");
    // Writing the returned name takes it, so the next call has to count up to -copy-2, then
    // -copy-3.
    std::ofstream(first) << "x";
    EXPECT_EQ(UniqueTargetName(target, source), target + "home/ann/a-copy-2.txt");
    std::ofstream(target + "home/ann/a-copy-2.txt") << "x";
    EXPECT_EQ(UniqueTargetName(target, source), target + "home/ann/a-copy-3.txt");

    // A file where a mirror folder must go ends the run with a typed error.
    std::ofstream(target + "home/bob") << "x";
    // home/bob is a regular file, so the mirror folder home/bob/ cannot be made. The call throws
    // ETargetFolderError instead of returning a name.
    EXPECT_THROW(UniqueTargetName(target, "/home/bob/b.txt"), ETargetFolderError);
}

TEST(FileTransferTest, CrossFileSystemMoveKeepsTimesAndModeAndRemovesTheSource)
{
    struct stat tmpInfo {}, shmInfo {};
    TempTree tree;
    // Runs only when /dev/shm sits on a device other than the temporary tree. Only then does
    // rename across them fail, so the move has to copy.
    if (stat("/dev/shm", &shmInfo) != 0 || stat(tree.Root().c_str(), &tmpInfo) != 0
        || shmInfo.st_dev == tmpInfo.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    char pattern[] = "/dev/shm/ts-move-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string other = std::string(pattern) + "/";

    // 17 bytes past 3 MiB, so the content is not a whole number of mebibytes.
    const std::string source = tree.SizedFile("big.bin", 3 * 1024 * 1024 + 17, 5);
    const std::string content = ReadAll(source);
    chmod(source.c_str(), 0640);
    // Access time, then a modification time with nanoseconds that the move must carry over, along
    // with mode 0640.
    const struct timespec times[2] = {{1'500'000'000, 0}, {1'600'000'000, 123'000'000}};
    utimensat(AT_FDCWD, source.c_str(), times, 0);

    TFailure error;
    // false: a file already at the target is not replaced.
    ASSERT_TRUE(MoveFile(source, other + "big.bin", false, error)) << error.Message;
    EXPECT_FALSE(Exists(source));
    struct stat moved {};
    ASSERT_EQ(stat((other + "big.bin").c_str(), &moved), 0);
    EXPECT_EQ(moved.st_mode & 07777, 0640u);
    EXPECT_EQ(moved.st_mtim.tv_sec, 1'600'000'000);
    EXPECT_EQ(moved.st_mtim.tv_nsec, 123'000'000);
    EXPECT_EQ(ReadAll(other + "big.bin"), content);

    // Back again without replacing a file that is there: refused, both kept.
    tree.File("big.bin", "newer");
    // A file exists at the destination and replacing is off, so the move fails with the system
    // text for EEXIST and both files keep their content.
    EXPECT_FALSE(MoveFile(other + "big.bin", source, false, error));
    EXPECT_EQ(error.Problem, TActionProblem::SystemError);
    EXPECT_EQ(error.Message, std::strerror(EEXIST));
    EXPECT_EQ(ReadAll(source), "newer");
    EXPECT_EQ(ReadAll(other + "big.bin"), content);
    // With replacing, the file there is replaced in one step.
    ASSERT_TRUE(MoveFile(other + "big.bin", source, true, error)) << error.Message;
    EXPECT_EQ(ReadAll(source), content);

    std::string left = other;
    // rmdir succeeds only on an empty folder, so any leftover file in the other file system fails
    // this check.
    EXPECT_EQ(rmdir(left.c_str()), 0) << "no temporary file may be left behind";
}

// A second file system for the cross-device cases, removed at the end; empty when none.
class TOtherFileSystem {
public:
    // Leaves root_ empty when /dev/shm is missing, when near cannot be stat'ed, or when both are
    // on one device. Otherwise it makes a unique folder there. Callers skip on an empty Root().
    explicit TOtherFileSystem(const std::string& near)
    {
        struct stat here {}, shm {};
        if (stat("/dev/shm", &shm) != 0 || stat(near.c_str(), &here) != 0 || shm.st_dev == here.st_dev)
            return;
        char pattern[] = "/dev/shm/ts-batch-XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            root_ = std::string(pattern) + "/";
    }
    ~TOtherFileSystem()
    {
        // Removes, through the shell, whatever a test left in the folder. The path is quoted in
        // the command.
        if (!root_.empty())
            std::system(("rm -rf '" + root_ + "'").c_str());
    }
    const std::string& Root() const { return root_; }

private:
    std::string root_;
};

TEST(FileTransferTest, ABatchRemovesSourcesOnlyForCopiesSafelyInPlace)
{
    TempTree tree;
    const TOtherFileSystem other(tree.Root());
    if (other.Root().empty())
        GTEST_SKIP() << "no second file system at /dev/shm";
    TMoveBatch batch;
    TFailure error;
    std::vector<std::string> sources;
    for (int i = 0; i < 3; ++i) {
        sources.push_back(tree.File("f" + std::to_string(i), "content " + std::to_string(i)));
        // Staged: the content has been copied across, but the source stays and the target name is
        // not yet taken, as the checks below assert.
        ASSERT_EQ(batch.Move(sources.back(), other.Root() + "f" + std::to_string(i), false, error),
                  TMoveBatch::TStep::Staged)
            << error.Message;
    }
    // Until the commit, every source stays and no target name is taken.
    EXPECT_TRUE(Exists(sources[1]));
    EXPECT_FALSE(Exists(other.Root() + "f1"));
    // A name taken meanwhile fails that move alone.
    std::ofstream(other.Root() + "f1") << "taken";
    // Commit gives one TFailure per staged move, in staging order, with None for success. The name
    // taken meanwhile fails only the second move, and that source stays.
    const std::vector<TFailure> errors = batch.Commit();
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].Problem, TActionProblem::None);
    EXPECT_EQ(errors[1].Problem, TActionProblem::SystemError);
    EXPECT_EQ(errors[1].Message, std::strerror(EEXIST));
    EXPECT_EQ(errors[2].Problem, TActionProblem::None);
    EXPECT_FALSE(Exists(sources[0]));
    EXPECT_EQ(ReadAll(sources[1]), "content 1");
    EXPECT_EQ(ReadAll(other.Root() + "f1"), "taken");
    EXPECT_EQ(ReadAll(other.Root() + "f2"), "content 2");
    // After Commit, nothing is left staged.
    EXPECT_EQ(batch.Staged(), 0u);
}

TEST_F(FileActionsTest, AMoveToAnotherFileSystemCommitsInBatchesAndReportsInOrder)
{
    const TOtherFileSystem other(tree_.Root());
    if (other.Root().empty())
        GTEST_SKIP() << "no second file system at /dev/shm";
    // More files than one batch holds, with a refused file in between.
    constexpr int kFiles = 600;
    for (int i = 0; i < kFiles; ++i) {
        const std::string path = tree_.File("many/" + std::to_string(i) + ".txt", "file " + std::to_string(i));
        // Group -1 and marked, and the test expects every such file except one to move.
        AddOnDisk(path, -1, true);
    }
    // Appending changes 300.txt after it was stamped, so it alone is refused as changed since the
    // search.
    std::ofstream(tree_.Path("many/300.txt"), std::ios::app) << " changed";
    const test::TCollectedLines lines = Run(TFileAction::Move, other.Root());
    ASSERT_EQ(lines.Lines.size(), static_cast<std::size_t>(kFiles));
    for (int i = 0; i < kFiles; ++i) {
        const std::string path = tree_.Path("many/" + std::to_string(i) + ".txt");
        // The lines follow list order even though the moves are committed in batches.
        EXPECT_EQ(lines.Lines[static_cast<std::size_t>(i)].Path, path);
        EXPECT_EQ(lines.Lines[static_cast<std::size_t>(i)].Ok, i != 300) << i;
        EXPECT_EQ(Exists(path), i == 300) << i;
        // list_[i] is the i-th file, because the fixture's list started empty.
        EXPECT_EQ(list_[i].Removed, i != 300) << i;
    }
    // The last file, in the last batch, lands at its mirrored path on the other file system.
    EXPECT_EQ(ReadAll(other.Root() + tree_.Path("many/599.txt").substr(1)), "file 599");
}

TEST(FileTransferTest, CompareFilesTellsSameDifferentAndUnreadable)
{
    TempTree tree;
    // a and b come from identical SizedFile arguments and are expected to be equal. c differs from
    // b only in its last byte, so the comparison has to read to the end.
    const std::string a = tree.SizedFile("a", 2 * 1024 * 1024 + 5, 1);
    const std::string b = tree.SizedFile("b", 2 * 1024 * 1024 + 5, 1);
    std::string content = ReadAll(b);
    content.back() ^= 1;
    const std::string c = tree.File("c", content);
    std::string error;
    EXPECT_EQ(CompareFiles(a, b, error), TCompareResult::Same);
    EXPECT_EQ(CompareFiles(a, c, error), TCompareResult::Different);
    // A file of another length compares as Different, not as Unreadable.
    EXPECT_EQ(CompareFiles(a, tree.File("d", "short"), error), TCompareResult::Different);
    // A missing file gives Unreadable and puts the system text for ENOENT into error.
    EXPECT_EQ(CompareFiles(a, tree.Path("missing"), error), TCompareResult::Unreadable);
    EXPECT_EQ(error, std::strerror(ENOENT));
}

// Points a variable of the environment elsewhere for one test.
class TEnvironmentValue {
public:
    // Saves the current value if there is one, then sets the new one. The destructor restores the
    // old value, or unsets the variable when there was none. name_ keeps the caller's pointer, so
    // the string must outlive the object; the tests pass literals.
    TEnvironmentValue(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~TEnvironmentValue()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(TrashTest, ATrashedFileCanBeRestoredByTheDesktop)
{
    TempTree tree;
    const std::string home = tree.Folder("home") + "/";
    // HOME and XDG_DATA_HOME both point into the tree, so the trash is built under
    // home/.local/share/Trash/.
    const TEnvironmentValue homeValue("HOME", home);
    const TEnvironmentValue dataValue("XDG_DATA_HOME", home + ".local/share");
    const std::string file = tree.File("docs/my file.txt", "to the trash");

    TFailure error;
    ASSERT_TRUE(RecycleFile(file, error)) << error.Message;
    EXPECT_FALSE(Exists(file));
    const std::string trash = home + ".local/share/Trash/";
    EXPECT_EQ(ReadAll(trash + "files/my file.txt"), "to the trash");
    // The info file sits in info/ next to files/, is named after the trashed name plus .trashinfo,
    // and starts with a [Trash Info] header.
    const std::string info = ReadAll(trash + "info/my file.txt.trashinfo");
    EXPECT_NE(info.find("[Trash Info]"), std::string::npos) << info;
    // The blank in the original path is written as %20 on the Path line.
    const std::string expectedPath = "Path=" + tree.Path("docs/my%20file.txt");
    EXPECT_NE(info.find(expectedPath), std::string::npos) << info;

    // A name that is not UTF-8 keeps its bytes: in the trash and, encoded, in its info.
    const std::string odd = tree.File("docs/\xff.txt", "bytes");
    ASSERT_TRUE(RecycleFile(odd, error)) << error.Message;
    EXPECT_EQ(ReadAll(trash + "files/\xff.txt"), "bytes");
    const std::string oddInfo = ReadAll(trash + "info/\xff.txt.trashinfo");
    EXPECT_NE(oddInfo.find("/docs/%FF.txt\n"), std::string::npos) << oddInfo;
    // A second file of that name gets a name of its own.
    tree.File("docs/my file.txt", "again");
    ASSERT_TRUE(RecycleFile(file, error)) << error.Message;
    // The second "my file.txt" gets .2 appended to the whole name, extension included.
    EXPECT_EQ(ReadAll(trash + "files/my file.txt.2"), "again");
}

// Run by ctest as an unprivileged user (tests/run-unprivileged.sh): root may write anywhere.
TEST(UnprivilegedFileActionsTest, PermissionsDecideAndTheSystemSaysWhy)
{
    // Root can write into folders without write permission, so these expectations would not hold.
    if (geteuid() == 0)
        GTEST_SKIP() << "run through ctest as an unprivileged user";
    TempTree tree;
    TSearchFilter filter;
    TSearchOptions options;
    TUseFileList list(filter, options);
    // Registers a file with its lstat size and marks it, with no stamp and no group.
    const auto add = [&list](const std::string& path) {
        struct stat info {};
        lstat(path.c_str(), &info);
        const std::size_t slash = path.rfind('/');
        const std::int32_t index = list.AddFile(path.substr(0, slash + 1), path.substr(slash + 1), kNoArchiveLink, info.st_size);
        list[index].Marked = true;
        return index;
    };
    // A read-only file in a writable folder goes: deleting needs the folder's permission.
    const std::string readOnly = tree.File("open/read-only.txt", "r");
    // The file itself is read-only, but its folder is writable, so the unlink is allowed.
    tree.SetMode("open/read-only.txt", 0444);
    // A file in a folder without write permission stays, with the system's message.
    const std::string locked = tree.File("locked/file.txt", "l");
    // The folder has mode 0555, so removing a name in it fails with EACCES, and that text is what
    // the line reports.
    tree.SetMode("locked", 0555);
    const std::int32_t readOnlyIndex = add(readOnly);
    const std::int32_t lockedIndex = add(locked);

    TFileActionRun run(list, TFileAction::Delete, std::string());
    test::TCollectedLines lines;
    run.Run(lines, TNullProgress::Instance());
    ASSERT_EQ(lines.Lines.size(), 2u);
    EXPECT_TRUE(lines.Lines[0].Ok);
    EXPECT_FALSE(Exists(readOnly));
    EXPECT_TRUE(list[readOnlyIndex].Removed);
    EXPECT_EQ(DescribeLine(lines.Lines[1]), locked + " - error:\"" + std::strerror(EACCES) + "\"");
    EXPECT_TRUE(Exists(locked));
    EXPECT_TRUE(list[lockedIndex].Marked);
    // Write permission is given back so that the tree can be cleaned up.
    tree.SetMode("locked", 0755);

    // A target folder that cannot take the mirror folders ends a move with a typed error.
    const std::string closed = tree.Folder("closed") + "/";
    tree.SetMode("closed", 0555);
    const std::string another = tree.File("open/another.txt", "m");
    list.Clear();
    add(another);
    TFileActionRun move(list, TFileAction::Move, closed);
    // The target cannot take the mirror folders, so Run throws ETargetFolderError instead of
    // writing a line, and the source stays.
    EXPECT_THROW(move.Run(lines, TNullProgress::Instance()), ETargetFolderError);
    EXPECT_TRUE(Exists(another));
    tree.SetMode("closed", 0755);
}

// Clears the action hook however a test ends.
class TScopedActionHook {
public:
    // Installs a process-wide hook. The destructor sets it to nullptr, so a failing assertion
    // cannot leave it in place for later tests. Copying is deleted so that only one object clears
    // the hook.
    explicit TScopedActionHook(TActionHook hook) { SetActionHook(std::move(hook)); }
    ~TScopedActionHook() { SetActionHook(nullptr); }
    TScopedActionHook(const TScopedActionHook&) = delete;
    TScopedActionHook& operator=(const TScopedActionHook&) = delete;
};

// The kept copy is spoiled after the search, for the content and the name/size method:
// the marked copy, the last one of its content, must stay.
TEST_F(FileActionsTest, AMarkedFileStaysWhenNoCopyThatStaysIsAsTheSearchSawIt)
{
    struct TCase {
        const char* Name;
        std::function<void(const std::string& keep, const std::string& marked)> Spoil;
    };
    const std::vector<TCase> cases = {
        {"kept copy edited", [](const std::string& keep, const std::string&) {
             // The text is longer than "precious content", so the kept copy's size no longer
             // matches.
             std::ofstream(keep) << "edited, now longer";
         }},
        {"kept copy edited in place, same size", [](const std::string& keep, const std::string&) {
             // Same 16 bytes of length but other letters. The modification time is then moved so
             // that the stamp differs while the size stays.
             std::ofstream(keep) << "PRECIOUS CONTENT";
             const struct timespec times[2] = {{0, UTIME_OMIT}, {2'000'000'000, 0}};
             utimensat(AT_FDCWD, keep.c_str(), times, 0);
         }},
        {"kept copy removed", [](const std::string& keep, const std::string&) { unlink(keep.c_str()); }},
        {"kept copy replaced by a link to the marked one", [](const std::string& keep, const std::string& marked) {
             unlink(keep.c_str());
             // keep now leads to the marked file itself, which must not count as a copy of itself.
             symlink(marked.c_str(), keep.c_str());
         }},
        {"kept copy replaced by another name of the marked one", [](const std::string& keep, const std::string& marked) {
             unlink(keep.c_str());
             // keep becomes a second name of the marked inode, and the test expects that to count
             // as no other copy.
             link(marked.c_str(), keep.c_str());
         }},
    };
    // Both the content method and the name/size method have to refuse.
    for (const int method : {smContent, smProperty})
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + ", method " + std::to_string(method));
            list_.Clear();
            const std::string keep = tree_.File("keepdir/B.txt", "precious content");
            const std::string marked = tree_.File("other/A.txt", "precious content");
            AddOnDisk(keep, 0, false, method);
            const std::int32_t index = AddOnDisk(marked, 0, true, method);
            c.Spoil(keep, marked);

            // Every action sees the same spoiled state, because a refusal leaves Marked set and
            // the files as they were.
            for (const TFileAction action : {TFileAction::Delete, TFileAction::Trash, TFileAction::Move}) {
                const test::TCollectedLines lines = Run(action, tree_.Folder("moved") + "/");
                ASSERT_EQ(lines.Lines.size(), 1u);
                EXPECT_FALSE(lines.Lines[0].Ok);
                EXPECT_EQ(DescribeLine(lines.Lines[0]),
                          marked + " - error:\"no copy that stays is as the search saw it; not touched\"");
                EXPECT_EQ(ReadAll(marked), "precious content");
                EXPECT_TRUE(list_[index].Marked);
                EXPECT_EQ(freed_, 0);
            }
            // keep may be a link or a hard link now, so it is removed for the next case to write
            // afresh.
            unlink(keep.c_str());
        }
}

// A result file may name one file twice; it is no copy of itself.
TEST_F(FileActionsTest, AFileIsNeverItsOwnCopy)
{
    struct TCase {
        const char* Name;
        std::function<std::string(TempTree& tree, const std::string& solo)> SecondPath;
    };
    const std::vector<TCase> cases = {
        {"a dot in the path", [](TempTree& tree, const std::string&) { return tree.Root() + "x/./solo"; }},
        {"a folder link in the path", [](TempTree& tree, const std::string&) {
             tree.Symlink(tree.Path("x"), "y");
             return tree.Path("y/solo");
         }},
        {"a hard link", [](TempTree& tree, const std::string&) {
             // z/solo becomes a second name of the same inode as x/solo.
             tree.Folder("z");
             tree.HardLink("x/solo", "z/solo");
             return tree.Path("z/solo");
         }},
        {"a path that does not exist", [](TempTree& tree, const std::string&) { return tree.Path("gone/solo"); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        list_.Clear();
        const std::string solo = tree_.File("x/solo", "the only copy");
        const std::string second = c.SecondPath(tree_, solo);
        // As loaded from a result file: no stamps, only sizes.
        for (const std::string& path : {second, solo}) {
            const std::size_t slash = path.rfind('/');
            const std::int32_t index = list_.AddFile(path.substr(0, slash + 1), path.substr(slash + 1), kNoArchiveLink, 13);
            list_[index].Viewed.SetGroup(smContent, 0);
            list_[index].Marked = path == solo;
        }
        const test::TCollectedLines lines = Run(TFileAction::Delete);
        ASSERT_EQ(lines.Lines.size(), 1u);
        // Every case, the missing path included, is refused as having no copy that stays, and solo
        // keeps its content.
        EXPECT_EQ(lines.Lines[0].Problem, TActionProblem::NoStayingCopy);
        EXPECT_EQ(ReadAll(solo), "the only copy");
    }
}

// The copy that stays is looked for again for each file: the one kept when the run
// began may be gone by the time the next file comes.
TEST_F(FileActionsTest, TheCopyThatStaysIsCheckedForEachFile)
{
    for (const int method : {smContent, smProperty}) {
        SCOPED_TRACE(method);
        list_.Clear();
        const std::string keep = tree_.File("k/same.txt", "twin");
        const std::string first = tree_.File("m1/same.txt", "twin");
        const std::string second = tree_.File("m2/same.txt", "twin");
        AddOnDisk(keep, 0, false, method);
        AddOnDisk(first, 0, true, method);
        AddOnDisk(second, 0, true, method);
        // When the checks for the second marked file begin, the kept copy is deleted. The first
        // file has already gone by then, so only a fresh check for each file notices that nothing
        // stays.
        const TScopedActionHook hook([&](TActionHookPoint point, const std::string& path) {
            if (point == TActionHookPoint::BeforeChecks && path == second)
                unlink(keep.c_str());
        });
        const test::TCollectedLines lines = Run(TFileAction::Delete);
        ASSERT_EQ(lines.Lines.size(), 2u);
        EXPECT_TRUE(lines.Lines[0].Ok);
        EXPECT_EQ(lines.Lines[1].Problem, TActionProblem::NoStayingCopy);
        EXPECT_EQ(ReadAll(second), "twin");
    }
}

// Between the checks and the act, a folder of the path is swapped for a link to a
// folder holding a unique file of the same name: the act stays in the folder checked.
TEST_F(FileActionsTest, AFolderSwappedForALinkDoesNotRedirectTheAct)
{
    for (const TFileAction action : {TFileAction::Delete, TFileAction::Trash, TFileAction::Move}) {
        SCOPED_TRACE(static_cast<int>(action));
        list_.Clear();
        const std::string home = tree_.Folder("home") + "/";
        // Points the trash into the tree for the Trash action.
        const TEnvironmentValue data("XDG_DATA_HOME", home + "data");
        const std::string victim = tree_.File("victim/big", "unique, in no group");
        const std::string marked = tree_.File("d1/big", "duplicate");
        // The unmarked copy in d2 is what allows the marked file in d1 to go.
        AddOnDisk(tree_.File("d2/big", "duplicate"), 0, false);
        AddOnDisk(marked, 0, true);
        // After the checks and just before acting, d1 is renamed aside and replaced by a link to
        // victim, whose file has the same name.
        const TScopedActionHook hook([&](TActionHookPoint point, const std::string&) {
            if (point != TActionHookPoint::BeforeAct)
                return;
            rename(tree_.Path("d1").c_str(), tree_.Path("d1.old").c_str());
            tree_.Symlink(tree_.Path("victim"), "d1");
        });
        const test::TCollectedLines lines = Run(action, tree_.Folder("moved") + "/");
        ASSERT_EQ(lines.Lines.size(), 1u);
        EXPECT_TRUE(lines.Lines[0].Ok) << DescribeLine(lines.Lines[0]);
        // The file behind the link keeps its content.
        EXPECT_EQ(ReadAll(victim), "unique, in no group");
        // d1.old/big is gone: the act reached the file that was checked, now in the renamed
        // folder.
        EXPECT_FALSE(Exists(tree_.Path("d1.old/big")));
        // Removes the link and the emptied folder, so the next action can make d1 again.
        unlink(tree_.Path("d1").c_str());
        rmdir(tree_.Path("d1.old").c_str());
    }
}

TEST_F(FileActionsTest, AFolderThatIsALinkNowIsNotFollowed)
{
    const std::string marked = tree_.File("d1/big", "duplicate");
    AddOnDisk(tree_.File("d2/big", "duplicate"), 0, false);
    AddOnDisk(marked, 0, true);
    // The swap happens before the run starts, and victim/big even holds the same bytes as the
    // marked file.
    rename(tree_.Path("d1").c_str(), tree_.Path("d1.old").c_str());
    tree_.File("victim/big", "duplicate");
    tree_.Symlink(tree_.Path("victim"), "d1");

    const test::TCollectedLines lines = Run(TFileAction::Delete);
    ASSERT_EQ(lines.Lines.size(), 1u);
    EXPECT_EQ(DescribeLine(lines.Lines[0]),
              marked + " - error:\"a folder of its path is a symbolic link or no folder now; not touched\"");
    EXPECT_TRUE(Exists(tree_.Path("victim/big")));
}

// A file whose inode keeps other names frees nothing when this name goes.
TEST_F(FileActionsTest, AHardLinkedFileFreesNothing)
{
    const std::string marked = tree_.File("a/a.bin", "0123456789");
    tree_.Folder("elsewhere");
    // Two more names of a/a.bin's inode, so removing a/a.bin frees nothing.
    tree_.HardLink("a/a.bin", "elsewhere/one");
    tree_.HardLink("a/a.bin", "elsewhere/two");
    AddOnDisk(tree_.File("b/b.bin", "0123456789"), 0, false);
    AddOnDisk(marked, 0, true);

    const test::TCollectedLines lines = Run(TFileAction::Delete);
    ASSERT_EQ(lines.Lines.size(), 1u);
    EXPECT_EQ(lines.Lines[0].OtherNames, 2);
    EXPECT_EQ(DescribeLine(lines.Lines[0]), marked + " - ok (its other 2 names remain, so no space was freed)");
    // With other names left, the freed size stays 0 rather than 10.
    EXPECT_EQ(freed_, 0);
    EXPECT_EQ(ReadAll(tree_.Path("elsewhere/one")), "0123456789");
}

TEST(OverlayMountsTest, TheMergedViewAndItsLayersShowTheSameFiles)
{
    // Two mountinfo lines: a root ext4 mount, and an overlay mounted at a path whose blank is
    // written as \040, with two lower layers, one upper layer and a work folder.
    const TOverlayMounts mounts = TOverlayMounts::FromMountInfo(
        "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "40 22 0:41 / /merged\\040view rw,relatime - overlay overlay "
        "rw,lowerdir=/lower/a:/lower/b,upperdir=/up,workdir=/work\n");
    struct TCase {
        const char* First;
        const char* Second;
        bool Same;
    };
    // The merged view matches each lower layer and the upper layer at the same relative path. Two
    // lower layers do not match each other, and "/merged viewer" does not count as lying under
    // "/merged view".
    const TCase cases[] = {
        {"/merged view/f", "/lower/a/f", true},
        {"/lower/b/x/f", "/merged view/x/f", true},
        {"/merged view/f", "/up/f", true},
        {"/merged view/f", "/elsewhere/f", false},
        {"/lower/a/f", "/lower/b/f", false},
        {"/merged viewer/f", "/lower/a/f", false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(mounts.ShowSameFiles(c.First, c.Second), c.Same) << c.First << " " << c.Second;
}

// Mounts need root (CI runs as root); elsewhere these cases are skipped.
TEST_F(FileActionsTest, AMountShowingTheSameFileTwiceIsNoCopy)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting needs root";
    struct TCase {
        const char* Name;
        // Returns false when the mount command fails. That is reported as a failure, not a skip,
        // because this test runs only as root.
        std::function<bool(TempTree& tree)> Mount; // false: cannot mount here
        const char* Marked;
        const char* Kept;
        const char* Unmount;
    };
    const std::vector<TCase> cases = {
        {"a file bound onto another path",
         [](TempTree& tree) {
             tree.File("x/solo", "the only copy");
             tree.File("y/solo", "");
             // Binds x/solo onto the empty y/solo, so both paths show the same file.
             return std::system(("mount --bind " + tree.Path("x/solo") + " " + tree.Path("y/solo")).c_str()) == 0;
         },
         "y/solo", "x/solo", "y/solo"},
        {"an overlay and its lower folder",
         [](TempTree& tree) {
             tree.File("lower/solo", "the only copy");
             tree.Folder("upper");
             tree.Folder("work");
             tree.Folder("merged");
             const std::string options = "lowerdir=" + tree.Path("lower") + ",upperdir=" + tree.Path("upper")
                 + ",workdir=" + tree.Path("work");
             return std::system(("mount -t overlay overlay -o " + options + " " + tree.Path("merged")).c_str()) == 0;
         },
         "merged/solo", "lower/solo", "merged"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        list_.Clear();
        if (!c.Mount(tree_)) {
            ADD_FAILURE() << "cannot mount: " << c.Name;
            continue;
        }
        AddOnDisk(tree_.Path(c.Kept), 0, false);
        AddOnDisk(tree_.Path(c.Marked), 0, true);
        const test::TCollectedLines lines = Run(TFileAction::Delete);
        // Unmounted before any assertion, so that an ASSERT that ends the test early cannot leave
        // the mount behind.
        std::system(("umount " + tree_.Path(c.Unmount)).c_str());
        ASSERT_EQ(lines.Lines.size(), 1u);
        // Deleting either path would lose the only copy, so the run refuses with NoStayingCopy.
        EXPECT_EQ(lines.Lines[0].Problem, TActionProblem::NoStayingCopy);
        EXPECT_EQ(ReadAll(tree_.Path(c.Kept)), "the only copy");
    }
}

// A move to another file system: a source edited after it was copied keeps its edit.
TEST(FileTransferTest, ASourceEditedAfterItWasStagedStays)
{
    TempTree tree;
    const TOtherFileSystem other(tree.Root());
    if (other.Root().empty())
        GTEST_SKIP() << "no second file system at /dev/shm";
    const std::string source = tree.File("src/file.txt", "first version");
    TMoveBatch batch;
    TFailure error;
    ASSERT_EQ(batch.Move(source, other.Root() + "file.txt", false, error), TMoveBatch::TStep::Staged) << error.Message;
    std::ofstream(source, std::ios::app) << ", edited";

    // The source changed after it was staged, so Commit reports ChangedAfterCopy, leaves the
    // edited source in place and takes nothing to the target.
    const std::vector<TFailure> errors = batch.Commit();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Problem, TActionProblem::ChangedAfterCopy);
    EXPECT_EQ(ReadAll(source), "first version, edited");
    EXPECT_FALSE(Exists(other.Root() + "file.txt"));
}

} // namespace
} // namespace ts
