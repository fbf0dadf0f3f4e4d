// Reading the file tracks of a music library and removing one of them.

#include "media/MusicLibrary.h"

#include "engine/Progress.h"
#include "engine/SearchOptions.h"
#include "engine/UsePropertyFile.h"
#include "filter/SearchFilter.h"
#include "fixtures/CollectedLines.h"
#include "fixtures/TempTree.h"
#include "media/MediaModule.h"
#include "results/FileActions.h"
#include "shell/Diverse.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace ts {
namespace {

namespace fs = std::filesystem;

// One track of a generated library. Type and Location may be left empty to model libraries lacking
// those keys.
struct TTrackSpec {
    int Id = 0;
    std::string Type;     // empty: no "Track Type" key, as in older libraries
    std::string Location; // empty: no "Location" key
};

using TPlaylistSpec = std::pair<std::string, std::vector<int>>;

// A library laid out the way iTunes writes it, with the kinds of values it holds.
std::string Library(const std::vector<TTrackSpec>& tracks, const std::vector<TPlaylistSpec>& playlists = {})
{
    // The header holds keys of several value types before Tracks, which the reader has to step
    // over.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                      "<plist version=\"1.0\">\n"
                      "<dict>\n"
                      "\t<key>Major Version</key><integer>1</integer>\n"
                      "\t<key>Application Version</key><string>12.9.5.5</string>\n"
                      "\t<key>Music Folder</key><string>file:///m/</string>\n"
                      "\t<key>Tracks</key>\n"
                      "\t<dict>\n";
    for (const TTrackSpec& track : tracks) {
        const std::string id = std::to_string(track.Id);
        // Besides the keys under test, each track carries an escaped ampersand, a date, a boolean
        // and base64 data. Both the reader and the rewriter meet every kind of value.
        xml += "\t\t<key>" + id + "</key>\n"
               "\t\t<dict>\n"
               "\t\t\t<key>Track ID</key><integer>" + id + "</integer>\n"
               "\t\t\t<key>Name</key><string>Rock &amp; Roll " + id + "</string>\n"
               "\t\t\t<key>Date Added</key><date>2021-03-04T05:06:07Z</date>\n"
               "\t\t\t<key>Compilation</key><true/>\n";
        if (!track.Type.empty())
            xml += "\t\t\t<key>Track Type</key><string>" + track.Type + "</string>\n";
        if (!track.Location.empty())
            xml += "\t\t\t<key>Location</key><string>" + track.Location + "</string>\n";
        xml += "\t\t\t<key>Artwork</key>\n"
               "\t\t\t<data>\n"
               "\t\t\tAAECAw==\n"
               "\t\t\t</data>\n"
               "\t\t</dict>\n";
    }
    // Playlists follow Tracks, and each item refers back to a track by its Track ID.
    xml += "\t</dict>\n"
           "\t<key>Playlists</key>\n"
           "\t<array>\n";
    for (const auto& [name, items] : playlists) {
        xml += "\t\t<dict>\n"
               "\t\t\t<key>Name</key><string>" + name + "</string>\n"
               "\t\t\t<key>Playlist Items</key>\n"
               "\t\t\t<array>\n";
        for (int id : items)
            xml += "\t\t\t\t<dict>\n"
                   "\t\t\t\t\t<key>Track ID</key><integer>" + std::to_string(id) + "</integer>\n"
                   "\t\t\t\t</dict>\n";
        xml += "\t\t\t</array>\n"
               "\t\t</dict>\n";
    }
    // A key after Playlists means a rewrite must also keep what follows the part it edits.
    xml += "\t</array>\n"
           "\t<key>Library Persistent ID</key><string>0A1B2C3D</string>\n"
           "</dict>\n"
           "</plist>\n";
    return xml;
}

// Reads a whole file as bytes; a missing file gives an empty string.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

using TPaths = std::vector<std::string>;

class MusicLibraryTest : public testing::Test {
protected:
    test::TempTree tree_;
};

TEST_F(MusicLibraryTest, ReadsFileTracksInLibraryOrder)
{
    // IDs are out of order (900 first), so the expected list proves paths come in document order,
    // not sorted by ID. Only file URLs of tracks typed File or untyped are kept. URL and Remote
    // tracks, a File with no Location, and an untyped web URL are all dropped.
    const std::string file = tree_.File("Library.xml", Library({
        {900, "File", "file:///home/ann/Music/a.mp3"},
        {101, "URL", "http://radio.example/live.m3u"},
        {102, "File", "file:///home/ann/Music/Caf%C3%A9%20del%20Mar/b%20c.mp3"},
        {103, "Remote", ""},
        {104, "", "file://localhost/home/ann/Old%20Songs/d.m4a"},
        {105, "File", ""},
        {106, "", "http://radio.example/old"},
        {107, "Remote", "file:///home/ann/Music/remote.mp3"},
    }));
    // Percent escapes decode as UTF-8 bytes (%C3%A9 gives é, %20 a space), and a localhost host is
    // dropped from the path.
    const TPaths expected{"/home/ann/Music/a.mp3", "/home/ann/Music/Café del Mar/b c.mp3",
                          "/home/ann/Old Songs/d.m4a"};
    EXPECT_EQ(ReadLibraryTrackPaths(file), expected);
    // The module's interface must return the same list as the direct call.
    EXPECT_EQ(TwinSifterMediaReaders()->LibraryTrackPaths(file), expected);
}

TEST_F(MusicLibraryTest, DamagedLibraryThrowsNamingTheFile)
{
    const std::string good = Library({{1, "File", "file:///m/a.mp3"}}, {{"Mix", {1}}});
    std::string afterTracks = good;
    // rfind finds the last "</array>", which closes Playlists. The tracks parse fully but the
    // document breaks after them, and both calls must still fail.
    afterTracks.replace(afterTracks.rfind("</array>"), 8, "</arra>");
    // Each entity repeats the previous one sixteen times, so expanding f multiplies the text of a
    // about a million times. The reader must end with an XML error instead of building that
    // string.
    const std::string bomb = "<?xml version=\"1.0\"?>\n"
                             "<!DOCTYPE plist [\n"
                             " <!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">\n"
                             " <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
                             " <!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
                             " <!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n"
                             " <!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">\n"
                             " <!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">\n"
                             "]>\n"
                             "<plist><dict><key>Tracks</key><dict><key>1</key><dict>"
                             "<key>Location</key><string>file:///&f;</string>"
                             "</dict></dict></dict></plist>\n";
    const struct {
        const char* Name;
        std::optional<std::string> Content; // none: the file is missing
        const char* Says;
        TErrorCode Why; // Other: Qt's message of the file
    } cases[] = {
        {"missing", std::nullopt, "No such file", TErrorCode::Other},
        {"empty", "", "not a property list (line 1", TErrorCode::LibraryNotXml},
        {"not XML", "Name,Location\nsong,/m/a.mp3\n", "not a property list (line 1", TErrorCode::LibraryNotXml},
        {"XML but no plist", "<?xml version=\"1.0\"?>\n<html><body>a</body></html>\n", "not a property list",
         TErrorCode::LibraryNotPlist},
        {"plist of an array", "<plist version=\"1.0\"><array/></plist>", "not a property list", TErrorCode::LibraryNotPlist},
        {"no Tracks", "<plist><dict><key>Major Version</key><integer>1</integer></dict></plist>",
         "no Tracks dictionary", TErrorCode::LibraryNoTracks},
        {"entry without key", "<plist><dict><key>Tracks</key><dict><string>1</string></dict></dict></plist>",
         "malformed property list", TErrorCode::LibraryMalformed},
        {"truncated", good.substr(0, good.size() / 2), "line ", TErrorCode::LibraryXmlError},
        {"broken after the tracks", afterTracks, "line ", TErrorCode::LibraryXmlError},
        {"entity expansion", bomb, "line ", TErrorCode::LibraryXmlError},
    };
    // The read and the remove call must fail alike on every damaged library.
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> calls{
        {"read", [](const std::string& f) { ReadLibraryTrackPaths(f); }},
        {"remove", [](const std::string& f) { RemoveLibraryTracks(f, {"/m/a.mp3"}); }},
    };
    for (const auto& c : cases) {
        for (const auto& [callName, call] : calls) {
            SCOPED_TRACE(std::string(c.Name) + ", " + callName);
            // A fresh tree for each call keeps one case's backup check from seeing another case's
            // files.
            test::TempTree tree;
            // Without Content the path names a file that does not exist.
            const std::string file = c.Content ? tree.File("Library.xml", *c.Content) : tree.Path("Library.xml");
            try {
                call(file);
                ADD_FAILURE() << "no error";
            } catch (const ELibraryError& e) {
                const std::string message = e.what();
                // rfind at position 0 checks that the message starts with the library's quoted
                // path.
                EXPECT_EQ(message.rfind("music library \"" + file + "\": ", 0), 0u) << message;
                EXPECT_NE(message.find(c.Says), std::string::npos) << message;
                // The window words the library's failure and its cause from the language files.
                EXPECT_EQ(e.Reason.Code, TErrorCode::LibraryFailed);
                EXPECT_EQ(e.Reason.Parts, std::vector<std::string>{file});
                ASSERT_TRUE(e.Reason.Cause);
                EXPECT_EQ(e.Reason.Cause->Code, c.Why);
            }
            // A failed call must leave the library byte for byte as it was and write no backup.
            if (c.Content) {
                EXPECT_EQ(ReadBytes(file), *c.Content);
            }
            EXPECT_FALSE(fs::exists(file + ".bak"));
        }
    }
}

TEST_F(MusicLibraryTest, ExternalEntityIsNeverRead)
{
    // The library declares an external entity naming a file of the tree. Reading it would put that
    // file's text into a track path.
    const std::string secret = tree_.File("secret.txt", "TOPSECRET");
    const std::string file = tree_.File("Library.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist [ <!ENTITY secret SYSTEM \"file://" + secret + "\"> ]>\n"
        "<plist version=\"1.0\"><dict><key>Tracks</key><dict><key>1</key><dict>"
        "<key>Location</key><string>file:///m/&secret;.mp3</string>"
        "</dict></dict></dict></plist>\n");
    try {
        for (const std::string& path : ReadLibraryTrackPaths(file))
            EXPECT_EQ(path.find("TOPSECRET"), std::string::npos) << path;
    } catch (const ELibraryError&) {
        // Refusing the document is as good as not reading the entity.
    }
}

TEST_F(MusicLibraryTest, RemovesFirstMatchingTrackAndItsPlaylistItems)
{
    // dup1 and dup2 share a path, so removing that path once shows which of them goes.
    const TTrackSpec a{1001, "File", "file:///m/a.mp3"};
    const TTrackSpec dup1{2002, "File", "file:///m/dup.mp3"};
    const TTrackSpec stream{3003, "URL", "http://radio.example/live"};
    const TTrackSpec dup2{4004, "File", "file:///m/dup.mp3"};
    const TTrackSpec cd{5005, "File", "file:///m/c%20d.mp3"};
    const std::string before = Library({a, dup1, stream, dup2, cd}, {{"Library", {1001, 2002, 3003, 4004, 5005}},
                                                                     {"Mix", {2002, 4004, 2002}},
                                                                     {"Only dup", {2002}}});
    const std::string file = tree_.File("Library.xml", before);

    // Only the first track with the path, 2002, is removed, together with every item referring to
    // it, both of those in Mix included. The emptied "Only dup" playlist itself stays.
    ASSERT_EQ(RemoveLibraryTracks(file, {"/m/dup.mp3"}), 1u);
    // Everything but the track and its playlist items is kept as it was.
    const std::string once = Library({a, stream, dup2, cd}, {{"Library", {1001, 3003, 4004, 5005}},
                                                             {"Mix", {4004}},
                                                             {"Only dup", {}}});
    EXPECT_EQ(ReadBytes(file), once);
    // The backup holds the library as it was just before this rewrite.
    EXPECT_EQ(ReadBytes(file + ".bak"), before);
    // dup2 still carries the path, so a read after the first removal still reports it.
    EXPECT_EQ(ReadLibraryTrackPaths(file), (TPaths{"/m/a.mp3", "/m/dup.mp3", "/m/c d.mp3"}));

    // Through the module; a later rewrite keeps the library as that one left it.
    ASSERT_EQ(TwinSifterMediaReaders()->RemoveLibraryTracks(file, {"/m/dup.mp3"}), 1u);
    // The second removal goes through the module and takes dup2 (4004). The backup is replaced by
    // the library as the first removal left it.
    EXPECT_EQ(ReadBytes(file), Library({a, stream, cd}, {{"Library", {1001, 3003, 5005}}, {"Mix", {}}, {"Only dup", {}}}));
    EXPECT_EQ(ReadBytes(file + ".bak"), once);
    EXPECT_EQ(ReadLibraryTrackPaths(file), (TPaths{"/m/a.mp3", "/m/c d.mp3"}));
}

TEST_F(MusicLibraryTest, SeveralTracksGoInOneRewriteWithTheOriginalAsBackup)
{
    const TTrackSpec a{1, "File", "file:///m/a.mp3"};
    const TTrackSpec dup1{2, "File", "file:///m/dup.mp3"};
    const TTrackSpec keep{3, "File", "file:///m/keep.mp3"};
    const TTrackSpec dup2{4, "File", "file:///m/dup.mp3"};
    const std::string before = Library({a, dup1, keep, dup2}, {{"Mix", {1, 2, 3, 4, 1}}, {"Gone", {2, 4}}});
    const std::string file = tree_.File("Library.xml", before);

    // A path named twice takes its second track too; one not in the library is passed over.
    EXPECT_EQ(RemoveLibraryTracks(file, {"/m/dup.mp3", "/m/none.mp3", "/m/a.mp3", "/m/dup.mp3"}), 3u);
    // Three tracks go: dup.mp3, named twice, removes both of its tracks; a.mp3 removes one;
    // none.mp3 removes none. Mix loses items 1, 2, 4 and the repeated 1, leaving 3.
    EXPECT_EQ(ReadBytes(file), Library({keep}, {{"Mix", {3}}, {"Gone", {}}}));
    // One rewrite for the whole list, so the backup is the library from before the call.
    EXPECT_EQ(ReadBytes(file + ".bak"), before);
}

TEST_F(MusicLibraryTest, PathNotInLibraryChangesNothing)
{
    const std::string before = Library({{1, "File", "file:///m/a.mp3"},
                                        {2, "Remote", "file:///m/remote.mp3"},
                                        {3, "File", "file:///m/b%20c.mp3"}},
                                       {{"Mix", {1, 2, 3}}});
    const std::string file = tree_.File("Library.xml", before);
    // Matching uses the exact decoded path. Another case, a missing or extra character, a trailing
    // slash, the still-encoded form, a relative path, the URL itself and the empty string all
    // miss. The Remote track's path is not a file track, so it misses too.
    for (const char* path : {"/m/none.mp3", "/m/A.mp3", "/m/a.mp", "/m/a.mp3/", "/m/b%20c.mp3", "m/a.mp3",
                             "/m/remote.mp3", "file:///m/a.mp3", ""}) {
        SCOPED_TRACE(path);
        // With nothing to remove the library is not rewritten, so no backup appears.
        EXPECT_EQ(RemoveLibraryTracks(file, {path}), 0u);
        EXPECT_EQ(ReadBytes(file), before);
        EXPECT_FALSE(fs::exists(file + ".bak"));
    }
    // Several misses in one list change nothing either.
    EXPECT_EQ(RemoveLibraryTracks(file, {"/m/none.mp3", "/m/remote.mp3", ""}), 0u);
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_FALSE(fs::exists(file + ".bak"));
}

TEST_F(MusicLibraryTest, PathThatIsNotUtf8RoundTrips)
{
    // %FF%FE and %E9 decode to single bytes that are not valid UTF-8.
    const std::string file = tree_.File("Library.xml", Library({{1, "File", "file:///m/bad%FF%FEname.mp3"},
                                                                {2, "File", "file:///m/caf%E9.mp3"}}));
    const TPaths paths = ReadLibraryTrackPaths(file);
    // The bytes come back raw rather than replaced, so a path from the read can be handed straight
    // back to the remove call.
    ASSERT_EQ(paths, (TPaths{"/m/bad\xFF\xFEname.mp3", "/m/caf\xE9.mp3"}));
    ASSERT_EQ(RemoveLibraryTracks(file, {paths[0]}), 1u);
    EXPECT_EQ(ReadLibraryTrackPaths(file), (TPaths{"/m/caf\xE9.mp3"}));
}

TEST_F(MusicLibraryTest, FailedBackupLeavesLibraryUntouched)
{
    const std::string before = Library({{1, "File", "file:///m/a.mp3"}});
    const std::string file = tree_.File("Library.xml", before);
    // A folder where the backup belongs cannot be replaced by a file.
    tree_.Folder("Library.xml.bak/keep");
    try {
        RemoveLibraryTracks(file, {"/m/a.mp3"});
        ADD_FAILURE() << "no error";
    } catch (const ELibraryError& e) {
        // The message must name the library even when the failure lies in writing the backup.
        EXPECT_NE(std::string(e.what()).find("music library \"" + file + "\""), std::string::npos) << e.what();
    }
    // The library keeps its content and stays readable after the failed backup.
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(ReadLibraryTrackPaths(file), TPaths{"/m/a.mp3"});
}

// A delete run over files of the library, as the window and the command line start it.
class LibraryDeleteRunTest : public testing::Test {
protected:
    // The readers are process-wide. The constructor installs the module's readers, and the
    // destructor clears them so later tests do not inherit them.
    LibraryDeleteRunTest() { SetMediaReaders(TwinSifterMediaReaders()); }
    ~LibraryDeleteRunTest() override { SetMediaReaders(nullptr); }

    // Adds a real file to the list with its size, device, inode and modification time in
    // nanoseconds (5 s and 7 ns give 5000000007). Every added file goes into group 0 under
    // smContent; marked picks the files the run deletes.
    void Add(const std::string& path, bool marked)
    {
        struct stat info {};
        ASSERT_EQ(lstat(path.c_str(), &info), 0) << path;
        // The folder part keeps its trailing slash: "/t/m/a.mp3" splits into "/t/m/" and "a.mp3".
        const std::size_t slash = path.rfind('/');
        const std::int32_t index =
            list_.AddFile(path.substr(0, slash + 1), path.substr(slash + 1), kNoArchiveLink, info.st_size);
        list_[index].Stamp = TFileStamp{info.st_dev, info.st_ino, info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec};
        list_[index].Viewed.SetGroup(smContent, 0);
        list_[index].Marked = marked;
    }

    test::TempTree tree_;
    TSearchFilter filter_;
    TSearchOptions options_;
    // list_ takes references to filter_ and options_, so it must be declared after them to be
    // built after them.
    TUseFileList list_{filter_, options_};
};

// A stop after the first file: the library loses that file's track only.
class TStopAfterFirstFile final : public TProgress {
public:
    // The first Tick throws EMyStop, ending the run after one file.
    void Tick(const std::string&) override
    {
        if (++ticks_ == 1)
            throw EMyStop();
    }

private:
    int ticks_ = 0;
};

TEST_F(LibraryDeleteRunTest, TwoDeletedFilesLeaveTheOriginalAsBackup)
{
    // The same setup runs twice: once to the end, and once stopped after the first file.
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped after the first file" : "whole run");
        // Clear empties the list left by the first round, and the tree's files are written anew.
        list_.Clear();
        const std::string keep = tree_.File("m/keep.mp3", "same song");
        const std::string a = tree_.File("m/a.mp3", "same song");
        const std::string b = tree_.File("m/b.mp3", "same song");
        const TTrackSpec keepTrack{1, "File", "file://" + keep};
        const TTrackSpec bTrack{3, "File", "file://" + b};
        // Mix lists b, keep and a, so the expected playlists show which items went.
        const std::string before = Library({keepTrack, {2, "File", "file://" + a}, bTrack}, {{"Mix", {3, 1, 2}}});
        const std::string library = tree_.File("Library.xml", before);
        TMethodSet methods;
        methods.Include(smContent);
        list_.SetRequest(methods, {}, true, "", {});
        // Naming the library makes the delete run remove the tracks of the deleted files from it.
        list_.LibraryFile = library;
        Add(keep, false);
        Add(a, true);
        Add(b, true);

        TFileActionRun run(list_, TFileAction::Delete, "");
        test::TCollectedLines lines;
        TStopAfterFirstFile stopAfterFirst;
        if (stopped) {
            // Run lets EMyStop out; by then one line has been collected, as checked below.
            EXPECT_THROW(run.Run(lines, stopAfterFirst), EMyStop);
        } else {
            run.Run(lines, TNullProgress::Instance());
        }
        // One line for each file handled before any stop: a alone when stopped, a and b otherwise.
        ASSERT_EQ(lines.Lines.size(), stopped ? 1u : 2u);
        for (const TActionLine& line : lines.Lines)
            EXPECT_TRUE(line.Ok) << DescribeLine(line);
        // Even with two tracks removed, the backup is the library from before the run.
        EXPECT_EQ(ReadBytes(library + ".bak"), before);
        EXPECT_EQ(ReadBytes(library), stopped ? Library({keepTrack, bTrack}, {{"Mix", {3, 1}}})
                                              : Library({keepTrack}, {{"Mix", {1}}}));
        // Removing the backup lets the second round check a backup of its own.
        fs::remove(library + ".bak");
    }
}

} // namespace
} // namespace ts
