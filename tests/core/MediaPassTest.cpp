// The engine's side of archives, the music library, tags and pictures, over a
// stand-in for the media module.

#include "engine/GroupRows.h"
#include "engine/ITunesInformation.h"
#include "engine/MediaReaders.h"
#include "engine/SearchOptions.h"
#include "engine/SearchSequence.h"
#include "engine/UsePropertyFile.h"
#include "filter/SearchFilter.h"
#include "fixtures/FakeMedia.h"
#include "fixtures/RecordingProgress.h"
#include "fixtures/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace ts {
namespace {

using test::TFakeMedia;

// Installs the fake as the engine's media readers for the life of each test. The destructor body
// runs before the members are destroyed, so the fake is uninstalled while it still exists.
class MediaPassTest : public testing::Test {
protected:
    MediaPassTest() { SetMediaReaders(&media_); }
    ~MediaPassTest() override { SetMediaReaders(nullptr); }

    // Searches the root of tree_ with the given methods. A non-empty library path turns on the
    // library search, and an empty archive string makes an archive a plain file.
    void Search(std::initializer_list<int> methods, const std::string& archive = "zr", const std::string& library = "")
    {
        TMethodSet set;
        for (const int method : methods)
            set.Include(method);
        list_.SetRequest(set, {tree_.Root()}, !library.empty(), archive, {});
        list_.LibraryFile = library;
        RunFileSearch(list_, nullptr, rows_, progress_);
    }

    // Finds a record by display path, where a member shows as "archive -> inner path". If none
    // matches it reports a failure and returns -1.
    std::int32_t Index(const std::string& display) const
    {
        for (std::int32_t i = 0; i < list_.Count(); ++i)
            if (list_.DisplayPath(i) == display)
                return i;
        ADD_FAILURE() << "no record " << display;
        return -1;
    }

    // Path and error of each skipped path, in the order they were met.
    std::vector<std::pair<std::string, int>> Skipped() const
    {
        std::vector<std::pair<std::string, int>> skipped;
        for (const TSkippedPath& path : list_.Skipped.Kept())
            skipped.emplace_back(path.Path, path.Error);
        return skipped;
    }

    test::TempTree tree_;
    TFakeMedia media_;
    TSearchFilter filter_;
    TSearchOptions options_;
    // Built from filter_ and options_, so it must stay declared after them.
    TUseFileList list_{filter_, options_};
    TGroupRows rows_;
    test::TRecordingProgress progress_;
};

TEST_F(MediaPassTest, MembersFollowTheirArchiveAndMatchCopiesOnDisk)
{
    const std::string archive = tree_.File("box.zip", "zip bytes");
    tree_.File("copy.txt", "member text");
    // a.txt has 11 bytes, the same as copy.txt, so both are read and grouped. docs/b.txt is the
    // only 5-byte file, so nothing forces it to be read.
    media_.Archives[archive] = {{{"a.txt", 11}, "member text"}, {{"docs/b.txt", 5}, "other"}};
    Search({smContent});

    const std::int32_t box = Index(archive);
    ASSERT_GE(box, 0);
    EXPECT_EQ(list_[box].ArchiveLink, box);
    const std::int32_t a = Index(archive + " -> a.txt");
    const std::int32_t b = Index(archive + " -> docs/b.txt");
    // Members come right after their archive's record, in listing order, with folders taken
    // relative to the archive.
    ASSERT_EQ(a, box + 1);
    ASSERT_EQ(b, box + 2);
    EXPECT_EQ(list_.Folders.Text(list_[a].Item.PathIndex), "");
    EXPECT_EQ(list_.Folders.Text(list_[b].Item.PathIndex), "docs/");
    EXPECT_EQ(list_[a].ArchiveLink, box);

    const std::int32_t copy = Index(tree_.Path("copy.txt"));
    EXPECT_NE(list_[a].Viewed.GroupOf(smContent), -1);
    EXPECT_EQ(list_[a].Viewed.GroupOf(smContent), list_[copy].Viewed.GroupOf(smContent));
    EXPECT_FALSE(list_[b].WhatRead_Code) << "a unique size is never read";
}

TEST_F(MediaPassTest, BrokenOrUnreachedMembersAreUnreadable)
{
    const std::string archive = tree_.File("box.zip", "zip bytes");
    tree_.File("one.txt", "1234");
    tree_.File("two.txt", "abcd");
    // Both members are 4 bytes like one.txt and two.txt, so the search has to read them. The first
    // is set up as damaged, and StopAfterFirstMember ends unpacking before the second is reached.
    media_.Archives[archive] = {{{"damaged.txt", 4}, "1234", false}, {{"late.txt", 4}, "abcd"}};
    media_.StopAfterFirstMember = true;
    Search({smContent, smUnreadable});

    for (const char* member : {" -> damaged.txt", " -> late.txt"}) {
        const TUseFileProperty& record = list_[Index(archive + member)];
        // Whichever way a member failed, it lands in unreadable group 0 and in no content group.
        EXPECT_TRUE(record.Item.ReadError) << member;
        EXPECT_EQ(record.Viewed.GroupOf(smContent), -1) << member;
        EXPECT_EQ(record.Viewed.GroupOf(smUnreadable), 0) << member;
    }
    // Named as the skipped folders are, so the search says it is not complete.
    EXPECT_EQ(Skipped(), (std::vector<std::pair<std::string, int>>{{archive + " -> damaged.txt", kMemberNotUnpacked},
                                                                 {archive + " -> late.txt", kMemberNotUnpacked}}));
}

TEST_F(MediaPassTest, ArchivesNotListedWholeAreNamed)
{
    struct TCase {
        TArcListing::TState State;
        int Error; // 0: not named
    };
    // A whole listing names nothing. An archive that is not opened or is listed only in part is
    // named with its own error, and each member that was listed is still searched.
    for (const TCase& c : {TCase{TArcListing::TState::Whole, 0}, TCase{TArcListing::TState::NotOpened, kArchiveNotOpened},
                           TCase{TArcListing::TState::InPart, kArchiveListedInPart}}) {
        // Tags each failure with the case's error code, since one test runs three searches.
        SCOPED_TRACE(c.Error);
        const std::string archive = tree_.File("box.zip", "zip bytes");
        media_.Archives[archive] = {{{"a.txt", 4}, "1234"}};
        media_.ListStates[archive] = c.State;
        Search({smContent});
        const std::vector<std::pair<std::string, int>> expected =
            c.Error == 0 ? std::vector<std::pair<std::string, int>>{} : std::vector<std::pair<std::string, int>>{{archive, c.Error}};
        EXPECT_EQ(Skipped(), expected);
        // What was listed still takes part.
        EXPECT_GE(Index(archive + " -> a.txt"), 0);
    }
}

// Named in the warning, not only put in the unreadable group; root reads everything.
TEST_F(MediaPassTest, UnprivilegedAPictureOrSongThatCannotBeOpenedIsSkippedAndNamed)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not apply to root";
    tree_.File("light.png", "\xf0 light");
    tree_.File("light copy.png", "\xf0 copy");
    tree_.File("locked.png", "\xf0 locked");
    tree_.File("a.mp3", "Band|Song|Album");
    tree_.File("locked.mp3", "Band|Song|Album");
    // Mode 0 removes every permission, so an unprivileged open fails with EACCES.
    tree_.SetMode("locked.png", 0);
    tree_.SetMode("locked.mp3", 0);
    Search({smImage, smMusicTag});

    std::vector<std::pair<std::string, int>> skipped = Skipped();
    // Sorted so that the check does not depend on the order in which the two files were met.
    std::sort(skipped.begin(), skipped.end());
    EXPECT_EQ(skipped, (std::vector<std::pair<std::string, int>>{{tree_.Path("locked.mp3"), EACCES},
                                                                 {tree_.Path("locked.png"), EACCES}}));
    // The locked picture gets no image group, while the readable pictures still group.
    EXPECT_EQ(list_[Index(tree_.Path("locked.png"))].Viewed.GroupOf(smImage), -1);
    EXPECT_NE(list_[Index(tree_.Path("light.png"))].Viewed.GroupOf(smImage), -1);
}

TEST_F(MediaPassTest, ALibraryTrackThatCannotBeLookedUpIsNamed)
{
    const std::string kept = tree_.File("music/a.mp3", "x");
    // PATH_MAX letters plus the leading slash and the extension go past PATH_MAX, so looking up
    // this track fails with ENAMETOOLONG.
    const std::string tooLong = "/" + std::string(PATH_MAX, 'm') + ".mp3";
    media_.Library = {kept, tree_.Path("gone.mp3"), kept + "/under a file.mp3", tooLong};
    Search({smContent}, "", "/library.xml");

    // Only this lookup error is named; gone.mp3 and the track placed under the file a.mp3 are
    // dropped without a warning.
    ASSERT_EQ(list_.Skipped.Count(), 1) << "a track gone or under a file hid nothing";
    EXPECT_EQ(list_.Skipped.Kept()[0].Path, tooLong);
    EXPECT_EQ(list_.Skipped.Kept()[0].Error, ENAMETOOLONG);
}

TEST_F(MediaPassTest, WithoutArchiveKindsAnArchiveIsAPlainFile)
{
    const std::string archive = tree_.File("box.zip", "zip bytes");
    media_.Archives[archive] = {{{"a.txt", 1}, "a"}};
    Search({smContent}, "");
    // Only the archive itself is recorded: it has no members and no archive link.
    EXPECT_EQ(list_.Count(), 1);
    EXPECT_EQ(list_[0].ArchiveLink, kNoArchiveLink);
}

TEST_F(MediaPassTest, TagsAndPicturesAreReadForTheirMethods)
{
    tree_.File("a.mp3", "Band|Song|Album");
    tree_.File("b.MP3", "Band|Song|Album");
    tree_.File("c.mp3", "Band|Song|Other album");
    tree_.File("light.png", "\xf0 light");
    tree_.File("light copy.png", "\xf0 copy, other bytes");
    tree_.File("dark.png", "\x10 dark");
    Search({smImage, smMusicTag});

    const TUseFileProperty& a = list_[Index(tree_.Path("a.mp3"))];
    EXPECT_TRUE(a.WhatRead_Mp3);
    EXPECT_EQ(a.MusicTag().Artist, "Band");
    // b.MP3 joins a.mp3's tag group despite its upper-case extension; c.mp3 differs only in album
    // and stays ungrouped.
    EXPECT_NE(a.Viewed.GroupOf(smMusicTag), -1);
    EXPECT_EQ(a.Viewed.GroupOf(smMusicTag), list_[Index(tree_.Path("b.MP3"))].Viewed.GroupOf(smMusicTag));
    EXPECT_EQ(list_[Index(tree_.Path("c.mp3"))].Viewed.GroupOf(smMusicTag), -1);

    const TUseFileProperty& light = list_[Index(tree_.Path("light.png"))];
    // light.png and light copy.png have different bytes yet share an image group; dark.png stays
    // ungrouped.
    ASSERT_TRUE(light.Image());
    EXPECT_TRUE(light.Image()->IsValid());
    EXPECT_NE(light.Viewed.GroupOf(smImage), -1);
    EXPECT_EQ(light.Viewed.GroupOf(smImage), list_[Index(tree_.Path("light copy.png"))].Viewed.GroupOf(smImage));
    EXPECT_EQ(list_[Index(tree_.Path("dark.png"))].Viewed.GroupOf(smImage), -1);
    EXPECT_FALSE(list_[Index(tree_.Path("a.mp3"))].Image()) << "no signature for a file that is no picture";
}

TEST_F(MediaPassTest, LibraryTracksAreCollectedOnce)
{
    const std::string inside = tree_.File("music/a.mp3", "x");
    test::TempTree elsewhere;
    const std::string outside = elsewhere.File("b.mp3", "x");
    media_.Library = {inside, outside, elsewhere.Path("gone.mp3")};
    Search({smContent}, "", "/library.xml");

    EXPECT_EQ(list_.Count(), 2) << "the walked track is not taken twice; a missing file is not taken";
    EXPECT_GE(Index(outside), 0);
    // The walked track and the track taken only from the library both hold "x", so they fall into
    // one content group.
    EXPECT_NE(list_[Index(inside)].Viewed.GroupOf(smContent), -1);
    EXPECT_EQ(list_[Index(inside)].Viewed.GroupOf(smContent), list_[Index(outside)].Viewed.GroupOf(smContent));
}

TEST_F(MediaPassTest, ABrokenLibraryIsReportedAndTheSearchGoesOn)
{
    tree_.File("a.txt", "same");
    tree_.File("b.txt", "same");
    media_.LibraryBroken = true;
    Search({smContent}, "", "/broken.xml");
    // The broken library gives exactly one warning, and that warning names the library file; the
    // two equal files are still grouped afterwards.
    ASSERT_EQ(progress_.Warnings.size(), 1u);
    EXPECT_NE(progress_.Warnings[0].English().find("/broken.xml"), std::string::npos);
    EXPECT_TRUE(list_.AnyGrouped());
}

TEST_F(MediaPassTest, TrackRemovalOnlyAfterALibrarySearch)
{
    // No library was searched, so the removal is ignored, Finish returns 0 and nothing is
    // rewritten.
    Search({smContent});
    {
        TLibraryTrackRemoval tracks(list_);
        tracks.Remove("/m/a.mp3");
        EXPECT_EQ(tracks.Finish(), 0u);
    }
    EXPECT_TRUE(media_.Rewrites.empty());
    // After a library search, removals are collected until Finish. Finish rewrites the library
    // once with all of them and returns their count, and a second Finish finds nothing left.
    Search({smContent}, "", "/library.xml");
    {
        TLibraryTrackRemoval tracks(list_);
        tracks.Remove("/m/a.mp3");
        tracks.Remove("/m/b.mp3");
        EXPECT_TRUE(media_.Rewrites.empty()) << "nothing is written before the run ends";
        EXPECT_EQ(tracks.Finish(), 2u);
        EXPECT_EQ(tracks.Finish(), 0u) << "finished once";
    }
    EXPECT_EQ(media_.Rewrites, (std::vector<std::vector<std::string>>{{"/m/a.mp3", "/m/b.mp3"}}));
    {
        // This object is destroyed without a call to Finish, yet it still rewrites the library,
        // which makes a second rewrite.
        TLibraryTrackRemoval tracks(list_);
        tracks.Remove("/m/c.mp3");
    }
    EXPECT_EQ(media_.Rewrites.size(), 2u) << "a run that ends early still rewrites the library";
    // With the library failing, Finish returns 0 removed and does not raise an error.
    media_.LibraryBroken = true;
    TLibraryTrackRemoval tracks(list_);
    tracks.Remove("/m/d.mp3");
    EXPECT_EQ(tracks.Finish(), 0u) << "a failing library ends the removal quietly";
}

TEST_F(MediaPassTest, ByteCopiesOfAPictureAreDecodedOnce)
{
    // The copy has the same bytes as a.png. other.png has the same size but other bytes, alone.png
    // has a size of its own, and the two empty files match each other.
    tree_.File("a.png", "\xf0 same size");
    tree_.File("sub/a copy.png", "\xf0 same size");
    tree_.File("other.png", "\x10 same size");
    tree_.File("alone.png", "\x80 a size of its own");
    tree_.File("empty.png", "");
    tree_.File("empty too.png", "");
    Search({smImage});

    // The four decodes are a.png, other.png, alone.png and the first empty file. alone.png is
    // decoded even though its size is unique.
    EXPECT_EQ(media_.Renders, 4) << "the copy and the second empty file take the first one's result";
    const TDataImage* a = list_[Index(tree_.Path("a.png"))].Image();
    const TDataImage* copy = list_[Index(tree_.Path("sub/a copy.png"))].Image();
    const TDataImage* other = list_[Index(tree_.Path("other.png"))].Image();
    ASSERT_TRUE(a && copy && other);
    EXPECT_TRUE(a->IsValid());
    EXPECT_EQ(copy->CRC, a->CRC);
    EXPECT_NE(other->CRC, a->CRC) << "same size, other bytes: decoded on its own";
    EXPECT_TRUE(list_[Index(tree_.Path("alone.png"))].Image()->IsValid());
    // Each empty file gets an image record, but that record is not valid.
    for (const char* name : {"empty.png", "empty too.png"}) {
        const TDataImage* empty = list_[Index(tree_.Path(name))].Image();
        ASSERT_TRUE(empty) << name;
        EXPECT_FALSE(empty->IsValid()) << name;
    }
}

} // namespace
} // namespace ts
