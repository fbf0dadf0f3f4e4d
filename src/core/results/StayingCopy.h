#pragma once
// The copy that stays. Before a file of a group is removed, some member of each of
// its groups that the run does not handle must still be as the search saw it:
//   - a real file, opened through its folder without following links, a regular file
//     of the recorded size (and device, inode and modification time where the search
//     recorded them);
//   - not the same file under another path: not the same device and inode, and not
//     the two sides of an overlay mount (its merged view and its lower or upper folder);
//   - for a same-content group, equal byte for byte to the file about to go (read
//     here unless the action compares them itself);
//   - or, when no real file stays, a member inside an archive whose archive is
//     unchanged since the search and whose bytes, read again, equal the file's.
// It is looked for again for each file: a long run gives time for it to change.

#include "results/FileActions.h"
#include "shell/OpenFolder.h"

#include <cstdint>
#include <map>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace ts {

class TUseFileList;
class TUseFileProperty;

// A record's file, open for reading through its folder.
struct TOpenedFile {
    TAnchoredName Name;
    TFileDescriptor File{-1};
    struct stat Info {};

    int Fd() const { return File.Get(); }
};

enum class TStampCheck { Unchanged, Changed, Unreadable };
// Opens the file at path (the record's) and tells whether it is still the file the
// record describes. Unreadable: error holds the errno (ELOOP, ENOTDIR: a folder of the
// path is a link now).
TStampCheck OpenAsSearched(const TUseFileProperty& record, const std::string& path, TOpenedFile& out, int& error);

// The overlay mounts of the mount table: which folders show the same files twice.
class TOverlayMounts {
public:
    // Read from /proc/self/mountinfo.
    static TOverlayMounts OfThisSystem();
    // From mountinfo text, for tests.
    static TOverlayMounts FromMountInfo(const std::string& text);
    // Whether one path lies under an overlay mount and the other under one of that
    // mount's lower or upper folders.
    bool ShowSameFiles(const std::string& first, const std::string& second) const;

private:
    struct TOverlay {
        std::string Mount;               // ending with "/"
        std::vector<std::string> Layers; // lower and upper folders, each ending with "/"
    };
    std::vector<TOverlay> overlays_;
};

// Whether the member inside an archive still equals the open file: its archive is
// unchanged since the search and the member, read again, is the same bytes.
bool ArchiveMemberEquals(const TUseFileList& list, std::int32_t member, const TOpenedFile& file);

// The groups a run would leave without any copy that stays, for the user to confirm:
// GroupsLostWhole less the same-content groups whose copy inside an archive is checked
// to equal their files now.
std::vector<TWholeGroup> GroupsLeftWithoutCopy(const TUseFileList& list);

// What the search for a copy that stays found.
struct TStayingVerdict {
    bool Found = false;
    TActionProblem Problem = TActionProblem::None; // NoStayingCopy, ContentDiffers or SystemError
    std::string Other;                             // for ContentDiffers
    std::string Message;                           // for SystemError
    std::int32_t ContentCopy = -1;                 // the real file that stays of its same-content group
};

class TStayingCopies {
public:
    // handled: per record, whether the run takes it.
    TStayingCopies(const TUseFileList& list, const std::vector<bool>& handled, TOverlayMounts overlays);

    // Groups that may lose every file (the user confirmed them).
    void AllowWholeGroups(const std::vector<TWholeGroup>& groups);
    // The action itself refuses unequal content of files up to upTo bytes while it acts
    // (the kernel compares what it is asked to share under its own locks): for them the
    // copy that stays is not read beforehand. Every other check of it still holds.
    // 0: every file is read.
    void LeaveContentToAction(std::int64_t upTo) { contentLeftToActionUpTo_ = upTo; }

    // For the opened file of the record: a copy that stays for every group it is in.
    TStayingVerdict Check(std::int32_t index, const TOpenedFile& file);

private:
    using TGroupKey = std::pair<int, std::int32_t>; // method, group
    TStayingVerdict CheckGroup(const TGroupKey& key, std::int32_t index, const TOpenedFile& file);
    bool StaysAsRealFile(std::int32_t member, const TOpenedFile& file, const std::string& filePath, bool sameContent,
                         TStayingVerdict& verdict);
    bool StaysInsideArchive(std::int32_t member, const TOpenedFile& file);

    const TUseFileList& list_;
    const std::vector<bool>& handled_;
    TOverlayMounts overlays_;
    std::map<TGroupKey, std::vector<std::int32_t>> groups_; // members not removed, in list order
    std::map<TGroupKey, bool> allowedWhole_;
    std::int64_t contentLeftToActionUpTo_ = 0;
};

} // namespace ts
