// The copies-of-chosen-files task in the engine: the alternative test built from the
// chosen files, the folder listing for the list, and a search that keeps only the
// groups holding a chosen file.

#include "engine/ChosenFiles.h"
#include "engine/GroupRows.h"
#include "engine/MediaReaders.h"
#include "engine/SearchOptions.h"
#include "engine/SearchSequence.h"
#include "engine/UsePropertyFile.h"
#include "filter/SearchFilter.h"
#include "fixtures/RecordingProgress.h"
#include "fixtures/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace ts {
namespace {

using TPaths = std::vector<std::string>;

// Only the picture loader's extension list is asked for.
class TImageExtensionsOnly final : public TMediaReaders {
public:
    // A reader for these tests. ImageExtensions gives an upper-case list, and every other call
    // reports nothing: no picture, no tag, no archive, no members, no library tracks.
    const std::vector<std::string>& ImageExtensions() const override { return extensions_; }
    std::optional<TPictureCanvas> RenderPicture(const std::string&, int, int, bool) override { return {}; }
    std::optional<TPictureCanvas> RenderPicture(const TMemoryFile&, int, int, bool) override { return {}; }
    bool ReadMusicTag(const std::string&, TMusicTag&) override { return false; }
    bool ReadMusicTag(const TMemoryFile&, TMusicTag&) override { return false; }
    bool CarriesZipArchive(const std::string&) override { return false; }
    TArcListing ListMembers(const std::string&) override { return {}; }
    void ReadMembers(const std::string&, TMemberSink&) override {}
    std::vector<std::string> LibraryTrackPaths(const std::string&) override { return {}; }
    std::size_t RemoveLibraryTracks(const std::string&, const std::vector<std::string>&) override { return 0; }

private:
    // Upper case and unsorted, yet the image masks come out as kImages, in lower case and
    // alphabetical order.
    std::vector<std::string> extensions_{".PNG", ".JPG", ".GIF"};
};

// Collects the given method numbers into a TMethodSet.
TMethodSet Methods(std::initializer_list<int> methods)
{
    TMethodSet set;
    for (const int method : methods)
        set.Include(method);
    return set;
}

// Each chosen path gets size 10, so a content search takes "10" as its one size. Checks hold a
// name, a size and whether Match should pass.
struct TAlternativeCase {
    const char* Name;
    std::vector<int> Methods;
    TPaths Chosen; // each chosen with size 10
    std::string Masks;
    std::vector<std::string> Sizes;
    // name, size -> passes
    std::vector<std::tuple<std::string, std::int64_t, bool>> Checks;
};

class AlternativeListTest : public testing::TestWithParam<TAlternativeCase> {
protected:
    // The reader is installed for the engine while the test runs and cleared in the destructor, so
    // no later test reaches this destroyed member.
    AlternativeListTest() { SetMediaReaders(&media_); }
    ~AlternativeListTest() override { SetMediaReaders(nullptr); }
    TImageExtensionsOnly media_;
};

// alternatives starts with "*.old" and size 99, and no expected value holds either. So
// BuildAlternativeList replaces what the list held rather than adding to it.
TEST_P(AlternativeListTest, BuildsMasksAndSizesFromTheChosenFiles)
{
    const TAlternativeCase& test = GetParam();
    std::vector<TChosenFile> chosen;
    for (const std::string& path : test.Chosen)
        chosen.push_back({path, 10});
    TMethodSet methods;
    for (const int method : test.Methods)
        methods.Include(method);
    TFilterOr alternatives;
    alternatives.Masks = "*.old";
    alternatives.AddSize(99);
    BuildAlternativeList(alternatives, chosen, methods);
    EXPECT_EQ(alternatives.Masks, test.Masks);
    EXPECT_EQ(std::vector<std::string>(alternatives.Sizes.begin(), alternatives.Sizes.end()), test.Sizes);
    for (const auto& [name, size, passes] : test.Checks)
        EXPECT_EQ(alternatives.Match(name, size), passes) << name << " " << size;
}

// The music masks are upper case and in alphabetical order, unlike the image masks below.
const std::string kMusic = "*.APE;*.FLAC;*.M4A;*.M4B;*.MP3;*.OGA;*.OGG;*.OPUS;*.WMA;*.WV";
const std::string kImages = "*.gif;*.jpg;*.png";

// With method 4 in the set, no mask or size is built, and a 5-byte notes.txt passes. Content alone
// takes the sizes, and the two size-10 files give one "10". Music masks appear only when a music
// file is chosen. Image masks come from the reader's list. With masks and sizes together, a file
// matching either passes: notes.txt at size 10 and x.gif at size 3 pass, while notes.txt at size 3
// does not.
INSTANTIATE_TEST_SUITE_P(
    Methods, AlternativeListTest,
    testing::Values(
        TAlternativeCase{"PropertyLetsEveryFilePass", {1, 2, 3, 4}, {"/a/song.mp3", "/a/p.jpg"}, "", {},
                         {{"notes.txt", 5, true}}},
        TAlternativeCase{"ContentTakesTheSizes", {1}, {"/a/notes.txt", "/a/Photo.JPG"}, "", {"10"},
                         {{"other.txt", 10, true}, {"other.txt", 11, false}}},
        TAlternativeCase{"MusicMasksOnlyForAMusicFile", {3}, {"/a/notes.txt"}, "", {}, {{"notes.txt", 10, true}}},
        TAlternativeCase{"MusicMasksWhenAMusicFileIsChosen", {3}, {"/a/notes.txt", "/a/Song.Flac"}, kMusic, {},
                         {{"song.flac", 1, true}, {"notes.txt", 10, false}}},
        TAlternativeCase{"ImageMasksLeaveATextFileOut", {2}, {"/a/photo.jpg", "/a/notes.txt"}, kImages, {},
                         {{"photo.jpg", 10, true}, {"notes.txt", 10, false}}},
        TAlternativeCase{"MasksAndSizesTogether", {1, 2, 3}, {"/a/photo.png", "/a/song.mp3"}, kMusic + ";" + kImages,
                         {"10"}, {{"notes.txt", 10, true}, {"x.gif", 3, true}, {"notes.txt", 3, false}}}),
    [](const testing::TestParamInfo<TAlternativeCase>& info) { return std::string(info.param.Name); });

// Only the regular files are listed, each with its byte size. The link to a file, the link to a
// folder and the FIFO are all left out.
TEST(ChosenFilesTest, ListsAFolderDepthFirstWithoutLinks)
{
    test::TempTree tree;
    tree.File("top.txt", "1");
    tree.File("a/inner.txt", "22");
    tree.File("a/b/deep.txt", "333");
    tree.Symlink(tree.Path("top.txt"), "a/link.txt");
    tree.Symlink(tree.Path("a"), "linked folder");
    tree.Fifo("a/pipe");
    std::vector<TChosenFile> found = ListFolderFiles(tree.Root(), [] { return false; });
    std::map<std::string, std::int64_t> sizes;
    for (const TChosenFile& file : found)
        sizes[file.Path.substr(tree.Root().size())] = file.Size;
    EXPECT_EQ(sizes, (std::map<std::string, std::int64_t>{{"top.txt", 1}, {"a/inner.txt", 2}, {"a/b/deep.txt", 3}}));
    // Asked to stop, it ends with what it found.
    int entries = 0;
    // The stop callback answers true on its first call, so the listing ends early with fewer than
    // the three files. A missing folder gives an empty list.
    EXPECT_LT(ListFolderFiles(tree.Root(), [&] { return ++entries >= 1; }).size(), 3u);
    EXPECT_TRUE(ListFolderFiles(tree.Path("missing"), [] { return false; }).empty());
}

// A link to a file becomes its target's path, but a path through a linked folder is kept as given.
// A dangling link, a missing path and a folder keep their path, with size -1.
TEST(ChosenFilesTest, AChosenLinkStandsForItsFile)
{
    test::TempTree tree;
    tree.File("a/b/deep.txt", "333");
    tree.Symlink(tree.Path("a/b/deep.txt"), "link.txt");
    tree.Symlink(tree.Path("a"), "linked folder");
    tree.Symlink(tree.Path("gone"), "dangling");
    const auto chosen = [&](const std::string& relative) {
        const TChosenFile file = ChosenFileOf(tree.Path(relative));
        return std::pair(file.Path, file.Size);
    };
    EXPECT_EQ(chosen("a/b/deep.txt"), std::pair(tree.Path("a/b/deep.txt"), std::int64_t{3}));
    EXPECT_EQ(chosen("link.txt"), std::pair(tree.Path("a/b/deep.txt"), std::int64_t{3}));
    EXPECT_EQ(chosen("linked folder/b/deep.txt"), std::pair(tree.Path("linked folder/b/deep.txt"), std::int64_t{3}));
    EXPECT_EQ(chosen("dangling"), std::pair(tree.Path("dangling"), std::int64_t{-1}));
    EXPECT_EQ(chosen("missing"), std::pair(tree.Path("missing"), std::int64_t{-1}));
    EXPECT_EQ(chosen("a"), std::pair(tree.Path("a"), std::int64_t{-1}));
}

class CopiesSearchTest : public testing::Test {
protected:
    // Searches the folder "searched" for copies of the chosen files (relative paths).
    TPaths Search(const TPaths& chosenRelative, std::initializer_list<int> methods)
    {
        std::vector<TChosenFile> chosen;
        TPaths paths;
        for (const std::string& relative : chosenRelative) {
            paths.push_back(tree_.Path(relative));
            chosen.push_back(ChosenFileOf(paths.back()));
        }
        TMethodSet set = Methods(methods);
        // Empty files are always searched, so an empty chosen file can keep its group whatever
        // methods are asked for.
        set.Include(smEmpty);
        // Clearing first lets a second Search in the same test start without the first call's
        // alternatives.
        filter_.Clear();
        BuildAlternativeList(filter_.Alternatives, chosen, set);
        // Only "searched" is walked. A chosen file outside it still shows up in the rows, as
        // letter.txt does.
        list_.SetRequest(set, {tree_.Path("searched")}, false, "", {});
        // found_ keeps the search's answer, which is false where no group stayed, as the
        // empty-group test shows.
        found_ = RunFileSearch(list_, &paths, rows_, progress_);
        return Grouped();
    }

    // "method:relative path" of every row, " *" after a chosen one, sorted; the rows
    // of a method are one group.
    TPaths Grouped() const
    {
        TPaths rows;
        for (int method = kFirstMethod; method <= kLastMethod; ++method)
            for (const std::int32_t index : rows_.Rows(method)) {
                // Every row of a method must share the group of that method's first row, so each
                // method holds at most one group in these tests.
                EXPECT_EQ(list_[index].Viewed.GroupOf(method), list_[rows_.Rows(method).front()].Viewed.GroupOf(method));
                rows.push_back(std::to_string(method) + ":" + list_.FullPath(index).substr(tree_.Root().size())
                               + (list_[index].Chosen ? " *" : ""));
            }
        // Sorting makes the result independent of the engine's row order.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // Counts list entries with exactly this path, to catch a chosen file entered twice.
    int CountOf(const std::string& relative) const
    {
        int count = 0;
        for (std::int32_t i = 0; i < list_.Count(); ++i)
            count += list_.FullPath(i) == tree_.Path(relative) ? 1 : 0;
        return count;
    }

    test::TempTree tree_;
    TSearchFilter filter_;
    TSearchOptions options_;
    // list_ is built from filter_ and options_. They are declared above it, so they are
    // constructed first.
    TUseFileList list_{filter_, options_};
    TGroupRows rows_;
    test::TRecordingProgress progress_;
    bool found_ = false;
};

TEST_F(CopiesSearchTest, FindsTheCopiesOfAFileOutsideTheSearchedFolder)
{
    tree_.File("mine/letter.txt", "dear ann");
    tree_.File("searched/copy1.txt", "dear ann");
    tree_.File("searched/deep/copy2.txt", "dear ann");
    tree_.File("searched/other1.txt", "unrelated");
    tree_.File("searched/other2.txt", "unrelated");
    tree_.File("searched/empty1", "");
    tree_.File("searched/empty2", "");
    options_.SearchForDuplicateFolders = true;
    // The unrelated pair and the empty pair hold no chosen file and are dropped. letter.txt,
    // outside the searched folder, joins its two copies.
    EXPECT_EQ(Search({"mine/letter.txt"}, {smContent}),
              (TPaths{"1:mine/letter.txt *", "1:searched/copy1.txt", "1:searched/deep/copy2.txt"}));
    EXPECT_TRUE(found_);
    // Duplicate folders were searched, yet no folder keeps a content group: each reports -1.
    for (std::int32_t f = 0; f < list_.Folders.Count(); ++f)
        EXPECT_EQ(list_.Folders.Print(f).GroupOf(smContent), -1);
}

TEST_F(CopiesSearchTest, KeepsTheEmptyGroupOnlyForAnEmptyChosenFile)
{
    tree_.File("mine/nothing", "");
    tree_.File("searched/empty1", "");
    tree_.File("searched/full.txt", "x");
    // An empty chosen file keeps the empty group, under method 5, although only content was asked
    // for.
    EXPECT_EQ(Search({"mine/nothing"}, {smContent}),
              (TPaths{"5:mine/nothing *", "5:searched/empty1"}));
    // full.txt has no copy, so nothing remains and found_ is false.
    EXPECT_EQ(Search({"searched/full.txt"}, {smContent}), TPaths{});
    EXPECT_FALSE(found_);
}

TEST_F(CopiesSearchTest, TakesAChosenFileInsideTheSearchedFolderOnce)
{
    tree_.File("searched/a.txt", "same");
    tree_.File("searched/b.txt", "same");
    tree_.Symlink(tree_.Path("searched"), "link");
    // Chosen by its own path and by a path through a linked folder.
    EXPECT_EQ(Search({"searched/a.txt"}, {smContent}), (TPaths{"1:searched/a.txt *", "1:searched/b.txt"}));
    // a.txt is both walked and chosen, but it appears in the list once.
    EXPECT_EQ(CountOf("searched/a.txt"), 1);
    // Chosen through the link, b.txt is still marked at its walked path, and no link path is
    // listed.
    EXPECT_EQ(Search({"link/b.txt"}, {smContent}), (TPaths{"1:searched/a.txt", "1:searched/b.txt *"}));
}

TEST_F(CopiesSearchTest, PathsAreComparedExactly)
{
    tree_.File("searched/Notes.txt", "text");
    tree_.File("searched/notes.txt", "text");
    // Notes.txt and notes.txt are two files, and only the exact path chosen is marked.
    EXPECT_EQ(Search({"searched/Notes.txt"}, {smContent}), (TPaths{"1:searched/Notes.txt *", "1:searched/notes.txt"}));
}

} // namespace
} // namespace ts
