/*
 * Tests saving and loading result files. SaveToFile writes a TUseFileList as CRLF lines: the
 * request, the options, a record count, then one escaped RecordToLine per kept record.
 * LoadFromFile reads these back into the list and its options, dropping whatever the list held.
 * The tests cover the byte layout, the other line ends and old unescaped files the loader accepts,
 * removed records and archive member indexes, EResultFileError codes and messages, length and text
 * limits, permissions and replacing the file in place, and OpenResultFile grouping the loaded
 * records. Each test saves from list_ and loads into loaded_, which has its own options so loaded
 * values can be compared with saved ones.
 */
#include "engine/ResultFile.h"

#include "engine/GroupRows.h"
#include "engine/Progress.h"
#include "engine/SearchOptions.h"
#include "engine/SearchSequence.h"
#include "engine/UsePropertyFile.h"
#include "filter/SearchFilter.h"
#include "fixtures/TempTree.h"
#include "shell/Diverse.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace ts {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

std::string ReadBytes(const std::string& path)
{
    // The file is read in binary mode, so CR bytes reach SplitCrLf unchanged.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> SplitCrLf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Only CRLF splits, so a lone CR or LF stays inside its line.
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    // The text must end with CRLF. Anything after the last one is reported as a failure.
    EXPECT_EQ(start, text.size()) << "text after the last line end";
    return lines;
}

constexpr const char* kMd5A = "0CC175B9C0F1B6A831C399E269772661";

class ResultFileTest : public testing::Test {
protected:
    ResultFileTest()
    {
        TMethodSet methods;
        methods.Include(smContent);
        methods.Include(smEmpty);
        // One included folder lies under the temp tree and has a ';' in its name, so the request
        // line must keep it intact.
        list_.SetRequest(methods, {tree_.Root() + "in;side/", "/b/"}, false, "ZR", {});
        // These values are set so that the options line carries them and the load must restore
        // them.
        options_.FilePropertyNamePercent = 77;
        options_.SearchForDuplicateFolders = true;
    }

    // Adds a record marked as content-read, with the given size and digest.
    std::int32_t AddContent(const std::string& folder, const std::string& name, std::int64_t size, const char* md5)
    {
        const std::int32_t index = list_.AddFile(folder, name, kNoArchiveLink, size);
        list_[index].Item.Code = 390611388;
        list_[index].Item.MD5 = *TMd5Digest::FromText(md5);
        list_[index].WhatRead_Code = true;
        return index;
    }

    std::vector<std::string> FullPaths(const TUseFileList& list) const
    {
        std::vector<std::string> paths;
        for (std::int32_t i = 0; i < list.Count(); ++i)
            paths.push_back(list.FullPath(i));
        return paths;
    }

    test::TempTree tree_;
    TSearchFilter filter_;
    TSearchOptions options_;
    TUseFileList list_{filter_, options_};
    // loadedOptions_ is declared before loaded_, so it exists when loaded_ is built on it.
    TSearchOptions loadedOptions_;
    TUseFileList loaded_{filter_, loadedOptions_};
    TNullProgress progress_;
};

TEST_F(ResultFileTest, SavesHeaderCountAndRecordLinesWithCrLf)
{
    AddContent("/a/", "one.txt", 1, kMd5A);
    AddContent("/a/", "two.txt", 1, kMd5A);
    list_.AddFile("/b/", "gone.txt", kNoArchiveLink, 5);
    list_.AddFile("/b/", "we<ird>;%.txt", kNoArchiveLink, 0);
    // The removed record is not written, yet the count line below still says 4: the count covers
    // every record in the list.
    list_[2].Removed = true;
    const std::string path = tree_.Path("result.qbr");
    list_.SaveToFile(path);

    const std::vector<std::string> lines = SplitCrLf(ReadBytes(path));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], list_.Request.ToText(true));
    EXPECT_EQ(lines[1], options_.WriteText());
    EXPECT_EQ(lines[2], "4");
    // Records are written escaped, and plain files carry no archive key.
    EXPECT_EQ(lines[3], RecordToLine(list_[0], list_.Folders, true, nullptr));
    EXPECT_EQ(lines[4], RecordToLine(list_[1], list_.Folders, true, nullptr));
    EXPECT_EQ(lines[5], RecordToLine(list_[3], list_.Folders, true, nullptr));
}

TEST_F(ResultFileTest, LoadRestoresRequestOptionsAndRecords)
{
    AddContent("/a/", "one.txt", 1, kMd5A);
    AddContent("/a/x/", "two.txt", 1, kMd5A);
    list_.AddFile("/b/", "unique.txt", kNoArchiveLink, 5);
    list_.AddFile("/b/", "bad\xFF name;<x>%.txt", kNoArchiveLink, 0);
    list_.AddFile("/b/", "empty.txt", kNoArchiveLink, 0);
    const std::string path = tree_.Path("result.qbr");
    list_.SaveToFile(path);

    // The stale record must be gone after the load.
    loaded_.AddFile("/stale/", "stale", kNoArchiveLink, 1);
    loaded_.LoadFromFile(path, progress_);
    EXPECT_EQ(loaded_.Request.ToText(true), list_.Request.ToText(true));
    EXPECT_EQ(loadedOptions_, options_);
    EXPECT_EQ(FullPaths(loaded_), FullPaths(list_));
    ASSERT_EQ(loaded_.Count(), 5);
    for (std::int32_t i = 0; i < loaded_.Count(); ++i)
        EXPECT_EQ(RecordToLine(loaded_[i], loaded_.Folders, true, nullptr),
                  RecordToLine(list_[i], list_.Folders, true, nullptr));

    // The flags a search sets are worked out again.
    const std::vector<bool> uniqueSize = {false, false, true, false, false};
    // No record is unique by digest: the two content-read records share one, and the rest have
    // none read.
    const std::vector<bool> uniqueDigest = {false, false, false, false, false};
    for (std::int32_t i = 0; i < loaded_.Count(); ++i) {
        EXPECT_EQ(loaded_[i].UniqueSize, uniqueSize[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(loaded_[i].UniqueDigest, uniqueDigest[static_cast<std::size_t>(i)]) << i;
    }
}

TEST_F(ResultFileTest, HeaderOnlyLoadsEmptyAndTheCountIsIgnored)
{
    const std::string request = list_.Request.ToText(true);
    const std::string options = options_.WriteText();
    const std::string record = "<Main_Path=/a/><Main_FileName=r.txt><Main_Size=3><Main_Code=0><Main_MD5=>"
                               "<Mp3_SongName=><Mp3_Artist=><Mp3_Album=><Mp3_Duration=0><Mp3_BitRate=0>"
                               "<WhatRead_Code=0><WhatRead_Mp3=0>";
    struct TCase {
        const char* Label;
        std::string Text;
        std::int32_t Count;
    };
    // The count line is not used: the records are the lines actually present, even when the count
    // is too high, too low or not a number. A last line without its line end still loads.
    const std::vector<TCase> cases = {
        {"HeaderOnly", request + "\r\n" + options + "\r\n0\r\n", 0},
        {"HeaderWithoutLastLineEnd", request + "\r\n" + options + "\r\n0", 0},
        {"CountTooHigh", request + "\r\n" + options + "\r\n99\r\n" + record + "\r\n", 1},
        {"CountTooLow", request + "\r\n" + options + "\r\n0\r\n" + record + "\r\n" + record + "\r\n", 2},
        {"CountNoNumber", request + "\r\n" + options + "\r\nmany\r\n" + record + "\r\n", 1},
    };
    for (const TCase& c : cases) {
        const std::string path = tree_.File(std::string(c.Label) + ".qbr", c.Text);
        loaded_.LoadFromFile(path, progress_);
        EXPECT_EQ(loaded_.Count(), c.Count) << c.Label;
        EXPECT_EQ(loaded_.Request.PathsInclude, list_.Request.PathsInclude) << c.Label;
        for (std::int32_t i = 0; i < loaded_.Count(); ++i)
            EXPECT_EQ(loaded_.FullPath(i), "/a/r.txt") << c.Label;
    }
}

TEST_F(ResultFileTest, AcceptsEveryLineEnd)
{
    AddContent("/a/", "one.txt", 1, kMd5A);
    list_.AddFile("/b/", "two.txt", kNoArchiveLink, 2);
    const std::string path = tree_.Path("result.qbr");
    list_.SaveToFile(path);
    const std::string crlf = ReadBytes(path);

    // The same file is rebuilt with LF only and then CR only, and both must load as the CRLF
    // original did.
    for (const char* end : {"\n", "\r"}) {
        std::string text;
        for (const std::string& line : SplitCrLf(crlf))
            text += line + end;
        const std::string other = tree_.File("other.qbr", text);
        loaded_.LoadFromFile(other, progress_);
        EXPECT_EQ(FullPaths(loaded_), FullPaths(list_)) << (end[0] == '\n' ? "LF" : "CR");
        EXPECT_EQ(loadedOptions_, options_);
    }
}

TEST_F(ResultFileTest, OldUnescapedFileLoadsWithItsValuesVerbatim)
{
    // In this unescaped file, "%41" is plain text rather than an escape, flags are spelled True
    // and False, and the include list ends with ';'.
    const std::string text = "<WhatFind=[1][5]><PathsInclude=/old dir/;/x%41/;><Archive=z>\r\n" +
                             options_.WriteText() + "\r\n2\r\n"
                             "<Main_Path=/old dir/><Main_FileName=x%41.txt><Main_Size=3><Main_Code=7>"
                             "<Main_MD5=0CC175B9C0F1B6A831C399E269772661><Mp3_SongName=><Mp3_Artist=><Mp3_Album=>"
                             "<Mp3_Duration=0><Mp3_BitRate=0><WhatRead_Code=True><WhatRead_Mp3=False>\r\n"
                             "<Main_Path=/x%41/><Main_FileName=plain.txt><Main_Size=3><Main_Code=7>"
                             "<Main_MD5=0CC175B9C0F1B6A831C399E269772661><Mp3_SongName=><Mp3_Artist=><Mp3_Album=>"
                             "<Mp3_Duration=0><Mp3_BitRate=0><WhatRead_Code=-1><WhatRead_Mp3=0>\r\n";
    loaded_.LoadFromFile(tree_.File("old.qbr", text), progress_);
    // The trailing ';' does not add an empty folder.
    EXPECT_EQ(loaded_.Request.PathsInclude, (std::vector<std::string>{"/old dir/", "/x%41/"}));
    EXPECT_EQ(loaded_.Request.WhatFind.ToText(), "[1][5]");
    EXPECT_EQ(FullPaths(loaded_), (std::vector<std::string>{"/old dir/x%41.txt", "/x%41/plain.txt"}));
    ASSERT_EQ(loaded_.Count(), 2);
    EXPECT_TRUE(loaded_[0].WhatRead_Code);
    EXPECT_EQ(loaded_[0].Item.Code, 7);

    // Saved again, it becomes an escaped file with the same values.
    const std::string again = tree_.Path("again.qbr");
    // This save writes the escaped form, so "%" in the values must be escaped on the way out.
    loaded_.SaveToFile(again);
    TSearchOptions otherOptions;
    TUseFileList other(filter_, otherOptions);
    other.LoadFromFile(again, progress_);
    EXPECT_EQ(FullPaths(other), FullPaths(loaded_));
    EXPECT_EQ(other.Request.PathsInclude, loaded_.Request.PathsInclude);
}

TEST_F(ResultFileTest, RemovedRecordsAreLeftOutAndMembersCountWrittenLines)
{
    list_.AddFile("/a/", "plain", kNoArchiveLink, 1);       // 0 -> line 0
    list_.AddFile("/a/", "removed", kNoArchiveLink, 1);     // 1 -> not written
    // An archive link equal to the record's own index marks it as an archive, and its members name
    // that index.
    list_.AddFile("/a/", "box.zip", 2, 10);                 // 2 -> line 1, archive
    list_.AddFile("/a/box.zip/", "m1", 2, 3);               // 3 -> line 2
    list_.AddFile("/a/box.zip/", "removed member", 2, 3);   // 4 -> not written
    list_.AddFile("/a/box.zip/", "m2", 2, 4);               // 5 -> line 3
    list_.AddFile("/a/", "empty.zip", 6, 22);               // 6 -> line 4, archive without members
    list_[1].Removed = true;
    list_[4].Removed = true;
    const std::string path = tree_.Path("result.qbr");
    list_.SaveToFile(path);

    const std::vector<std::string> lines = SplitCrLf(ReadBytes(path));
    ASSERT_EQ(lines.size(), 8u);
    // The count line says 7, removed records included.
    EXPECT_EQ(lines[2], "7");
    EXPECT_NE(lines[4].find("<TempArchiveIndexs=q2qq3q>"), std::string::npos) << lines[4];
    // An archive without members still writes the key, with an empty value.
    EXPECT_NE(lines[7].find("<TempArchiveIndexs=>"), std::string::npos) << lines[7];
    for (const std::size_t plain : {3u, 5u, 6u})
        EXPECT_EQ(lines[plain].find("TempArchiveIndexs"), std::string::npos) << lines[plain];

    loaded_.LoadFromFile(path, progress_);
    ASSERT_EQ(loaded_.Count(), 5);
    // After the load, indexes follow the written lines: box.zip is record 1, and its two members
    // link to it.
    const std::vector<std::int32_t> links = {kNoArchiveLink, 1, 1, 1, kNoArchiveLink};
    for (std::int32_t i = 0; i < loaded_.Count(); ++i)
        EXPECT_EQ(loaded_[i].ArchiveLink, links[static_cast<std::size_t>(i)]) << loaded_.FullPath(i);
}

TEST_F(ResultFileTest, FilesThatAreNoResultFilesFailAndLeaveTheListEmpty)
{
    const std::string header = list_.Request.ToText(true) + "\r\n" + options_.WriteText() + "\r\n0\r\n";
    tree_.Folder("folder.qbr");
    // The NUL byte makes this file count as not text.
    tree_.File("binary.qbr", header + "<Main_Path=/a/>\0<Main_FileName=x>\r\n"s);
    tree_.File("text.qbr", "just some notes\r\nabout nothing\r\n");
    tree_.File("empty.qbr", "");
    // The code and the path, for the window to word; what() is the English wording.
    const std::vector<std::tuple<const char*, TErrorCode, std::string>> cases = {
        {"missing.qbr", TErrorCode::ResultFileFailed, "\": No such file or directory"},
        {"folder.qbr", TErrorCode::ResultFileIsFolder, "\": is a folder"},
        {"binary.qbr", TErrorCode::ResultFileNotText, "\": is not a text file"},
        {"text.qbr", TErrorCode::ResultFileNotResult, "\": is not a result file"},
        {"empty.qbr", TErrorCode::ResultFileNotResult, "\": is not a result file"},
    };
    // Each case first adds a stale record, and after a failure the list must be empty.
    for (const auto& [name, code, ending] : cases) {
        loaded_.AddFile("/stale/", "stale", kNoArchiveLink, 1);
        try {
            loaded_.LoadFromFile(tree_.Path(name), progress_);
            ADD_FAILURE() << name << ": the load went through";
        } catch (const EResultFileError& error) {
            EXPECT_EQ(error.Reason.Code, code) << name;
            ASSERT_FALSE(error.Reason.Parts.empty()) << name;
            EXPECT_EQ(error.Reason.Parts[0], tree_.Path(name));
            // what() holds the path in double quotes, followed by the reason.
            EXPECT_EQ(error.what(), "\"" + tree_.Path(name) + ending);
        }
        EXPECT_EQ(loaded_.Count(), 0) << name;
    }
}

// A file of the given size: the text, then a hole of zero bytes that takes no disk space.
std::string SparseFile(const std::string& path, const std::string& text, off_t size)
{
    // O_TRUNC clears any earlier content, and O_CLOEXEC keeps the descriptor out of child
    // processes.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0) << path;
    EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    // Extending the file with ftruncate leaves a hole that reads as zero bytes.
    EXPECT_EQ(ftruncate(fd, size), 0);
    close(fd);
    return path;
}

TEST_F(ResultFileTest, HugeFilesAndOverlongLinesFailNamingTheCause)
{
    const std::string header = list_.Request.ToText(true) + "\r\n" + options_.WriteText() + "\r\n1\r\n";
    const std::string record = "<Main_Path=/a/><Main_FileName=r.txt><Main_Size=3><Main_Code=0><Main_MD5=>";
    // The file name alone is kMaxResultLine bytes, so this line is over the limit.
    const std::string overlong = "<Main_Path=/a/><Main_FileName=" + std::string(kMaxResultLine, 'x') + ">";
    // The first record line ends with its CR as the last byte of a read block and its LF as the first of the next.
    const std::string acrossBlocks = record + std::string(65536 - header.size() - record.size() - 1, ' ');
    struct TCase {
        const char* Label;
        std::string Text;
        off_t SparseSize; // 0: the text alone
        const char* Error;
    };
    // A file whose content is mostly zero bytes counts as not text. Errors name the file's line:
    // three header lines, then one record line each, so the overlong record after a single record
    // is the fifth. The CRLF split across blocks must count as one line end, again giving the
    // fifth.
    const std::vector<TCase> cases = {
        {"SparseAfterHeader", header + record + "\r\n", off_t{3} << 30, "is not a text file"},
        {"SparseOnly", "", off_t{3} << 30, "is not a text file"},
        {"OverlongRecord", header + record + "\r\n" + overlong + "\r\n" + record + "\r\n", 0, "line 5 is longer than 8 MB"},
        {"OverlongWithoutLineEnd", header + overlong, 0, "line 4 is longer than 8 MB"},
        {"OverlongFirstLine", overlong + "\n", 0, "line 1 is longer than 8 MB"},
        {"CrLfAcrossBlocks", header + acrossBlocks + "\r\n" + overlong, 0, "line 5 is longer than 8 MB"},
    };
    for (const TCase& c : cases) {
        const std::string path = tree_.Path(std::string(c.Label) + ".qbr");
        if (c.SparseSize > 0)
            SparseFile(path, c.Text, c.SparseSize);
        else
            tree_.File(std::string(c.Label) + ".qbr", c.Text);
        loaded_.AddFile("/stale/", "stale", kNoArchiveLink, 1);
        try {
            loaded_.LoadFromFile(path, progress_);
            ADD_FAILURE() << c.Label << ": the load went through";
        } catch (const EResultFileError& error) {
            EXPECT_NE(std::string(error.what()).find(c.Error), std::string::npos) << c.Label << ": " << error.what();
        }
        EXPECT_EQ(loaded_.Count(), 0) << c.Label;
        // Each case's file is removed after it, the 3 GiB sparse files included.
        fs::remove(path);
    }
}

TEST_F(ResultFileTest, LinesUpToTheLimitLoad)
{
    const std::string header = list_.Request.ToText(true) + "\r\n" + options_.WriteText() + "\r\n1\r\n";
    const std::string start = "<Main_Path=/a/><Main_FileName=";
    // The start, the run of 'n' and the closing '>' add up to exactly kMaxResultLine bytes, so a
    // line right at the limit must load.
    const std::string longest = start + std::string(kMaxResultLine - start.size() - 1, 'n') + ">";
    // The second copy has no line end and still loads, even though the count line says 1.
    loaded_.LoadFromFile(tree_.File("longest.qbr", header + longest + "\r\n" + longest), progress_);
    ASSERT_EQ(loaded_.Count(), 2);
    EXPECT_EQ(loaded_[1].Item.FileName.size(), kMaxResultLine - start.size() - 1);
}

TEST_F(ResultFileTest, ArchiveLinksOnlyFromAnEarlierArchiveToAFreeMember)
{
    const std::string header = list_.Request.ToText(true) + "\r\n" + options_.WriteText() + "\r\n0\r\n";
    // Builds one record line for file "name", adding the member key only when indexes are given.
    const auto line = [](const std::string& name, const char* indexes) {
        std::string text = "<Main_Path=/a/><Main_FileName=" + name + "><Main_Size=3><Main_Code=0><Main_MD5=>"
                           "<Mp3_SongName=><Mp3_Artist=><Mp3_Album=><Mp3_Duration=0><Mp3_BitRate=0>"
                           "<WhatRead_Code=0><WhatRead_Mp3=0>";
        if (indexes)
            text += "<TempArchiveIndexs="s + indexes + ">";
        return text + "\r\n";
    };
    struct TCase {
        const char* Label;
        std::vector<const char*> Indexes; // per record line; nullptr for a plain file
        std::vector<std::int32_t> Links;
    };
    // A record with TempArchiveIndexs links to itself as an archive. A listed index becomes that
    // archive's member only if it comes later, is no archive itself, and is not already claimed. A
    // member listed by two archives stays with the first.
    const std::vector<TCase> cases = {
        {"Members", {"q1qq2q", nullptr, nullptr, nullptr}, {0, 0, 0, -1}},
        {"TwoArchivesListEachOther", {"q1q", "q0q"}, {0, 1}},
        {"MemberBeforeItsArchive", {nullptr, "q0qq2q", nullptr}, {-1, 1, 1}},
        {"ArchiveListsItself", {"q0q", nullptr}, {0, -1}},
        {"ArchiveListedByAnEarlierOne", {"q1qq2q", "q2q", nullptr}, {0, 1, 0}},
        {"MemberOfTwoArchives", {"q2q", "q2q", nullptr}, {0, 1, 0}},
    };
    for (const TCase& c : cases) {
        std::string text = header;
        for (std::size_t i = 0; i < c.Indexes.size(); ++i)
            text += line("f" + std::to_string(i) + ".zip", c.Indexes[i]);
        loaded_.LoadFromFile(tree_.File(std::string(c.Label) + ".qbr", text), progress_);
        ASSERT_EQ(loaded_.Count(), static_cast<std::int32_t>(c.Links.size())) << c.Label;
        for (std::int32_t i = 0; i < loaded_.Count(); ++i)
            EXPECT_EQ(loaded_[i].ArchiveLink, c.Links[static_cast<std::size_t>(i)]) << c.Label << " record " << i;
    }
}

TEST_F(ResultFileTest, SavedFileHasThePermissionsTheUmaskLeaves)
{
    struct TRestoreUmask {
        // The mask is saved on construction and restored on exit, so an ASSERT failure cannot
        // leave the process with a changed umask.
        mode_t Saved = umask(022);
        ~TRestoreUmask() { umask(Saved); }
    } restore;
    AddContent("/a/", "one.txt", 1, kMd5A);
    const std::string path = tree_.Path("result.qbr");
    for (const mode_t mask : {mode_t{077}, mode_t{027}, mode_t{022}, mode_t{002}}) {
        umask(mask);
        // A file that is already there is replaced, not reused with its old mode.
        list_.SaveToFile(path);
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        // For example, umask 027 leaves 0666 & ~027 = 0640.
        EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << "umask " << std::oct << mask;
    }
}

TEST_F(ResultFileTest, BadPercentageFailsTheLoadNamingTheKeyAndLeavesTheListEmpty)
{
    std::string options = options_.WriteText();
    const std::string key = "<FilePropertyNamePercent=77>";
    // The percentage is replaced with a non-number, so the options line no longer converts.
    options.replace(options.find(key), key.size(), "<FilePropertyNamePercent=lots>");
    const std::string path =
        tree_.File("bad.qbr", list_.Request.ToText(true) + "\r\n" + options + "\r\n1\r\n<Main_Path=/a/><Main_FileName=x>\r\n");
    loaded_.AddFile("/stale/", "stale", kNoArchiveLink, 1);
    try {
        loaded_.LoadFromFile(path, progress_);
        ADD_FAILURE() << "the load went through";
    } catch (const EResultFileError& error) {
        // The error message names the key that failed.
        EXPECT_NE(std::string(error.what()).find("FilePropertyNamePercent"), std::string::npos) << error.what();
    }
    EXPECT_EQ(loaded_.Count(), 0);
}

TEST_F(ResultFileTest, SaveReplacesAtomicallyAndFailsIntoAMissingFolder)
{
    AddContent("/a/", "one.txt", 1, kMd5A);
    const std::string path = tree_.File("out/result.qbr", "old content");
    list_.SaveToFile(path);
    // Four lines are written: the three header lines and the single record.
    EXPECT_EQ(SplitCrLf(ReadBytes(path)).size(), 4u);
    std::vector<std::string> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(tree_.Path("out")))
        entries.push_back(entry.path().filename().string());
    // Only the result file is left in the folder, with no temporary file beside it.
    EXPECT_EQ(entries, std::vector<std::string>{"result.qbr"});

    const std::string missing = tree_.Path("no such folder/result.qbr");
    EXPECT_THROW(list_.SaveToFile(missing), EResultFileError);
    // The failed save creates no folder.
    EXPECT_FALSE(fs::exists(tree_.Path("no such folder")));
}

TEST_F(ResultFileTest, OpenResultFileGroupsWithTheLoadedMethods)
{
    AddContent("/a/", "one.txt", 1, kMd5A);
    list_.AddFile("/a/", "lonely.txt", kNoArchiveLink, 9);
    AddContent("/b/", "two.txt", 1, kMd5A);
    list_.AddFile("/a/", "e1", kNoArchiveLink, 0);
    list_.AddFile("/b/", "e2", kNoArchiveLink, 0);
    const std::string path = tree_.Path("result.qbr");
    list_.SaveToFile(path);

    TGroupRows rows;
    // The file is loaded and grouped by the request's methods, content and empty files.
    EXPECT_TRUE(OpenResultFile(loaded_, path, rows, progress_));
    // The two content-read records share size and digest, so they form one group. The unread
    // 9-byte record stays ungrouped at -1.
    EXPECT_EQ(loaded_[0].Viewed.GroupOf(smContent), loaded_[2].Viewed.GroupOf(smContent));
    EXPECT_NE(loaded_[0].Viewed.GroupOf(smContent), -1);
    EXPECT_EQ(loaded_[1].Viewed.GroupOf(smContent), -1);
    EXPECT_EQ(rows.Rows(smContent), (std::vector<std::int32_t>{2, 0}));
    // The two zero-size files make up the empty-file rows.
    EXPECT_EQ(rows.Rows(smEmpty), (std::vector<std::int32_t>{3, 4}));
    // smProperty is not in the request, so it has no rows.
    EXPECT_TRUE(rows.Rows(smProperty).empty());
}

} // namespace
} // namespace ts
