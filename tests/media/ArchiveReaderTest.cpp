// ZIP archives are written here with libarchive's writer; RAR archives come from
// the samples in fixtures/rar.

#include "media/ArchiveReader.h"

#include "engine/ArchiveKinds.h"
#include "media/MediaModule.h"

#include "engine/Progress.h"
#include "engine/SearchOptions.h"
#include "engine/UsePropertyFile.h"
#include "filter/SearchFilter.h"
#include "fixtures/CollectedLines.h"
#include "fixtures/ArchiveBytes.h"
#include "fixtures/FakeSecretStore.h"
#include "results/FileActions.h"
#include "results/StayingCopy.h"
#include "fixtures/TempTree.h"
#include "shell/Settings.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace ts::arc {
namespace {

using TListing = std::vector<std::pair<std::string, std::int64_t>>;

// Flattens a TArcListing into name/size pairs so that the result can be compared with EXPECT_EQ
// against an expected list or the sink's record. The listing's State is dropped, and tests check
// it separately.
TListing Listing(const TArcListing& listed)
{
    TListing listing;
    for (const TArcItem& item : listed.Members)
        listing.emplace_back(item.ArcName, item.ArcSize);
    return listing;
}

// Only builds the path under the fixtures directory; it does not check that the sample exists.
std::string RarSample(const std::string& name)
{
    return std::string(TWINSIFTER_FIXTURES_DIR) + "/rar/" + name;
}

// Output depends only on size and seed, so every run writes the same member bytes. The cast keeps
// the low byte of each 32-bit mt19937 value.
std::string RandomBytes(std::size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    std::mt19937 random(seed);
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

using test::ArchiveBytes;
using test::TEntrySpec;

// Holds one member as the sink saw it. Position is the index passed to Begin, Blocks counts the
// Data calls, Ended is set by End, and Complete is End's argument.
struct TMemberRead {
    std::size_t Position = 0;
    TArcItem Item;
    std::string Bytes;
    int Blocks = 0;
    bool Ended = false;
    bool Complete = false;
};

// Records the reader's callbacks and checks their order: Begin only after the previous member
// ended, and Data and End only while a member is open. A cancelAfterBlocks of -1 never cancels; N
// cancels once N Data blocks have arrived in total.
class TRecordingSink final : public TMemberSink {
public:
    explicit TRecordingSink(int cancelAfterBlocks = -1) : cancelAfterBlocks_(cancelAfterBlocks) {}

    void Begin(std::size_t member, const TArcItem& item) override
    {
        // A failure here means the reader opened a new member without closing the previous one.
        EXPECT_TRUE(Members.empty() || Members.back().Ended) << "Begin before End";
        Members.push_back({member, item, {}, 0, false, false});
    }
    void Data(std::span<const char> bytes) override
    {
        // An ASSERT in a void function returns from Data only; the test is marked failed and keeps
        // running.
        ASSERT_FALSE(Members.empty());
        ASSERT_FALSE(Members.back().Ended);
        Members.back().Bytes.append(bytes.data(), bytes.size());
        ++Members.back().Blocks;
        // This counter spans all members, unlike Blocks, so cancellation can fall inside any
        // member.
        ++blocks_;
    }
    void End(bool complete) override
    {
        ASSERT_FALSE(Members.empty());
        ASSERT_FALSE(Members.back().Ended);
        Members.back().Ended = true;
        Members.back().Complete = complete;
    }
    // With 1, this is false until the first Data block arrives and true after it. With 0, it is
    // true before anything is read.
    bool Cancelled() const override { return cancelAfterBlocks_ >= 0 && blocks_ >= cancelAfterBlocks_; }

    TListing Listing() const
    {
        TListing listing;
        for (const TMemberRead& member : Members)
            listing.emplace_back(member.Item.ArcName, member.Item.ArcSize);
        return listing;
    }
    std::vector<bool> Completes() const
    {
        std::vector<bool> completes;
        for (const TMemberRead& member : Members)
            completes.push_back(member.Complete);
        return completes;
    }

    std::vector<TMemberRead> Members;

private:
    int cancelAfterBlocks_;
    int blocks_ = 0;
};

// Reads every member and checks that positions run 0, 1, 2 with no gaps and that every begun
// member also got End. The sink is returned for further checks.
TRecordingSink ReadAll(const std::string& path)
{
    TRecordingSink sink;
    ReadArchiveMembers(path, sink);
    for (std::size_t i = 0; i < sink.Members.size(); ++i) {
        EXPECT_EQ(sink.Members[i].Position, i) << path;
        EXPECT_TRUE(sink.Members[i].Ended) << path;
    }
    return sink;
}

class ArchiveReaderTest : public ::testing::Test {
protected:
    // Runs once before every test in the suite. When the settings file already resolves under the
    // temp path, it returns early so that values other tests stored there stay in place.
    static void SetUpTestSuite()
    {
        // Keep the user's real configuration out of reach, unless other tests of
        // this program already moved the store somewhere temporary (their values stay).
        if (QSettings("Quillbrook", "Twin Sifter 3.8").fileName().startsWith(QDir::tempPath()))
            return;
        // The directory is static, so it lives until the process ends and the settings paths set
        // below keep pointing at an existing folder after the suite finishes.
        static QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        // Both the environment variable and QSettings' own user-scope path are moved to the
        // temporary folder, so each lookup route lands in the same place.
        setenv("XDG_CONFIG_HOME", home.path().toLocal8Bit().constData(), 1);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
    }

    // Each test installs the media readers and starts with no password stored in the settings.
    void SetUp() override
    {
        SetMediaReaders(TwinSifterMediaReaders());
        ForgetPassword();
    }
    // Detaches the password store because the tests install a FakeSecretStore that is destroyed
    // before the next test. The settings key is cleared again so that no later test sees a
    // password left behind.
    void TearDown() override
    {
        SetPasswordStore(nullptr);
        ForgetPassword();
    }

    // kArchivePasswordName is read through data() and size(), so no terminating NUL is needed. The
    // name is taken as Latin-1 to build the settings key.
    static QString PasswordName()
    {
        return QString::fromLatin1(kArchivePasswordName.data(), static_cast<qsizetype>(kArchivePasswordName.size()));
    }
    // Removes only the password key from the same organization/application settings that the tests
    // read.
    static void ForgetPassword() { QSettings("Quillbrook", "Twin Sifter 3.8").remove(PasswordName()); }

    test::TempTree tree_;
};

TEST_F(ArchiveReaderTest, ArchiveKindsFollowExtensionAndKinds)
{
    // Garbage contents show that ZIP and RAR are told apart by the last extension alone, in any
    // letter case, without opening the file.
    const std::string garbage(100, 'x');
    struct TCase {
        const char* Name;
        bool Zip;
        bool Rar;
    };
    // Not opened for these: even garbage with a ".zip" extension is a ZIP archive.
    for (const TCase& c : {TCase{"a.zip", true, false}, TCase{"B.ZIP", true, false}, TCase{"c.Zip", true, false},
                           TCase{"d.rar", false, true}, TCase{"E.RAR", false, true}, TCase{"f.zip.txt", false, false},
                           TCase{"zip", false, false}, TCase{"g.rar.zip", true, false}, TCase{"h.7z", false, false}}) {
        SCOPED_TRACE(c.Name);
        const std::string path = tree_.File(c.Name, garbage);
        EXPECT_EQ(IsZipArchive(path), c.Zip);
        EXPECT_EQ(IsRarArchive(path), c.Rar);
        // The second argument is a set of letters: 'z' enables ZIP and 'r' enables RAR. An empty
        // set enables neither kind, even for a .zip file.
        EXPECT_EQ(IsEnabledArchive(path, "zr"), c.Zip || c.Rar);
        EXPECT_EQ(IsEnabledArchive(path, "z"), c.Zip);
        EXPECT_EQ(IsEnabledArchive(path, "r"), c.Rar);
        EXPECT_FALSE(IsEnabledArchive(path, ""));
    }
    // The folder's extension does not count.
    EXPECT_FALSE(IsZipArchive(tree_.File("dir.zip/file", garbage)));
}

TEST_F(ArchiveReaderTest, ListsRegularFilesWithPathsAndSizes)
{
    // The nested ZIP's bytes become one ordinary member of the outer archive.
    const std::string inner = ArchiveBytes({{"x.txt", "inner"}});
    const std::string path = tree_.File("list.zip", ArchiveBytes({
        {"a.txt", "hello"},
        {"docs/", "", AE_IFDIR},
        {"docs/b.txt", "world!"},
        {"empty.txt", ""},
        {"link", "", AE_IFLNK, "a.txt"},
        {"inner.zip", inner},
    }));
    // The nested archive is a member like any other file and is not opened.
    const TListing expected{{"a.txt", 5}, {"docs/b.txt", 6}, {"empty.txt", 0},
                            {"inner.zip", static_cast<std::int64_t>(inner.size())}};
    // Both the listing and the streaming read leave out the directory and the symbolic link. They
    // must agree member for member.
    EXPECT_EQ(Listing(ListArchiveMembers(path)), expected);
    EXPECT_EQ(ReadAll(path).Listing(), expected);
}

TEST_F(ArchiveReaderTest, StreamsMemberBytesAcrossBlocks)
{
    // The 300 KiB member is large enough to arrive in several Data blocks. The empty member must
    // still get Begin and End, with no Data call.
    const std::vector<TEntrySpec> entries{
        {"large.bin", RandomBytes(300 * 1024, 1)},
        {"empty.bin", ""},
        {"dir/small.txt", "small member"},
        {"text.txt", std::string(70 * 1024, 'a')},
    };
    const std::string path = tree_.File("data.zip", ArchiveBytes(entries));
    const TRecordingSink sink = ReadAll(path);
    EXPECT_EQ(sink.Listing(), Listing(ListArchiveMembers(path)));
    ASSERT_EQ(sink.Members.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(entries[i].Name);
        EXPECT_EQ(sink.Members[i].Item.ArcName, entries[i].Name);
        // EXPECT_TRUE on == keeps gtest from printing hundreds of KiB of bytes when the check
        // fails.
        EXPECT_TRUE(sink.Members[i].Bytes == entries[i].Data);
        EXPECT_TRUE(sink.Members[i].Complete);
    }
    EXPECT_GT(sink.Members[0].Blocks, 1);
    EXPECT_EQ(sink.Members[1].Blocks, 0);
}

TEST_F(ArchiveReaderTest, CancelStopsBetweenBlocks)
{
    const std::string path = tree_.File("data.zip", ArchiveBytes({{"large.bin", RandomBytes(300 * 1024, 2)}, {"next.txt", "next"}}));
    // Cancels after one block: large.bin gets one Data call and then End(false), and next.txt is
    // never begun.
    TRecordingSink sink(1);
    ReadArchiveMembers(path, sink);
    ASSERT_EQ(sink.Members.size(), 1u);
    EXPECT_EQ(sink.Members[0].Blocks, 1);
    EXPECT_TRUE(sink.Members[0].Ended);
    EXPECT_FALSE(sink.Members[0].Complete);

    // With 0, Cancelled is already true before the first member, so Begin is never called.
    TRecordingSink cancelledFirst(0);
    ReadArchiveMembers(path, cancelledFirst);
    EXPECT_TRUE(cancelledFirst.Members.empty());
}

// A copy inside an archive stays for a removal only while the archive is as the search
// saw it and the member, read again, equals the file byte for byte.
TEST_F(ArchiveReaderTest, AMemberIsACopyThatStaysOnlyWhileItIsTheSame)
{
    // Removed is the expected outcome: the marked real file is deleted and its report line is Ok.
    struct TCase {
        const char* Name;
        const char* Member;                      // the member's bytes
        std::function<void(const std::string&)> Spoil; // the archive after the search
        bool Removed;
    };
    const std::vector<TCase> cases = {
        {"same bytes", "document text", [](const std::string&) {}, true},
        {"other bytes of the same size", "DOCUMENT TEXT", [](const std::string&) {}, false},
        {"archive changed", "document text",
         [](const std::string& archive) {
             // UTIME_OMIT leaves the access time alone. The modification time becomes
             // 1,000,000,000 seconds, so the archive's stamp no longer matches the one recorded
             // below.
             const struct timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
             utimensat(AT_FDCWD, archive.c_str(), times, 0);
         },
         false},
        {"archive removed", "document text", [](const std::string& archive) { unlink(archive.c_str()); }, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSearchFilter filter;
        TSearchOptions options;
        TUseFileList list(filter, options);
        const std::string archivePath = tree_.File("docs.zip", ArchiveBytes({{"docs/a.txt", c.Member}}));
        const std::string file = tree_.File("real/a.txt", "document text");
        // Adds an on-disk file with its size and stamp. For ".../real/a.txt", the folder is
        // ".../real/" with its trailing slash and the name is "a.txt".
        const auto addOnDisk = [&list](const std::string& path) {
            struct stat info {};
            lstat(path.c_str(), &info);
            const std::size_t slash = path.rfind('/');
            const std::int32_t index = list.AddFile(path.substr(0, slash + 1), path.substr(slash + 1), kNoArchiveLink, info.st_size);
            // The nanosecond stamp needs 64 bits: 1'000'000'000LL forces the multiplication into
            // long long before tv_nsec is added.
            list[index].Stamp = TFileStamp{info.st_dev, info.st_ino, info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec};
            return index;
        };
        const std::int32_t archive = addOnDisk(archivePath);
        // The archive's own entry links to its own index, while the member added next links to the
        // archive's index.
        list[archive].ArchiveLink = archive;
        // 13 is the length of "document text", and of "DOCUMENT TEXT", so the size alone cannot
        // tell the two cases apart.
        const std::int32_t member = list.AddFile("docs/", "a.txt", archive, 13);
        const std::int32_t real = addOnDisk(file);
        // Putting both entries in content group 0 makes them one group of two. Only the real file
        // is marked, so Delete acts on that file alone.
        list[member].Viewed.SetGroup(smContent, 0);
        list[real].Viewed.SetGroup(smContent, 0);
        list[real].Marked = true;
        c.Spoil(archivePath);

        // The whole-group question comes only when the copy inside the archive does not stay.
        EXPECT_EQ(GroupsLeftWithoutCopy(list).empty(), c.Removed);
        // GroupsLostWhole reports the one group in every case, whether or not the member copy
        // stays.
        EXPECT_EQ(GroupsLostWhole(list).size(), 1u);
        // Delete with an empty target string yields one report line for the single marked file.
        TFileActionRun run(list, TFileAction::Delete, std::string());
        test::TCollectedLines lines;
        run.Run(lines, TNullProgress::Instance());
        ASSERT_EQ(lines.Lines.size(), 1u);
        EXPECT_EQ(lines.Lines[0].Ok, c.Removed) << DescribeLine(lines.Lines[0]);
        EXPECT_EQ(test::Exists(file), !c.Removed);
    }
}

TEST_F(ArchiveReaderTest, SelfExtractingZipIsAZipArchive)
{
    const std::vector<TEntrySpec> entries{{"setup/readme.txt", "read me"}, {"payload.bin", RandomBytes(5000, 3)}};
    const std::string zip = ArchiveBytes(entries);
    // Gives an ELF stub of 7 + 4089 = 4096 bytes and an MZ stub of 2 + 3070 = 3072 bytes. The ZIP
    // is appended after each stub.
    const std::string elfStub = std::string("\x7f" "ELF\x02\x01\x01", 7) + RandomBytes(4089, 4);
    const std::string mzStub = "MZ" + RandomBytes(3070, 5);
    for (const auto& [name, stub] : {std::pair{"elf.exe", elfStub}, std::pair{"mz.EXE", mzStub}}) {
        SCOPED_TRACE(name);
        // The .exe extension and leading stub bytes must not hide the ZIP, and the archive reads
        // fully, as with a plain .zip.
        const std::string path = tree_.File(name, stub + zip);
        EXPECT_TRUE(IsZipArchive(path));
        EXPECT_TRUE(IsEnabledArchive(path, "z"));
        EXPECT_FALSE(IsEnabledArchive(path, "r"));
        const TRecordingSink sink = ReadAll(path);
        const TListing expected{{"setup/readme.txt", 7}, {"payload.bin", 5000}};
        EXPECT_EQ(Listing(ListArchiveMembers(path)), expected);
        EXPECT_EQ(sink.Listing(), expected);
        ASSERT_EQ(sink.Members.size(), 2u);
        EXPECT_TRUE(sink.Members[1].Bytes == entries[1].Data);
        EXPECT_EQ(sink.Completes(), (std::vector<bool>{true, true}));
    }

    // Executables that carry no ZIP are ordinary files.
    EXPECT_FALSE(IsZipArchive(tree_.File("plain.exe", mzStub)));
    EXPECT_FALSE(IsZipArchive(tree_.File("empty.exe", "")));
    // Keeps only the first half of the ZIP, so the records at its end are gone and the file no
    // longer counts as a ZIP.
    EXPECT_FALSE(IsZipArchive(tree_.File("truncated.exe", mzStub + zip.substr(0, zip.size() / 2))));
    EXPECT_FALSE(IsZipArchive(tree_.Path("missing.exe")));
    // RAR self-extractors are not ZIPs, even though they are executables.
    EXPECT_FALSE(IsZipArchive(RarSample("test_read_format_rar_sfx.exe")));
    EXPECT_FALSE(IsZipArchive(RarSample("test_read_format_rar5_sfx.exe")));
}

TEST_F(ArchiveReaderTest, EncryptedMembersOpenOnlyWithThePasswordSetting)
{
    struct TCase {
        const char* Encryption;
        const char* WrittenWith;
        const char* Setting; // nullptr: not set
        bool Keyring;
        bool Opens;
    };
    const std::string content = RandomBytes(2000, 6);
    // With no setting, members written with "73" open and those written with "12" do not. A set
    // "s3cret" opens its archive only when the keyring is available.
    for (const TCase& c : {TCase{"zipcrypt", "73", nullptr, true, true}, TCase{"zipcrypt", "12", nullptr, true, false},
                           TCase{"aes256", "73", nullptr, true, true}, TCase{"aes128", "12", nullptr, true, false},
                           TCase{"zipcrypt", "s3cret", "s3cret", true, true},
                           TCase{"zipcrypt", "73", "s3cret", true, false},
                           // Without a keyring a password in the clear is not used: the default is.
                           TCase{"zipcrypt", "s3cret", "s3cret", false, false},
                           TCase{"zipcrypt", "73", "s3cret", false, true}}) {
        SCOPED_TRACE(std::string(c.Encryption) + " " + c.WrittenWith + (c.Keyring ? "" : " without keyring"));
        // Cases share one settings store, so each case starts with the key removed.
        ForgetPassword();
        test::FakeSecretStore keyring(c.Keyring);
        SetPasswordStore(&keyring);
        if (c.Setting != nullptr)
            WriteStringValue(PasswordName(), c.Setting);
        const std::string options = std::string("zip:encryption=") + c.Encryption;
        // The options string is a libarchive format option that selects the encryption, and the
        // last argument is the password used to write.
        const std::string path = tree_.File("secret.zip", ArchiveBytes({{"one.bin", content}, {"two.txt", "two"}},
                                                                        ARCHIVE_FORMAT_ZIP, options.c_str(), c.WrittenWith));
        // Listing needs no password.
        const TListing expected{{"one.bin", 2000}, {"two.txt", 3}};
        EXPECT_EQ(Listing(ListArchiveMembers(path)), expected);
        const TRecordingSink sink = ReadAll(path);
        EXPECT_EQ(sink.Listing(), expected);
        // Both members are written encrypted, so both complete only when the password matches.
        // Listing them works either way.
        EXPECT_EQ(sink.Completes(), (std::vector<bool>{c.Opens, c.Opens}));
        // The guard prevents indexing an empty sink when an earlier check has already failed.
        if (c.Opens && !sink.Members.empty()) {
            EXPECT_TRUE(sink.Members[0].Bytes == content);
        }
        // The settings file never keeps a password that the keyring took.
        if (c.Setting != nullptr && c.Keyring) {
            // "unset" is returned only if the key is missing, so this also checks that a value was
            // written.
            EXPECT_EQ(ReadStringValue(PasswordName(), "unset"), "73");
            EXPECT_EQ(keyring.Values.value(PasswordName()), c.Setting);
        }
    }
}

TEST_F(ArchiveReaderTest, RarSamples)
{
    struct TCase {
        const char* File;
        TListing Members;
        std::vector<bool> Completes;
        // Cases that do not name a state expect a whole listing.
        TArcListing::TState Listed = TArcListing::TState::Whole;
    };
    const std::vector<TCase> cases{
        // Folders, links and RAR 4's zero-length file are no members.
        {"test_read_format_rar.rar", {{"test.txt", 20}, {"testdir/test.txt", 20}}, {true, true}},
        {"test_read_format_rar_compress_normal.rar",
         {{"LibarchiveAddingTest.html", 20111}, {"testdir/test.txt", 20}, {"testdir/LibarchiveAddingTest.html", 20111}},
         {true, true, true}},
        {"test_read_format_rar_unicode.rar",
         {{"表だよ/漢字長いファイル名long-filename-in-漢字.txt", 5}, {"abcdefghijklmnopqrsテスト.txt", 16}},
         {true, true}},
        {"test_read_format_rar5_stored.rar", {{"helloworld.txt", 29}}, {true}},
        {"test_read_format_rar5_compressed.rar", {{"test.bin", 1200}}, {true}},
        {"test_read_format_rar5_multiple_files.rar",
         {{"test1.bin", 4096}, {"test2.bin", 4096}, {"test3.bin", 4096}, {"test4.bin", 4096}},
         {true, true, true, true}},
        {"test_read_format_rar5_solid.rar",
         {{"test.bin", 1200}, {"test1.bin", 4096}, {"test2.bin", 4096}, {"test3.bin", 4096}, {"test4.bin", 4096},
          {"test5.bin", 4096}, {"test6.bin", 4096}},
         {true, true, true, true, true, true, true}},
        // The hard link and the symbolic link are no members.
        {"test_read_format_rar5_unicode.rar", {{"👋🌎.txt", 13}}, {true}},
        // b.txt and d.txt are encrypted, a.txt and c.txt not.
        {"test_read_format_rar4_encrypted.rar", {{"a.txt", 18}, {"b.txt", 18}, {"c.txt", 18}, {"d.txt", 18}},
         {true, false, true, false}},
        {"test_read_format_rar5_encrypted.rar", {{"a.txt", 18}, {"b.txt", 18}, {"c.txt", 18}, {"d.txt", 18}},
         {true, false, true, false}},
        {"test_read_format_rar_invalid1.rar", {{"test", 3}}, {false}, TArcListing::TState::InPart},
        {"test_read_format_rar5_truncated_huff.rar", {}, {}, TArcListing::TState::InPart},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        const std::string path = RarSample(c.File);
        // RAR detection is by extension, so each .rar sample must also not count as a ZIP.
        EXPECT_TRUE(IsRarArchive(path));
        EXPECT_FALSE(IsZipArchive(path));
        const TArcListing listing = ListArchiveMembers(path);
        EXPECT_EQ(Listing(listing), c.Members);
        EXPECT_EQ(listing.State, c.Listed);
        const TRecordingSink sink = ReadAll(path);
        EXPECT_EQ(sink.Listing(), c.Members);
        EXPECT_EQ(sink.Completes(), c.Completes);
        for (const TMemberRead& member : sink.Members) {
            if (member.Complete) {
                // For every member read to its end, the byte count must equal the size taken from
                // its header.
                EXPECT_EQ(static_cast<std::int64_t>(member.Bytes.size()), member.Item.ArcSize) << member.Item.ArcName;
            }
        }
    }

    // The two test.txt members of this sample must stream identical bytes.
    const TRecordingSink twins = ReadAll(RarSample("test_read_format_rar.rar"));
    ASSERT_EQ(twins.Members.size(), 2u);
    EXPECT_EQ(twins.Members[0].Bytes, twins.Members[1].Bytes);
}

TEST_F(ArchiveReaderTest, UnreadableArchivesHaveNoMembers)
{
    // A TAR named .zip, together with a missing file, random bytes, an empty file and random bytes
    // named .rar, is expected to be NotOpened with no members, and to produce no sink calls.
    const std::string tar = ArchiveBytes({{"a.txt", "hello"}}, ARCHIVE_FORMAT_TAR_PAX_RESTRICTED);
    for (const std::string& path : {tree_.Path("missing.zip"), tree_.File("garbage.zip", RandomBytes(5000, 7)),
                                    tree_.File("empty.zip", ""), tree_.File("tar.zip", tar),
                                    tree_.File("zip.rar", RandomBytes(100, 8))}) {
        SCOPED_TRACE(path);
        const TArcListing listing = ListArchiveMembers(path);
        EXPECT_TRUE(listing.Members.empty());
        EXPECT_EQ(listing.State, TArcListing::TState::NotOpened);
        EXPECT_TRUE(ReadAll(path).Members.empty());
    }
}

TEST_F(ArchiveReaderTest, TruncatedZipGivesMembersBeforeTheDamage)
{
    const std::vector<TEntrySpec> entries{{"first.bin", RandomBytes(1000, 9)},
                                          {"second.bin", RandomBytes(1000, 10)},
                                          {"third.bin", RandomBytes(1000, 11)}};
    // Stored, not compressed, so each member's data appears verbatim in the file, which the find
    // below relies on.
    const std::string zip = ArchiveBytes(entries, ARCHIVE_FORMAT_ZIP, "zip:compression=store");
    // Cut inside the third member's data: the central directory is gone.
    const std::size_t thirdData = zip.find(entries[2].Data.substr(0, 32));
    ASSERT_NE(thirdData, std::string::npos);
    // The third member is still listed with its full size of 1000. The listing is InPart, and
    // streaming gives two complete members followed by one incomplete member.
    const std::string path = tree_.File("cut.zip", zip.substr(0, thirdData + 500));
    const TListing expected{{"first.bin", 1000}, {"second.bin", 1000}, {"third.bin", 1000}};
    const TArcListing listing = ListArchiveMembers(path);
    EXPECT_EQ(Listing(listing), expected);
    EXPECT_EQ(listing.State, TArcListing::TState::InPart);
    const TRecordingSink sink = ReadAll(path);
    EXPECT_EQ(sink.Listing(), expected);
    EXPECT_EQ(sink.Completes(), (std::vector<bool>{true, true, false}));
    ASSERT_EQ(sink.Members.size(), 3u);
    EXPECT_TRUE(sink.Members[1].Bytes == entries[1].Data);
}

} // namespace
} // namespace ts::arc
