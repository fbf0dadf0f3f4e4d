// The fingerprint store: what it keeps, when a file is read again, damaged store
// files, two writers, pruning, and searches that agree with and without it.

#include "engine/FingerprintStore.h"
#include "engine/GroupRows.h"
#include "engine/SearchOptions.h"
#include "engine/SearchSequence.h"
#include "engine/UsePropertyFile.h"
#include "filter/SearchFilter.h"
#include "fixtures/FakeMedia.h"
#include "fixtures/RecordingProgress.h"
#include "fixtures/TempTree.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace ts {
namespace {

namespace fs = std::filesystem;
using test::TempTree;
using test::TFakeMedia;
using test::TRecordingProgress;

// Seconds in a day, used to move the store's clock.
constexpr std::int64_t kDay = 24 * 60 * 60;

// Files of the store's folder whose names start with the prefix.
std::vector<std::string> FilesStartingWith(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(prefix))
            names.push_back(entry.path().filename().string());
    return names;
}

// Sets both access and modification time to the given seconds with zero nanoseconds.
void SetModified(const std::string& path, std::int64_t seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::string Repeated(char c, std::size_t size)
{
    return std::string(size, c);
}

// Installs media_ as the media readers for the life of each test and turns the store on at a path
// in a separate cache tree, so the store's files are never among the searched files. The
// destructor resets the readers to nullptr so later tests do not reach a destroyed fake.
class FingerprintSearchTest : public testing::Test {
protected:
    FingerprintSearchTest()
    {
        SetMediaReaders(&media_);
        list_.Fingerprints.Use = true;
        list_.Fingerprints.File = StorePath();
    }
    ~FingerprintSearchTest() override { SetMediaReaders(nullptr); }

    std::string StorePath() const { return cache_.Path("fingerprints.db"); }

    // Searches the tree; the files taken from the store.
    std::int64_t Search(std::initializer_list<int> methods)
    {
        // A fresh TRecordingProgress per call makes FromStore and Warnings describe this search
        // only.
        TMethodSet set;
        for (const int method : methods)
            set.Include(method);
        list_.SetRequest(set, {tree_.Root()}, false, "", {});
        progress_ = TRecordingProgress();
        RunFileSearch(list_, nullptr, rows_, progress_);
        return progress_.FromStore;
    }

    // Per method, the groups as sets of names relative to the tree.
    std::map<int, std::set<std::set<std::string>>> Groups() const
    {
        // Group numbers are dropped and only the sets of names kept, so comparisons do not depend
        // on how groups are numbered; files with a group below 0 belong to none.
        std::map<int, std::set<std::set<std::string>>> result;
        for (int method = kFirstMethod; method <= kLastMethod; ++method) {
            std::map<std::int32_t, std::set<std::string>> groups;
            for (std::int32_t i = 0; i < list_.Count(); ++i)
                if (const std::int32_t group = list_[i].Viewed.GroupOf(method); group >= 0)
                    groups[group].insert(list_.FullPath(i).substr(tree_.Root().size()));
            for (const auto& [number, names] : groups)
                result[method].insert(names);
        }
        return result;
    }

    TempTree tree_;
    TempTree cache_;
    TFakeMedia media_;
    TSearchFilter filter_;
    TSearchOptions options_;
    TUseFileList list_{filter_, options_};
    TGroupRows rows_;
    TRecordingProgress progress_;
};

// Small files are hashed whole by the first stage, larger ones by their ends first.
TEST_F(FingerprintSearchTest, AFileIsReadAgainWhenAnyPartOfItsKeyChanged)
{
    // TakenSecondTime counts the files the second search takes from the store. With "a" changed,
    // only "b" and "c" are taken: 2. When "a" grows to the size of "d", "d" was never read in the
    // first search because its size was unique, and "a" has a new key, so again 2.
    struct TCase {
        const char* Name;
        std::size_t Size;
        // Changes "a" (or leaves it); afterwards "a" holds the content given back.
        std::function<std::string(TempTree&, const std::string& content)> Change;
        std::int64_t TakenSecondTime;
    };
    // utimensat puts back access and modification times, which itself sets a new change time; size
    // and modification time then match the stored key and only the change time does not.
    const auto rewriteKeepingTimes = [](TempTree& tree, const std::string& content) {
        // The same size and modification time, other bytes: only the change time differs.
        const std::string other = Repeated('z', content.size());
        struct stat before {};
        stat(tree.Path("a").c_str(), &before);
        tree.File("a", other);
        const timespec times[2] = {before.st_atim, before.st_mtim};
        utimensat(AT_FDCWD, tree.Path("a").c_str(), times, 0);
        return other;
    };
    // Rename gives "a" a new node, so the inode and change time differ while size and modification
    // time match.
    const auto replaceByRename = [](TempTree& tree, const std::string& content) {
        // A new node with the old times and other bytes.
        const std::string other = Repeated('y', content.size());
        struct stat before {};
        stat(tree.Path("a").c_str(), &before);
        tree.File("new", other);
        const timespec times[2] = {before.st_atim, before.st_mtim};
        utimensat(AT_FDCWD, tree.Path("new").c_str(), times, 0);
        std::rename(tree.Path("new").c_str(), tree.Path("a").c_str());
        return other;
    };
    const auto grow = [](TempTree& tree, const std::string& content) {
        // As long as "d", which has been there all along.
        tree.File("a", content + "!");
        return content + "!";
    };
    // Only the modification time moves; the bytes are the same, yet "a" is read again: 2 taken.
    const auto touch = [](TempTree& tree, const std::string& content) {
        SetModified(tree.Path("a"), 1'000'000'000);
        return content;
    };
    const std::vector<TCase> cases = {
        {"unchanged", 100'000, [](TempTree&, const std::string& content) { return content; }, 3},
        {"unchanged small", 1000, [](TempTree&, const std::string& content) { return content; }, 3},
        {"modified time", 100'000, touch, 2},
        {"rewritten, times set back", 100'000, rewriteKeepingTimes, 2},
        {"rewritten small, times set back", 1000, rewriteKeepingTimes, 2},
        {"replaced by rename", 100'000, replaceByRename, 2},
        {"size", 100'000, grow, 2},
    };
    // Each case uses its own tree and store, so entries from earlier cases are never found.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TempTree tree;
        TempTree cache;
        list_.Fingerprints.File = cache.Path("fingerprints.db");
        const std::string content = Repeated('x', c.Size);
        for (const char* name : {"a", "b", "c"})
            tree.File(name, content);
        tree.File("d", content + "!"); // its size is unique until "a" grows
        TMethodSet methods;
        methods.Include(smContent);
        list_.SetRequest(methods, {tree.Root()}, false, "", {});
        TRecordingProgress first;
        RunFileSearch(list_, nullptr, rows_, first);
        // The first search starts with an empty store, so nothing is taken from it.
        EXPECT_EQ(first.FromStore, 0);

        const std::string now = c.Change(tree, content);
        list_.SetRequest(methods, {tree.Root()}, false, "", {});
        TRecordingProgress second;
        RunFileSearch(list_, nullptr, rows_, second);
        EXPECT_EQ(second.FromStore, c.TakenSecondTime);
        // The groups follow the bytes now on disk.
        std::map<std::int32_t, std::set<std::string>> groups;
        for (std::int32_t i = 0; i < list_.Count(); ++i)
            if (list_[i].Viewed.GroupOf(smContent) >= 0)
                groups[list_[i].Viewed.GroupOf(smContent)].insert(std::string(list_[i].Item.FileName));
        // Unchanged bytes keep "a", "b" and "c" together; grown bytes pair "a" with "d"; other
        // bytes leave "a" alone, so only "b" and "c" form a group.
        std::set<std::set<std::string>> expected;
        if (now == content)
            expected = {{"a", "b", "c"}};
        else if (now == content + "!")
            expected = {{"a", "d"}, {"b", "c"}};
        else
            expected = {{"b", "c"}};
        std::set<std::set<std::string>> found;
        for (const auto& [number, names] : groups)
            found.insert(names);
        EXPECT_EQ(found, expected);
    }
}

// Keys are the walk's: a file rewritten after the walk, before its read, is kept under
// the change time the walk saw, so the next search does not take the bytes read for
// the old key's content on trust, and reads it again.
TEST_F(FingerprintSearchTest, AFileRewrittenBetweenTheWalkAndItsReadIsReadAgainNextTime)
{
    const std::string content = Repeated('x', 100'000);
    for (const char* name : {"a", "b", "c"})
        tree_.File(name, content);
    TMethodSet methods;
    methods.Include(smContent);
    list_.SetRequest(methods, {tree_.Root()}, false, "", {});
    TRecordingProgress first;
    list_.Collect(nullptr, first);
    struct stat before {};
    ASSERT_EQ(stat(tree_.Path("a").c_str(), &before), 0);
    tree_.File("a", Repeated('z', content.size()));
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, tree_.Path("a").c_str(), times, 0), 0);
    // Collect, then MarkUniqueSizes and ReadProperties, run the search's steps one by one so "a"
    // can be rewritten after the walk and before its bytes are read.
    list_.MarkUniqueSizes();
    list_.ReadProperties(first);

    // "b" and "c" come from the store; "a" is read again and groups with nothing.
    EXPECT_EQ(Search({smContent}), 2);
    EXPECT_EQ(Groups()[smContent], (std::set<std::set<std::string>>{{"b", "c"}}));
}

TEST(FingerprintStoreTest, AnEntryAnswersOnlyItsWholeKey)
{
    TempTree cache;
    TFingerprintStore store(cache.Path("fingerprints.db"), {});
    // Device, inode, size and nanosecond modification and change times, in the order the cases
    // below change them.
    const TFingerprintKey key{2049, 77, 5000, 1'700'000'000'123'456'789, 1'700'000'001'000'000'001};
    TFingerprint values;
    values.Partial = 0x1234;
    // ~0ull sets every bit, so the value must come back whole.
    values.Whole = {~0ull, 42};
    store.Put(key, values);
    store.Flush();
    const std::optional<TFingerprint> found = store.Find(key);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Partial, values.Partial);
    EXPECT_EQ(found->Whole, values.Whole);
    // Image and Tag were never put, so they stay empty.
    EXPECT_FALSE(found->Image);
    EXPECT_FALSE(found->Tag);

    struct TCase {
        const char* Part;
        std::function<void(TFingerprintKey&)> Change;
    };
    // Each case moves one part of the key by one, and any such change must miss.
    const std::vector<TCase> cases = {
        {"device", [](TFingerprintKey& k) { ++k.Device; }},
        {"inode", [](TFingerprintKey& k) { ++k.Inode; }},
        {"size", [](TFingerprintKey& k) { ++k.Size; }},
        {"modified", [](TFingerprintKey& k) { ++k.ModifiedNs; }},
        {"changed", [](TFingerprintKey& k) { ++k.ChangedNs; }},
    };
    for (const TCase& c : cases) {
        TFingerprintKey other = key;
        c.Change(other);
        EXPECT_FALSE(store.Find(other)) << c.Part;
    }
}

TEST(FingerprintStoreTest, PartsWrittenLaterJoinTheEntryUntilItsKeyChanges)
{
    TempTree cache;
    TFingerprintStore store(cache.Path("fingerprints.db"), {});
    const TFingerprintKey key{1, 2, 3, 4, 5};
    TFingerprint partial;
    partial.Partial = 9;
    store.Put(key, partial);
    TFingerprint tagged;
    tagged.Tag = TMusicTag{"Song", "Artist", "Album", 180.5, 320};
    store.Put(key, tagged);
    TDataImage image;
    image.CRC = 12345;
    image.Cells[9][7] = {200, 300};
    TFingerprint pictured;
    pictured.Image = image;
    store.Put(key, pictured);
    TFingerprint summed;
    summed.Checksums = TContentChecksums{-77, *TMd5Digest::FromText("0123456789abcdef0123456789ABCDEF")};
    store.Put(key, summed);
    // A later Put adds its parts to the entry; parts it lacks stay as they were.
    store.Put(key, partial); // without checksums: they stay
    store.Flush();
    std::optional<TFingerprint> found = store.Find(key);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Partial, 9u);
    ASSERT_TRUE(found->Checksums);
    EXPECT_EQ(found->Checksums->Code, -77);
    // The digest was given with lowercase letters and comes back in uppercase.
    EXPECT_EQ(found->Checksums->MD5.Text(), "0123456789ABCDEF0123456789ABCDEF");
    ASSERT_TRUE(found->Tag);
    EXPECT_EQ(found->Tag->SongName, "Song");
    EXPECT_EQ(found->Tag->Album, "Album");
    EXPECT_EQ(found->Tag->Duration, 180.5);
    ASSERT_TRUE(found->Image);
    EXPECT_EQ(found->Image->CRC, 12345);
    EXPECT_EQ(found->Image->Cells[9][7].Count, 300);

    // The node with another key: nothing of the old entry stays.
    TFingerprintKey changed = key;
    // Same device and inode, another change time: the Put replaces the entry, and the old key
    // finds nothing.
    changed.ChangedNs = 6;
    TFingerprint whole;
    whole.Whole = {1, 2};
    store.Put(changed, whole);
    store.Flush();
    found = store.Find(changed);
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->Partial);
    EXPECT_FALSE(found->Checksums);
    EXPECT_FALSE(found->Tag);
    EXPECT_FALSE(found->Image);
    EXPECT_FALSE(store.Find(key));
}

// A store file that cannot be used: written over the path before the search.
TEST_F(FingerprintSearchTest, ADamagedStoreIsSetAsideWithOneWarningAndANewOneStarted)
{
    // 3000 entries make a file longer than the 4196 bytes the truncated case cuts it to.
    const auto fillStore = [this] {
        TFingerprintStore store(StorePath(), {});
        for (std::uint64_t inode = 1; inode <= 3000; ++inode) {
            TFingerprint values;
            values.Whole = {inode, inode};
            store.Put({1, inode, 1, 1, 1}, values);
        }
        store.Flush();
    };
    // The warning names why the store could not be used: SQLite's message, or its own words.
    struct TCase {
        const char* Name;
        std::function<void()> Write;
        // Every case expects Other except the foreign database, which expects FingerprintForeign.
        TErrorCode Cause = TErrorCode::Other;
    };
    const std::vector<TCase> cases = {
        {"truncated", [&] {
             fillStore();
             fs::resize_file(StorePath(), 4096 + 100);
         }},
        {"random bytes", [&] {
             // A fixed seed gives the same bytes on every run.
             std::mt19937 random(7);
             std::string bytes(20000, '\0');
             for (char& c : bytes)
                 c = static_cast<char>(random());
             std::ofstream(StorePath(), std::ios::binary) << bytes;
         }},
        {"a header and garbage", [&] {
             // The 16-byte SQLite file header followed by 5000 bytes of 0xff.
             std::ofstream(StorePath(), std::ios::binary) << std::string("SQLite format 3\0", 16) << Repeated('\xff', 5000);
         }},
        {"another program's database", [&] {
             // A well-formed SQLite database holding only a table of its own.
             sqlite3* db = nullptr;
             sqlite3_open(StorePath().c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE notes(id INTEGER, text TEXT); INSERT INTO notes VALUES(1, 'kept');", nullptr,
                          nullptr, nullptr);
             sqlite3_close(db);
         }, TErrorCode::FingerprintForeign},
    };
    // "a" and "b" are equal; "c" has the same size and other bytes, so all three are read.
    tree_.File("a", Repeated('q', 70'000));
    tree_.File("b", Repeated('q', 70'000));
    tree_.File("c", Repeated('r', 70'000));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The store and any copies set aside by the previous case are removed so the counts below
        // start from zero.
        for (const std::string& name : FilesStartingWith(cache_.Root(), "fingerprints.db"))
            fs::remove(cache_.Path(name));
        c.Write();
        Search({smContent});
        ASSERT_EQ(progress_.Warnings.size(), 1u);
        const TCodedText& warning = progress_.Warnings[0];
        EXPECT_EQ(warning.Code, TErrorCode::FingerprintSetAside);
        ASSERT_TRUE(warning.Cause);
        EXPECT_EQ(warning.Cause->Code, c.Cause);
        EXPECT_FALSE(warning.Cause->English().empty());
        EXPECT_EQ(Groups()[smContent], (std::set<std::set<std::string>>{{"a", "b"}}));
        const std::vector<std::string> aside = FilesStartingWith(cache_.Root(), "fingerprints.db.damaged-");
        // Exactly one file is set aside, not counting its "-wal" companion.
        EXPECT_EQ(std::count_if(aside.begin(), aside.end(), [](const std::string& n) { return !n.ends_with("-wal"); }), 1);
        // The new store was written and answers the next search.
        EXPECT_EQ(Search({smContent}), 3);
        EXPECT_TRUE(progress_.Warnings.empty());
        EXPECT_EQ(Groups()[smContent], (std::set<std::set<std::string>>{{"a", "b"}}));
    }
}

// Saving a result reads Code and MD5 of the files that have only the search's stand-in;
// the store keeps them for the next search of the same files.
TEST_F(FingerprintSearchTest, ChecksumsReadOnceAreTakenFromTheStoreNextTime)
{
    const std::string content = Repeated('m', 5000);
    tree_.File("a", content);
    tree_.File("b", content);
    tree_.File("c", Repeated('n', 5000));
    // CompleteChecksums fills in Code and MD5 after the search.
    const auto search = [&] {
        Search({smContent});
        list_.CompleteChecksums(progress_);
    };
    const auto indexOf = [&](const std::string& name) {
        for (std::int32_t i = 0; i < list_.Count(); ++i)
            if (list_.FullPath(i) == tree_.Path(name))
                return i;
        ADD_FAILURE() << name;
        // After the failure, index 0 lets the test go on.
        return 0;
    };
    search();
    const TContentChecksums real{list_[indexOf("a")].Item.Code, list_[indexOf("a")].Item.MD5};
    ASSERT_FALSE(real.MD5.IsStandIn());
    ASSERT_FALSE(real.MD5.Empty());
    // What the store holds is what the next search gives both files: a made-up value
    // shows that nothing was read.
    const TContentChecksums madeUp{12345, *TMd5Digest::FromText("00112233445566778899AABBCCDDEEFF")};
    {
        TFingerprintStore store(StorePath(), {});
        for (const char* name : {"a", "b"}) {
            // FingerprintKeysOf takes list indices; with one index, front() is that file's key.
            const std::optional<TFingerprintKey> key = FingerprintKeysOf(list_, std::vector<std::int32_t>{indexOf(name)}).front();
            ASSERT_TRUE(key);
            const std::optional<TFingerprint> found = store.Find(*key);
            ASSERT_TRUE(found && found->Checksums) << name;
            EXPECT_EQ(found->Checksums->Code, real.Code);
            EXPECT_EQ(found->Checksums->MD5, real.MD5);
            TFingerprint values;
            values.Checksums = madeUp;
            store.Put(*key, values);
        }
        store.Flush();
    }
    // Both files now hold the made-up values, so their checksums came from the store, not from
    // reading.
    search();
    for (const char* name : {"a", "b"}) {
        EXPECT_EQ(list_[indexOf(name)].Item.Code, madeUp.Code) << name;
        EXPECT_EQ(list_[indexOf(name)].Item.MD5, madeUp.MD5) << name;
    }
}

// A store written before Code and MD5 were kept: its entries stay and it takes them.
TEST(FingerprintStoreTest, AStoreWithoutChecksumColumnsIsExtended)
{
    TempTree cache;
    const std::string path = cache.Path("fingerprints.db");
    // A store in the older layout, without checksum columns, written by hand with the application
    // id and user version 1 that the store reads.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode = WAL;"
                           "CREATE TABLE fingerprints(device INTEGER NOT NULL, inode INTEGER NOT NULL, "
                           "size INTEGER NOT NULL, modified INTEGER NOT NULL, changed INTEGER NOT NULL, "
                           "seen INTEGER NOT NULL, partial INTEGER, whole BLOB, image BLOB, tagged INTEGER, "
                           "title TEXT, artist TEXT, album TEXT, duration REAL, bitrate REAL, UNIQUE(device, inode));"
                           "CREATE INDEX fingerprints_seen ON fingerprints(seen);"
                           "INSERT INTO fingerprints(device, inode, size, modified, changed, seen, partial) "
                           "VALUES(1, 2, 3, 4, 5, strftime('%s', 'now'), 42);"
                           "PRAGMA application_id = 1414743632; PRAGMA user_version = 1;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    std::vector<std::string> warnings;
    // The callback gathers any warning; there must be none.
    TFingerprintStore store(path, [&](const TCodedText& message) { warnings.push_back(message.English()); });
    const TFingerprintKey key{1, 2, 3, 4, 5};
    std::optional<TFingerprint> found = store.Find(key);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Partial, 42u);
    TFingerprint values;
    values.Checksums = TContentChecksums{7, *TMd5Digest::FromText("FFEEDDCCBBAA99887766554433221100")};
    store.Put(key, values);
    store.Flush();
    found = store.Find(key);
    ASSERT_TRUE(found && found->Checksums);
    EXPECT_EQ(found->Checksums->Code, 7);
    EXPECT_EQ(found->Partial, 42u);
    EXPECT_TRUE(warnings.empty());
    // Nothing is set aside: the older layout is extended, not treated as damaged.
    EXPECT_TRUE(FilesStartingWith(cache.Root(), "fingerprints.db.damaged-").empty());
}

TEST_F(FingerprintSearchTest, WithoutTheStoreNothingIsWritten)
{
    tree_.File("a", "same");
    tree_.File("b", "same");
    list_.Fingerprints.Use = false;
    Search({smContent, smImage, smMusicTag});
    EXPECT_FALSE(test::Exists(StorePath()));
    // Neither the store nor any file beside it whose name starts with "fingerprints" is created.
    EXPECT_TRUE(FilesStartingWith(cache_.Root(), "fingerprints").empty());
}

TEST_F(FingerprintSearchTest, AStoreThatCannotBeCreatedLeavesTheSearchAsItWas)
{
    tree_.File("a", "same");
    tree_.File("b", "same");
    // A path below a regular file cannot be created; the warning names that path and the search
    // still groups "a" and "b".
    list_.Fingerprints.File = tree_.Path("a/fingerprints.db"); // under a file
    Search({smContent});
    ASSERT_EQ(progress_.Warnings.size(), 1u);
    EXPECT_EQ(progress_.Warnings[0].Code, TErrorCode::FingerprintCannotOpen);
    EXPECT_EQ(progress_.Warnings[0].Parts.at(0), tree_.Path("a/fingerprints.db"));
    EXPECT_EQ(Groups()[smContent], (std::set<std::set<std::string>>{{"a", "b"}}));
}

TEST(FingerprintStoreTest, TwoConnectionsWritingAtOnceLoseNothing)
{
    TempTree cache;
    const std::string path = cache.Path("fingerprints.db");
    // Both open before either writes: the second sees the first's new file.
    TFingerprintStore first(path, {});
    // Two stores on one path, each written by its own thread.
    TFingerprintStore second(path, {});
    constexpr std::uint64_t kEach = 5000;
    const auto write = [](TFingerprintStore& store, std::uint64_t device) {
        for (std::uint64_t inode = 1; inode <= kEach; ++inode) {
            TFingerprint values;
            values.Partial = inode;
            store.Put({device, inode, 1, 1, 1}, values);
            // A flush every 250 puts, 20 per writer, so the two writers' transactions interleave.
            if (inode % 250 == 0)
                store.Flush();
        }
        store.Flush();
    };
    std::thread other([&] { write(second, 2); });
    write(first, 1);
    other.join();
    EXPECT_TRUE(first.Usable());
    EXPECT_TRUE(second.Usable());
    // 2 times 5000: 10,000 entries, none lost.
    EXPECT_EQ(first.Stats().Entries, static_cast<std::int64_t>(2 * kEach));
    EXPECT_EQ(second.Find({2, kEach, 1, 1, 1})->Partial, kEach);
    EXPECT_EQ(first.Find({1, 1, 1, 1, 1})->Partial, 1u);
}

TEST(FingerprintStoreTest, OldEntriesGoOnlyFromMountedDevices)
{
    TempTree cache;
    TFingerprintStore store(cache.Path("fingerprints.db"), {});
    std::int64_t now = 1'700'000'000;
    // The store reads its time through Clock, so the test moves time by changing now.
    store.Clock = [&now] { return now; };
    const std::uint64_t mounted = 64;
    const std::uint64_t unplugged = 65;
    TFingerprint values;
    values.Partial = 1;
    // Two entries on the mounted device and one on the other, all seen at the start.
    for (const std::uint64_t inode : {1, 2})
        store.Put({mounted, inode, 1, 1, 1}, values);
    store.Put({unplugged, 1, 1, 1, 1}, values);
    store.Flush();
    // A hit counts as seen: the second entry is found again on day 89.
    now += 89 * kDay;
    // This hit on day 89 marks inode 2 as seen; on day 91 inode 1 is 91 days unseen and goes,
    // inode 2 was seen two days ago and stays.
    ASSERT_TRUE(store.Find({mounted, 2, 1, 1, 1}));
    now += 2 * kDay;

    // A 90-day age and a 1 GiB size limit this small store is far below, with only the first
    // device listed as mounted.
    store.Prune(TFingerprintLimits{90, std::int64_t{1} << 30}, {mounted});
    EXPECT_FALSE(store.Find({mounted, 1, 1, 1, 1})) << "91 days unseen on a mounted device";
    EXPECT_TRUE(store.Find({unplugged, 1, 1, 1, 1})) << "its medium is not plugged in";
    EXPECT_TRUE(store.Find({mounted, 2, 1, 1, 1}));
}

TEST(FingerprintStoreTest, AStoreOverItsSizeLosesTheOldestSeenFirst)
{
    TempTree cache;
    const std::string path = cache.Path("fingerprints.db");
    TFingerprintStore store(path, {});
    std::int64_t now = 1'700'000'000;
    store.Clock = [&now] { return now; };
    TDataImage image;
    image.CRC = 1;
    // The clock moves one second after each 100 entries, giving 40 batches with rising seen times.
    for (std::uint64_t inode = 1; inode <= 4000; ++inode) {
        TFingerprint values;
        values.Image = image;
        store.Put({1, inode, 1, 1, 1}, values);
        if (inode % 100 == 0) {
            store.Flush();
            ++now;
        }
    }
    store.Flush();
    // The store holds more than 4 MiB before pruning.
    ASSERT_GT(store.Stats().Bytes, 4 << 20);
    constexpr std::int64_t kLimit = 1 << 20;
    store.Prune(TFingerprintLimits{90, kLimit}, {});
    const TFingerprintStats stats = store.Stats();
    // Pruning brings it within 1 MiB plus 64 KiB, keeping the newest entry, inode 4000, and
    // dropping the oldest, inode 1.
    EXPECT_LE(stats.Bytes, kLimit + (64 << 10));
    EXPECT_GT(stats.Entries, 0);
    EXPECT_TRUE(store.Find({1, 4000, 1, 1, 1}));
    EXPECT_FALSE(store.Find({1, 1, 1, 1, 1}));
    // Clear empties it.
    store.Clear();
    EXPECT_EQ(store.Stats().Entries, 0);
}

// A random tree of copies, near copies and pictures and tracks: the groups of every
// method agree with and without the store, and the second search reads nothing.
TEST_F(FingerprintSearchTest, GroupsWithAndWithoutTheStoreAreEqual)
{
    // A fixed seed gives the same tree on every run.
    std::mt19937 random(11);
    const std::vector<std::size_t> sizes = {1, 100, 4096, 65'536, 65'537, 70'000, 200'000};
    std::vector<std::string> contents;
    for (int n = 0; n < 25; ++n) {
        std::string content(sizes[random() % sizes.size()], '\0');
        // Bytes from only three letters make equal contents likely.
        for (char& c : content)
            c = static_cast<char>('a' + random() % 3);
        contents.push_back(content);
        // A near copy: same ends, one byte other in the middle.
        if (content.size() > 10'000 && random() % 2 == 0) {
            std::string near = content;
            near[near.size() / 2] = 'x';
            contents.push_back(near);
        }
    }
    const std::vector<std::string> extensions = {".bin", ".png", ".mp3"};
    // 120 files in four folders, each with a random extension and a content drawn from the list,
    // so many are copies.
    for (int n = 0; n < 120; ++n)
        tree_.File("f" + std::to_string(random() % 4) + "/" + std::to_string(n) + extensions[random() % 3],
                   contents[random() % contents.size()]);
    const std::initializer_list<int> methods = {smContent, smImage, smMusicTag, smProperty};

    // A search without the store gives the reference groups and the decode count.
    list_.Fingerprints.Use = false;
    Search(methods);
    const auto without = Groups();
    const int rendersWithout = media_.Renders;
    list_.Fingerprints.Use = true;
    // The first search with the store finds it empty, takes nothing and must give the same groups.
    EXPECT_EQ(Search(methods), 0);
    EXPECT_EQ(Groups(), without);
    const int renders = media_.Renders;
    // The second search takes files from the store, and Renders stays as it was.
    const std::int64_t taken = Search(methods);
    EXPECT_EQ(Groups(), without);
    EXPECT_GT(taken, 0);
    EXPECT_EQ(media_.Renders, renders) << "no picture decoded again";
    EXPECT_GT(rendersWithout, 0);
    // Each method found at least one group, so the comparisons above are not of empty maps.
    for (const auto& [method, groups] : without)
        EXPECT_FALSE(groups.empty()) << method;
}

} // namespace
} // namespace ts
