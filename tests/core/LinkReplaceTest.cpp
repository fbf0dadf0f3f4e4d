/*
 * Tests that replace a marked duplicate with a link to the copy that stays. The link kinds are
 * shared blocks on loop-mounted xfs and btrfs, and hard and symbolic links in the test tree. Other
 * tests check the refusals when the file system, the content group or the stamps taken at search
 * time do not allow a link. LinkRun builds a one-group file list by hand, taking each file's stamp
 * from lstat, runs the Link action over it, and keeps the reported lines and the freed size. Tests
 * that need a loop mount skip themselves when it cannot be made, and RelativePath is checked on
 * its own at the end.
 */
#include "results/LinkReplace.h"

#include "engine/Progress.h"
#include "engine/SearchOptions.h"
#include "engine/UsePropertyFile.h"
#include "filter/SearchFilter.h"
#include "fixtures/CollectedLines.h"
#include "fixtures/LoopFileSystem.h"
#include "fixtures/TempTree.h"
#include "results/FileActions.h"
#include "results/StayingCopy.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace ts {
namespace {

using test::Exists;
using test::LoopFileSystem;
using test::ReadAll;
using test::TempTree;

// A content group of a kept copy and a marked duplicate, as a search leaves them.
class LinkRun {
public:
    // Adds one file as a search would have left it and returns its index; marked is true for the
    // duplicate to replace and false for the copy that stays.
    std::int32_t Add(const std::string& path, bool marked)
    {
        struct stat info {};
        EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
        // Splits at the last slash, the folder keeping its slash: "/t/dup/big.bin" gives "/t/dup/"
        // and "big.bin"; with no slash, npos + 1 wraps to 0, giving an empty folder and the whole
        // path as the name.
        const std::size_t slash = path.rfind('/');
        const std::int32_t index =
            list_.AddFile(path.substr(0, slash + 1), path.substr(slash + 1), kNoArchiveLink, info.st_size);
        // The stamp is device, inode and modification time in nanoseconds (seconds * 1e9 +
        // nanoseconds), so 1'000'000'000 s and 5 ns give 1'000'000'000'000'000'005, and a change
        // of the nanoseconds alone gives another stamp.
        list_[index].Stamp =
            TFileStamp{info.st_dev, info.st_ino, info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec};
        // Both files join content group 0; the Link action refuses pairs outside a same-content
        // group, as the NotSameContent case below shows.
        list_[index].Viewed.SetGroup(smContent, 0);
        list_[index].Marked = marked;
        return index;
    }
    // Runs the Link action of the given kind over the whole list, with dryRun passed through, and
    // returns the lines it reported.
    test::TCollectedLines Run(TLinkKind kind, bool dryRun = false)
    {
        TFileActionRun run(list_, TFileAction::Link, std::string());
        run.SetLinkKind(kind);
        run.SetDryRun(dryRun);
        test::TCollectedLines lines;
        run.Run(lines, TNullProgress::Instance());
        // The freed size can only be read from the run, so it is kept here for Freed() once the
        // run object is gone.
        freed_ = run.FreedSize();
        return lines;
    }
    std::int64_t Freed() const { return freed_; }
    TUseFileList& List() { return list_; }

private:
    // filter_ and options_ are declared before list_ because list_ is built from them and members
    // are constructed in declaration order.
    TSearchFilter filter_;
    TSearchOptions options_;
    TUseFileList list_{filter_, options_};
    std::int64_t freed_ = 0;
};

// Space available to unprivileged users as statvfs reports it, f_bavail blocks of f_frsize bytes
// each, the figure df shows.
std::int64_t FreeBytes(const std::string& folder)
{
    struct statvfs info {};
    statvfs(folder.c_str(), &info);
    return static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
}

// Opens the file read-only only to ask SharedBytes how many of its bytes are shared with other
// files.
std::int64_t SharedBytesOf(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY);
    const std::int64_t shared = SharedBytes(fd);
    close(fd);
    return shared;
}

// The parameter is the file system type to loop-mount, xfs or btrfs as listed in the instantiation
// below.
class SharedBlocksTest : public testing::TestWithParam<const char*> {};

// Blocks are shared only where the kernel itself found them equal; both files keep
// their own names and inodes, and a write to one leaves the other as it was.
TEST_P(SharedBlocksTest, SharesEqualFilesAndNothingElse)
{
    TempTree tree;
    const LoopFileSystem fileSystem(tree, GetParam());
    if (!fileSystem.Mounted())
        GTEST_SKIP() << fileSystem.Why();
    const std::string folder = fileSystem.Folder();
    // Past the 16 MiB some kernels share per call, and no whole number of blocks.
    constexpr std::int64_t kSize = 20 * 1024 * 1024 + 5;
    // Both files are made with the same size and the same third argument, so the kernel's
    // comparison finds them equal.
    const std::string keep = tree.SizedFile(folder + "keep/big.bin", kSize, 7);
    const std::string duplicate = tree.SizedFile(folder + "dup/big.bin", kSize, 7);
    // sync flushes both files before free space is measured, so the later difference counts only
    // what sharing gave back.
    sync();
    const std::int64_t freeBefore = FreeBytes(tree.Path(folder));

    LinkRun run;
    run.Add(keep, false);
    const std::int32_t marked = run.Add(duplicate, true);
    // The duplicate's inode before sharing, to show afterwards that the same file holds the name
    // and no new one replaced it.
    struct stat before {};
    stat(duplicate.c_str(), &before);
    const test::TCollectedLines lines = run.Run(TLinkKind::SharedBlocks);
    ASSERT_EQ(lines.Lines.size(), 1u);
    ASSERT_TRUE(lines.Lines[0].Ok) << DescribeLine(lines.Lines[0]);
    EXPECT_EQ(lines.Lines[0].Target, keep);
    // Freed counts the whole size, 20'971'525 bytes, even though the final partial block may stay
    // unshared.
    EXPECT_EQ(run.Freed(), kSize);
    // A shared duplicate stays in the list, unmarked and not removed, since its own name still
    // holds its own content.
    EXPECT_FALSE(run.List()[marked].Marked);
    EXPECT_FALSE(run.List()[marked].Removed);
    struct stat after {};
    stat(duplicate.c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    // Allows up to one 4096-byte block short: 20'971'525 ends 5 bytes past a block boundary, and
    // that tail need not be shared.
    EXPECT_GE(SharedBytesOf(duplicate), kSize - 4096);
    EXPECT_GE(SharedBytesOf(keep), kSize - 4096);
    sync();
    // As df sees it, give or take the file system's own bookkeeping.
    EXPECT_GT(FreeBytes(tree.Path(folder)) - freeBefore, kSize - 2 * 1024 * 1024);

    const std::string content = ReadAll(keep);
    // Writing into the duplicate must leave keep as it was: shared blocks are copied on write, not
    // aliased.
    std::ofstream(duplicate, std::ios::in | std::ios::out) << "written later";
    EXPECT_EQ(ReadAll(keep), content);

    // Equal sizes, other last byte: the kernel refuses and nothing is shared.
    const std::string first = tree.File(folder + "d/first", std::string(100000, 'x') + "a");
    const std::string second = tree.File(folder + "d/second", std::string(100000, 'x') + "b");
    TOpenedFile a, b;
    int error = 0;
    TUseFileProperty record;
    // The record carries only the size, 100'001 bytes, which both files match, so OpenAsSearched
    // accepts both and only ShareBlocks can notice the differing last byte.
    record.Item.Size = 100001;
    ASSERT_EQ(OpenAsSearched(record, first, a, error), TStampCheck::Unchanged);
    ASSERT_EQ(OpenAsSearched(record, second, b, error), TStampCheck::Unchanged);
    // ShareBlocks is called directly on the two opened files, outside the action, so the refusal
    // comes from the kernel's comparison alone.
    const TLinkOutcome differ = ShareBlocks(b, a);
    EXPECT_FALSE(differ.Ok);
    EXPECT_EQ(differ.Problem, TLinkProblem::ContentDiffers);
    EXPECT_EQ(SharedBytesOf(second), 0);
}

void SetModifiedNs(const std::string& path, const timespec& modified)
{
    // UTIME_OMIT leaves the access time as it is; only the modification time is set, nanoseconds
    // included.
    const timespec times[2] = {{0, UTIME_OMIT}, modified};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// For shared blocks the kernel's own comparison stands for our read of the copy that
// stays: a kept copy changed behind a stamp as searched is refused by the kernel (a dry
// run still reads it), and a duplicate changed since the search is refused before the
// kernel is asked, even with its bytes still equal. Nothing is shared or counted.
TEST_P(SharedBlocksTest, OnlyEqualFilesAsSearchedAreShared)
{
    TempTree tree;
    const LoopFileSystem fileSystem(tree, GetParam());
    if (!fileSystem.Mounted())
        GTEST_SKIP() << fileSystem.Why();
    using TSpoil = std::function<void(const std::string& keep, const std::string& duplicate)>;
    // Changes the kept copy's last byte in place, then puts back its old modification time, so its
    // stamp still matches the search and only a comparison of bytes can see the change.
    const TSpoil lastByteOfKeptCopy = [](const std::string& keep, const std::string&) {
        struct stat info {};
        ASSERT_EQ(stat(keep.c_str(), &info), 0);
        std::fstream(keep, std::ios::in | std::ios::out | std::ios::binary).seekp(info.st_size - 1).put('!');
        SetModifiedNs(keep, info.st_mtim);
    };
    struct TCase {
        const char* Name;
        bool DryRun;
        TSpoil Spoil;
        std::function<std::string(const std::string& keep)> Problem; // as the line describes it
    };
    const TCase cases[] = {
        {"kept copy's last byte changed, its stamp as searched", false, lastByteOfKeptCopy,
         [](const std::string&) { return "the files differ; nothing shared"; }},
        {"the same in a dry run", true, lastByteOfKeptCopy,
         [](const std::string& keep) { return "its content differs from " + keep + ", which stays; not touched"; }},
        {"duplicate's time changed, its bytes still equal", false,
         [](const std::string&, const std::string& duplicate) { SetModifiedNs(duplicate, {1'000'000'000, 5}); },
         [](const std::string&) { return "changed since the search; not touched"; }},
    };
    constexpr std::int64_t kSize = 100'001;
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets its own folder (1/, 2/, 3/), so files from one case never meet those of
        // another.
        const std::string folder = fileSystem.Folder() + std::to_string(++n) + "/";
        const std::string keep = tree.SizedFile(folder + "keep.bin", kSize, 9);
        const std::string duplicate = tree.SizedFile(folder + "dup.bin", kSize, 9);
        LinkRun run;
        run.Add(keep, false);
        const std::int32_t marked = run.Add(duplicate, true);
        // The spoil runs after Add, so the list holds the stamps from before the change.
        c.Spoil(keep, duplicate);
        // The duplicate's bytes after the spoil, compared after the run to show the action left
        // them alone.
        const std::string content = ReadAll(duplicate);
        const test::TCollectedLines lines = run.Run(TLinkKind::SharedBlocks, c.DryRun);
        ASSERT_EQ(lines.Lines.size(), 1u);
        // The line reads "<duplicate> - error:\"<problem>\"", and the same spoil gives a different
        // problem text in a real run and in a dry run.
        EXPECT_EQ(DescribeLine(lines.Lines[0]), duplicate + " - error:\"" + c.Problem(keep) + "\"");
        EXPECT_EQ(run.Freed(), 0);
        // A refused duplicate keeps its mark.
        EXPECT_TRUE(run.List()[marked].Marked);
        EXPECT_EQ(ReadAll(duplicate), content);
        EXPECT_EQ(SharedBytesOf(duplicate), 0);
    }
}

// Each SharedBlocksTest runs once on xfs and once on btrfs.
INSTANTIATE_TEST_SUITE_P(FileSystems, SharedBlocksTest, testing::Values("xfs", "btrfs"));

TEST(LinkReplaceTest, AFileSystemThatCannotShareSaysSo)
{
    TempTree tree;
    // On ext4 the action must report that blocks cannot be shared and free nothing.
    const LoopFileSystem fileSystem(tree, "ext4");
    if (!fileSystem.Mounted())
        GTEST_SKIP() << fileSystem.Why();
    LinkRun run;
    run.Add(tree.File(fileSystem.Folder() + "keep.txt", "same"), false);
    const std::string duplicate = tree.File(fileSystem.Folder() + "dup.txt", "same");
    run.Add(duplicate, true);
    const test::TCollectedLines lines = run.Run(TLinkKind::SharedBlocks);
    ASSERT_EQ(lines.Lines.size(), 1u);
    EXPECT_EQ(DescribeLine(lines.Lines[0]),
              duplicate + " - error:\"the file system cannot share blocks between these files; nothing shared\"");
    EXPECT_EQ(run.Freed(), 0);
}

// Hard and symbolic links: the duplicate's path then reads the staying copy.
TEST(LinkReplaceTest, LinksReplaceTheDuplicateAndReadTheStayingCopy)
{
    struct TCase {
        const char* Name;
        TLinkKind Kind;
        const char* LinkText; // the symbolic link's text, relative to the tree; "" for a hard link
    };
    // Symbolic stores the absolute path, tree.Path of LinkText; SymbolicRelative climbs from
    // dup/b/ two folders up to the tree root and then goes down into keep/a/.
    const TCase cases[] = {
        {"hard", TLinkKind::Hard, ""},
        {"symbolic", TLinkKind::Symbolic, "keep/a/same.txt"},
        {"symbolic relative", TLinkKind::SymbolicRelative, "../../keep/a/same.txt"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TempTree tree;
        const std::string keep = tree.File("keep/a/same.txt", "same content");
        const std::string duplicate = tree.File("dup/b/same.txt", "same content");
        // The duplicate gets mode 0600, a mode of its own that the hard link then gives up.
        chmod(duplicate.c_str(), 0600);
        LinkRun run;
        run.Add(keep, false);
        run.Add(duplicate, true);
        const test::TCollectedLines lines = run.Run(c.Kind);
        ASSERT_EQ(lines.Lines.size(), 1u);
        ASSERT_TRUE(lines.Lines[0].Ok) << DescribeLine(lines.Lines[0]);
        // 12 bytes are freed, the length of "same content".
        EXPECT_EQ(run.Freed(), 12);
        EXPECT_EQ(ReadAll(duplicate), "same content");
        struct stat kept {}, linked {};
        stat(keep.c_str(), &kept);
        stat(duplicate.c_str(), &linked);
        // stat follows symbolic links, so for all three kinds the duplicate's path reaches the
        // kept copy's inode.
        EXPECT_EQ(kept.st_ino, linked.st_ino);
        if (c.Kind == TLinkKind::Hard) {
            // Its own mode is gone with it, and the line says so.
            EXPECT_NE(DescribeLine(lines.Lines[0]).find("owner, mode or times are now those of the copy that stays"),
                      std::string::npos);
        } else {
            // readlink does not end the text with a zero; the zeroed buffer, with at most sizeof
            // text - 1 bytes read, keeps one.
            char text[4096] = {};
            ASSERT_GT(readlink(duplicate.c_str(), text, sizeof text - 1), 0);
            const std::string expected = c.Kind == TLinkKind::Symbolic ? tree.Path(c.LinkText) : c.LinkText;
            EXPECT_EQ(text, expected);
        }
        // dup/b/ must hold exactly one entry, the link, so no temporary name used during the
        // replacement is left; the shell test exits 0 only then.
        for (const auto& entry : {tree.Path("dup/b/")})
            EXPECT_EQ(std::system(("test $(ls -A '" + entry + "' | wc -l) -eq 1").c_str()), 0)
                << "no temporary name may stay";
    }
}

TEST(LinkReplaceTest, AHardLinkAcrossFileSystemsIsRefused)
{
    TempTree tree;
    const LoopFileSystem fileSystem(tree, "ext4");
    if (!fileSystem.Mounted())
        GTEST_SKIP() << fileSystem.Why();
    LinkRun run;
    // keep lies on the loop-mounted ext4 and the duplicate in the tree outside it, so the two are
    // on different devices.
    run.Add(tree.File(fileSystem.Folder() + "keep.txt", "same"), false);
    const std::string duplicate = tree.File("elsewhere/dup.txt", "same");
    run.Add(duplicate, true);
    const test::TCollectedLines lines = run.Run(TLinkKind::Hard);
    ASSERT_EQ(lines.Lines.size(), 1u);
    EXPECT_EQ(DescribeLine(lines.Lines[0]),
              duplicate + " - error:\"the copy that stays is on another file system: no hard link can join them\"");
    // The refused duplicate still holds its content.
    EXPECT_EQ(ReadAll(duplicate), "same");
}

// Stopped between the link and the rename (as a kill would): both names still read
// their content, and the duplicate is untouched.
TEST(LinkReplaceTest, AnInterruptedLinkLeavesBothNamesValid)
{
    TempTree tree;
    const std::string keep = tree.File("keep.txt", "same content");
    const std::string duplicate = tree.File("dup/same.txt", "same content");
    LinkRun run;
    run.Add(keep, false);
    run.Add(duplicate, true);
    struct TStop {};
    // The hook runs between making the link and renaming it over the duplicate, and throwing from
    // it stops the run there; it is reset right after so later tests link normally.
    SetLinkHook([] { throw TStop{}; });
    EXPECT_THROW(run.Run(TLinkKind::Hard), TStop);
    SetLinkHook(nullptr);
    EXPECT_EQ(ReadAll(keep), "same content");
    EXPECT_EQ(ReadAll(duplicate), "same content");
    struct stat kept {}, left {};
    stat(keep.c_str(), &kept);
    stat(duplicate.c_str(), &left);
    // Different inodes: the duplicate's name still holds its own file.
    EXPECT_NE(kept.st_ino, left.st_ino);
}

TEST(LinkReplaceTest, OnlyCheckedSameContentFilesAreReplaced)
{
    struct TCase {
        const char* Name;
        std::function<void(LinkRun& run, const std::string& keep, const std::string& duplicate)> Spoil;
        TActionProblem Problem;
    };
    const std::vector<TCase> cases = {
        {"duplicate changed", [](LinkRun&, const std::string&, const std::string& duplicate) {
             // Appending changes the size and the time after the stamps were taken.
             std::ofstream(duplicate, std::ios::app) << "!";
         }, TActionProblem::ChangedSinceSearch},
        {"kept copy removed", [](LinkRun&, const std::string& keep, const std::string&) { unlink(keep.c_str()); },
         TActionProblem::NoStayingCopy},
        {"not a same-content group", [](LinkRun& run, const std::string&, const std::string&) {
             // Moves every file out of the content group into a property group, so the pair is no
             // longer known to be equal in content.
             for (std::int32_t i = 0; i < run.List().Count(); ++i) {
                 run.List()[i].Viewed.ClearGroups();
                 run.List()[i].Viewed.SetGroup(smProperty, 0);
             }
         }, TActionProblem::NotSameContent},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TempTree tree;
        const std::string keep = tree.File("keep.txt", "same");
        const std::string duplicate = tree.File("dup.txt", "same");
        LinkRun run;
        run.Add(keep, false);
        run.Add(duplicate, true);
        c.Spoil(run, keep, duplicate);
        // Symbolic kind here; after each refusal lstat must still find the duplicate a regular
        // file, not a link.
        const test::TCollectedLines lines = run.Run(TLinkKind::Symbolic);
        ASSERT_EQ(lines.Lines.size(), 1u);
        EXPECT_EQ(lines.Lines[0].Problem, c.Problem);
        struct stat info {};
        lstat(duplicate.c_str(), &info);
        EXPECT_TRUE(S_ISREG(info.st_mode));
    }
}

TEST(LinkReplaceTest, RelativePathGoesUpToTheCommonFolder)
{
    struct TCase {
        const char* From;
        const char* To;
        const char* Relative;
    };
    // Components are compared whole: from /a/bc/ to /a/b/f the common folder is /a/, not /a/b, so
    // the path goes up once to "../b/f"; from /x/y/z/ to /f it goes up three times.
    const TCase cases[] = {
        {"/a/b/", "/a/b/f", "f"},
        {"/a/b/", "/a/c/f", "../c/f"},
        {"/a/bc/", "/a/b/f", "../b/f"},
        {"/x/y/z/", "/f", "../../../f"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(RelativePath(c.From, c.To), c.Relative) << c.From << " " << c.To;
}

} // namespace
} // namespace ts
