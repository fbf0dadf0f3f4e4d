/*
 * Tests TFileReader and ReadWholeFile against files built in a temporary tree: ranged reads with
 * and without a known end, whole-file streaming through a caller's buffer with a length check, how
 * folders, FIFOs, symlinks and absent paths are handled, size-limited whole reads, and where a
 * file lies on disk. Each test builds its own TempTree, so no file carries over between tests.
 */
#include "engine/FileReading.h"

#include "fixtures/TempTree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace ts {
namespace {

// The reads check a size known from the walk through the lengths they return.
TEST(FileReadingTest, ReadsReportTheLengthsTheFileHas)
{
    test::TempTree tree;
    const std::string path = tree.File("ten", "0123456789");
    TFileReader reader(path);
    ASSERT_TRUE(reader.IsOpen());
    EXPECT_EQ(reader.Size(), 10);

    // ExpectedEnd is the size the caller believes the file has, -1 when unknown, and Read is what
    // ReadUpTo must return. "Tail" asks for 8 bytes at offset 6 of a 10-byte file, so only bytes 6
    // to 9 come back: 4. "PastTheEnd" starts at 12, beyond the 10 bytes, and gets 0.
    // "WhereTheFileGrew" claims an end of 9 yet still expects all 10 bytes.
    struct TCase {
        const char* Label;
        std::int64_t Offset;
        std::size_t Length;
        std::int64_t ExpectedEnd;
        std::int64_t Read;
    };
    const std::vector<TCase> cases = {
        {"WholeAndOneMore", 0, 11, 10, 10},       {"WholeAndOneMoreUnknownEnd", 0, 11, -1, 10},
        {"WhereTheFileGrew", 0, 11, 9, 10},       {"Part", 3, 4, -1, 4},
        {"PastTheEnd", 12, 4, -1, 0},             {"Tail", 6, 8, 10, 4},
    };
    // Sixteen bytes cover the largest length any case asks for, 11.
    std::vector<char> buffer(16);
    for (const TCase& c : cases)
        EXPECT_EQ(reader.ReadUpTo(c.Offset, std::span<char>(buffer.data(), c.Length), c.ExpectedEnd), c.Read) << c.Label;
    // ReadAt succeeds only when the whole span is filled: from 6 the four bytes 6 to 9 exist, from
    // 7 only three remain, so it returns false.
    EXPECT_TRUE(reader.ReadAt(6, std::span<char>(buffer.data(), 4)));
    EXPECT_EQ(std::string(buffer.data(), 4), "6789");
    EXPECT_FALSE(reader.ReadAt(7, std::span<char>(buffer.data(), 4)));
}

TEST(FileReadingTest, WholeReadsFailWhenTheLengthDiffers)
{
    test::TempTree tree;
    // Three full buffers plus 5 bytes, so the read takes several fills and ends with a short one.
    const std::string path = tree.SizedFile("big", 3 * TReadBuffer::kSize + 5, 1);
    const TReadBuffer buffer;
    const std::atomic<bool> go{false};
    for (const std::int64_t expected : {3 * static_cast<std::int64_t>(TReadBuffer::kSize) + 5, std::int64_t{-1}}) {
        std::int64_t seen = 0;
        TFileReader reader(path);
        // The callback sums the chunk lengths; an exact expected size and -1 must both succeed and
        // hand over every byte.
        EXPECT_TRUE(reader.ReadAll(buffer.Span(), expected, go, [&](const char*, std::size_t n) { seen += n; }));
        EXPECT_EQ(seen, 3 * static_cast<std::int64_t>(TReadBuffer::kSize) + 5);
    }
    // An expected length far too short (4) or one byte too long makes ReadAll return false.
    for (const std::int64_t expected : {std::int64_t{4}, 3 * static_cast<std::int64_t>(TReadBuffer::kSize) + 6}) {
        TFileReader reader(path);
        EXPECT_FALSE(reader.ReadAll(buffer.Span(), expected, go, [](const char*, std::size_t) {})) << expected;
    }
}

// Without a look-up on opening, what is no regular file must fail at the first read.
TEST(FileReadingTest, NoRegularFileGivesNoBytes)
{
    test::TempTree tree;
    tree.File("file", "content");
    tree.Folder("folder");
    tree.Fifo("pipe");
    tree.Symlink(tree.Path("file"), "link");
    std::vector<char> buffer(8);
    // A folder and a FIFO give size -1 and a read of -1, not bytes.
    for (const char* name : {"folder", "pipe"}) {
        TFileReader reader(tree.Path(name));
        EXPECT_EQ(reader.Size(), -1) << name;
        EXPECT_EQ(reader.ReadUpTo(0, buffer, 7), -1) << name;
    }
    // A symlink, even to a regular file, and a path that does not exist both fail to open.
    EXPECT_FALSE(TFileReader(tree.Path("link")).IsOpen());
    EXPECT_FALSE(TFileReader(tree.Path("missing")).IsOpen());
}

TEST(FileReadingTest, WholeFilesUpToALimit)
{
    test::TempTree tree;
    tree.File("ten", "0123456789");
    tree.File("empty", "");
    tree.Folder("folder");
    tree.Symlink(tree.Path("ten"), "link");
    struct TCase {
        const char* Name;
        std::int64_t Limit;
        std::optional<std::string> Bytes;
    };
    // The limit is inclusive: ten bytes with limit 10 are read, with limit 9 nothing is; an empty
    // file with limit 0 gives an empty string, not nullopt.
    const std::vector<TCase> cases = {
        {"ten", 10, "0123456789"}, {"ten", 9, std::nullopt},   {"empty", 0, ""},
        {"folder", 10, std::nullopt}, {"link", 10, std::nullopt}, {"missing", 10, std::nullopt},
    };
    for (const TCase& c : cases) {
        const std::optional<TWholeFile> file = ReadWholeFile(tree.Path(c.Name), c.Limit);
        // ASSERT ends the test on a mismatch, so *c.Bytes below is only read when both sides hold
        // a value.
        ASSERT_EQ(file.has_value(), c.Bytes.has_value()) << c.Name << " " << c.Limit;
        if (file) {
            EXPECT_EQ(std::string(file->Bytes().data(), file->Bytes().size()), *c.Bytes) << c.Name;
        }
    }
}

// Files written to disk have places, and two files have two places.
TEST(FileReadingTest, PhysicalOffsetOfFilesOnDisk)
{
    test::TempTree tree;
    std::vector<std::optional<std::uint64_t>> places;
    for (const char* name : {"first", "second"}) {
        // 64 KiB filled with the name's first letter, so the two files differ.
        const std::string path = tree.SizedFile(name, 64 * 1024, name[0]);
        const int fd = open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(fsync(fd), 0); // a place is chosen when the data is written out
        close(fd);
        places.push_back(TFileReader(path).PhysicalOffset());
    }
    // When the file system gives no place for the first file the test is skipped; otherwise the
    // second must have one too, and a different one.
    if (!places[0])
        GTEST_SKIP() << "the file system of " << tree.Root() << " does not tell where files lie";
    ASSERT_TRUE(places[1]);
    EXPECT_NE(*places[0], *places[1]);
    // A path that does not exist has no place.
    EXPECT_FALSE(TFileReader(tree.Path("missing")).PhysicalOffset());
}

} // namespace
} // namespace ts
