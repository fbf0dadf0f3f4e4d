/*
 * Decides, just before a file of the run is removed, whether each of its groups still keeps a copy
 * that stays. TStayingCopies indexes the list's records that are not removed by method and group
 * when it is built. AllowWholeGroups and LeaveContentToAction are set before Check. Check then
 * walks the record's groups through CheckGroup, which tries real files first and archive members
 * second. Each candidate is reopened through OpenAsSearched, so only a file still matching the
 * search counts. Archive members are re-read through the open archive with TMemberComparison and
 * compared byte for byte against the open file.
 */
#include "results/StayingCopy.h"

#include "engine/MediaReaders.h"
#include "engine/UsePropertyFile.h"
#include "results/FileTransfer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace ts {

namespace {

// A non-regular file or a size other than the recorded one is never unchanged. Without a recorded
// stamp, the size alone decides.
bool Unchanged(const TUseFileProperty& record, const struct stat& info)
{
    if (!S_ISREG(info.st_mode) || info.st_size != record.Item.Size)
        return false;
    if (!record.Stamp.Known())
        return true;
    // The modification time is folded into nanoseconds to match the stamp, e.g. tv_sec 10 and
    // tv_nsec 5 give 10000000005.
    const std::int64_t modified = info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec;
    return info.st_dev == record.Stamp.Device && info.st_ino == record.Stamp.Inode
        && modified == record.Stamp.ModifiedNs;
}

// mountinfo writes blanks, tabs, line breaks and backslashes as \ooo.
std::string DecodeMountField(std::string_view field)
{
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A backslash is decoded only when three octal digits follow it; otherwise it is kept as
        // it is. For example, "/mnt/my\040disk" becomes "/mnt/my disk", since octal 040 is 32, a
        // blank.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string_view::npos) {
                text += static_cast<char>(std::stoi(std::string(digits), nullptr, 8));
                i += 3;
                continue;
            }
        }
        text += field[i];
    }
    return text;
}

// The trailing slash makes the prefix test in Under match only paths inside the folder, so
// "/mnt/a/" does not match "/mnt/ab/x". An empty folder becomes "/".
std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

TStayingVerdict Stays()
{
    TStayingVerdict verdict;
    verdict.Found = true;
    return verdict;
}

// A plain byte prefix test; it relies on folder ending with "/" (see WithSlash).
bool Under(const std::string& path, const std::string& folder)
{
    return path.starts_with(folder);
}

// Compares a member's bytes, as the archive gives them, with an open file.
class TMemberComparison final : public TMemberSink {
public:
    // The member named memberName_ is compared with the size bytes of fd, which are read with
    // pread at the member's own offsets.
    TMemberComparison(std::string memberName, int fd, std::int64_t size)
        : memberName_(std::move(memberName)), fd_(fd), size_(size)
    {
    }
    // True only once the matching member has ended, so a member never seen gives false.
    bool Equal() const { return done_ && equal_; }

    void Begin(std::size_t, const TArcItem& item) override
    {
        // Only the first member whose ArcName matches is compared; equality starts as the size
        // match.
        active_ = !done_ && item.ArcName == memberName_;
        offset_ = 0;
        equal_ = active_ && item.ArcSize == size_;
    }
    void Data(std::span<const char> bytes) override
    {
        if (!active_ || !equal_)
            return;
        buffer_.resize(bytes.size());
        // pread reads the same range of the file as the member's chunk and leaves the descriptor's
        // position alone. A short read counts as different.
        const ssize_t got = pread(fd_, buffer_.data(), bytes.size(), offset_);
        equal_ = got == static_cast<ssize_t>(bytes.size()) && std::memcmp(buffer_.data(), bytes.data(), bytes.size()) == 0;
        offset_ += static_cast<off_t>(bytes.size());
    }
    void End(bool complete) override
    {
        if (!active_)
            return;
        // A member cut short, or one that gave fewer bytes than the file's size, is not equal.
        equal_ = equal_ && complete && offset_ == size_;
        done_ = true;
        active_ = false;
    }
    // Tells the reader to stop once the member is compared, or as soon as a difference is found.
    bool Cancelled() const override { return done_ || (active_ && !equal_); }

private:
    std::string memberName_;
    int fd_;
    std::int64_t size_;
    bool active_ = false;
    bool done_ = false;
    bool equal_ = false;
    off_t offset_ = 0;
    std::vector<char> buffer_;
};

} // namespace

// The path's folder is anchored first. The file is then opened within it without following a final
// link, and its fstat result is kept in out.Info for later same-file checks.
TStampCheck OpenAsSearched(const TUseFileProperty& record, const std::string& path, TOpenedFile& out, int& error)
{
    error = AnchorPath(path, out.Name);
    if (error != 0)
        return TStampCheck::Unreadable;
    // O_NONBLOCK: a FIFO put in the file's place must not hang the run.
    out.File.Reset(openat(out.Name.Folder.Fd(), out.Name.Name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (out.Fd() < 0) {
        error = errno;
        // A link in the file's place is another file now.
        return error == ELOOP ? TStampCheck::Changed : TStampCheck::Unreadable;
    }
    if (fstat(out.Fd(), &out.Info) != 0) {
        error = errno;
        return TStampCheck::Unreadable;
    }
    // Changed covers any file that is no longer the recorded one, even if it is readable.
    return Unchanged(record, out.Info) ? TStampCheck::Unchanged : TStampCheck::Changed;
}

// --- TOverlayMounts

TOverlayMounts TOverlayMounts::OfThisSystem()
{
    // The whole table is read at once; a missing or unreadable file gives text without lines, and
    // so no overlays.
    std::ifstream in("/proc/self/mountinfo");
    std::stringstream text;
    text << in.rdbuf();
    return FromMountInfo(text.str());
}

TOverlayMounts TOverlayMounts::FromMountInfo(const std::string& text)
{
    TOverlayMounts mounts;
    std::istringstream lines(text);
    // Each mountinfo line has the mount's own fields before " - ", and the type, source and super
    // options after it. Lines without the separator are skipped.
    for (std::string line; std::getline(lines, line);) {
        const std::size_t separator = line.find(" - ");
        if (separator == std::string::npos)
            continue;
        std::istringstream before(line.substr(0, separator));
        std::istringstream after(line.substr(separator + 3));
        std::string id, parent, device, root, mountPoint, type, source, options;
        before >> id >> parent >> device >> root >> mountPoint;
        after >> type >> source >> options;
        if (type != "overlay")
            continue;
        TOverlay overlay{WithSlash(DecodeMountField(mountPoint)), {}};
        std::istringstream list(options);
        // Only layer options are collected, and workdir is ignored. For example,
        // "rw,lowerdir=/l1:/l2,upperdir=/u,workdir=/w" gives layers "/l1/", "/l2/" and "/u/".
        for (std::string option; std::getline(list, option, ',');) {
            const std::size_t equals = option.find('=');
            if (equals == std::string::npos)
                continue;
            const std::string key = option.substr(0, equals);
            if (key != "lowerdir" && key != "upperdir" && key != "lowerdir+" && key != "datadir+")
                continue;
            std::istringstream layers(option.substr(equals + 1));
            for (std::string layer; std::getline(layers, layer, ':');)
                if (!layer.empty())
                    overlay.Layers.push_back(WithSlash(DecodeMountField(layer)));
        }
        mounts.overlays_.push_back(std::move(overlay));
    }
    return mounts;
}

bool TOverlayMounts::ShowSameFiles(const std::string& first, const std::string& second) const
{
    // The test is symmetric: either path may be the merged view, and the other path is then the
    // layer.
    for (const TOverlay& overlay : overlays_)
        for (const std::string& layer : overlay.Layers)
            if ((Under(first, overlay.Mount) && Under(second, layer))
                || (Under(second, overlay.Mount) && Under(first, layer)))
                return true;
    return false;
}

// --- TStayingCopies

TStayingCopies::TStayingCopies(const TUseFileList& list, const std::vector<bool>& handled, TOverlayMounts overlays)
    : list_(list), handled_(handled), overlays_(std::move(overlays))
{
    // Removed records join no group. The members of each (method, group) are kept in list order,
    // and that order sets which copy is tried first.
    for (std::int32_t index = 0; index < list_.Count(); ++index) {
        const TUseFileProperty& record = list_[index];
        if (record.Removed)
            continue;
        for (int method = kFirstMethod; method <= kLastMethod; ++method)
            if (const std::int32_t group = record.Viewed.GroupOf(method); group >= 0)
                groups_[{method, group}].push_back(index);
    }
}

void TStayingCopies::AllowWholeGroups(const std::vector<TWholeGroup>& groups)
{
    for (const TWholeGroup& group : groups)
        allowedWhole_[{group.Method, group.Group}] = true;
}

// Every group of the record that the user did not allow to vanish must keep a copy. The first
// group without one returns its verdict, and ContentCopy is taken from the same-content group.
TStayingVerdict TStayingCopies::Check(std::int32_t index, const TOpenedFile& file)
{
    TStayingVerdict found = Stays();
    for (int method = kFirstMethod; method <= kLastMethod; ++method) {
        const std::int32_t group = list_[index].Viewed.GroupOf(method);
        if (group < 0 || allowedWhole_.contains({method, group}))
            continue;
        TStayingVerdict verdict = CheckGroup({method, group}, index, file);
        if (!verdict.Found)
            return verdict;
        if (method == smContent)
            found.ContentCopy = verdict.ContentCopy;
    }
    return found;
}

// Starts from NoStayingCopy. StaysAsRealFile may replace the problem with the first difference or
// read error it meets, and a later copy that stays still wins.
TStayingVerdict TStayingCopies::CheckGroup(const TGroupKey& key, std::int32_t index, const TOpenedFile& file)
{
    const bool sameContent = key.first == smContent;
    TStayingVerdict verdict;
    verdict.Problem = TActionProblem::NoStayingCopy;
    const std::vector<std::int32_t>& members = groups_[key];
    const std::string filePath = list_.FullPath(index);
    for (const std::int32_t member : members) {
        // The file itself, records the run also takes, and archive members are skipped. Archive
        // members are tried only after every real file.
        if (member == index || handled_[static_cast<std::size_t>(member)] || list_[member].IsArchiveMember(member))
            continue;
        if (StaysAsRealFile(member, file, filePath, sameContent, verdict)) {
            TStayingVerdict stays = Stays();
            stays.ContentCopy = member;
            return stays;
        }
    }
    for (const std::int32_t member : members)
        if (list_[member].IsArchiveMember(member) && StaysInsideArchive(member, file))
            return Stays();
    return verdict;
}

bool TStayingCopies::StaysAsRealFile(std::int32_t member, const TOpenedFile& file, const std::string& filePath,
                                     bool sameContent, TStayingVerdict& verdict)
{
    if (list_[member].Removed)
        return false;
    const std::string path = list_.FullPath(member);
    TOpenedFile copy;
    int error = 0;
    if (OpenAsSearched(list_[member], path, copy, error) != TStampCheck::Unchanged)
        return false;
    // One file under two paths is no copy of itself.
    if (SameFile(copy.Info, file.Info) || overlays_.ShowSameFiles(path, filePath))
        return false;
    // Only same-content groups are read. Files up to the size the action compares itself are not
    // read; with the default 0, only empty files skip the read.
    if (!sameContent || file.Info.st_size <= contentLeftToActionUpTo_)
        return true;
    std::string message;
    switch (CompareOpenFiles(file.Fd(), copy.Fd(), message)) {
    case TCompareResult::Same:
        return true;
    case TCompareResult::Different:
        // The first that differs explains the refusal, unless another stays.
        if (verdict.Problem == TActionProblem::NoStayingCopy) {
            verdict.Problem = TActionProblem::ContentDiffers;
            verdict.Other = path;
        }
        return false;
    case TCompareResult::Unreadable:
        if (verdict.Problem == TActionProblem::NoStayingCopy) {
            verdict.Problem = TActionProblem::SystemError;
            verdict.Message = message;
        }
        return false;
    }
    return false;
}

bool TStayingCopies::StaysInsideArchive(std::int32_t member, const TOpenedFile& file)
{
    // A copy inside an archive the run also takes will not stay.
    const std::int32_t archive = list_[member].ArchiveLink;
    return !handled_[static_cast<std::size_t>(archive)] && ArchiveMemberEquals(list_, member, file);
}

bool ArchiveMemberEquals(const TUseFileList& list, std::int32_t member, const TOpenedFile& file)
{
    // The archive record must not be removed, and it must reopen as the same file the search saw.
    const std::int32_t archive = list[member].ArchiveLink;
    if (list[archive].Removed)
        return false;
    TOpenedFile archiveFile;
    int error = 0;
    if (OpenAsSearched(list[archive], list.FullPath(archive), archiveFile, error) != TStampCheck::Unchanged)
        return false;
    // The comparison uses the file's current size from its fstat, not the recorded size.
    TMemberComparison comparison(list.FullPath(member), file.Fd(), file.Info.st_size);
    try {
        // Read through the open archive, so that the bytes are those of the file checked.
        MediaReaders().ReadMembers("/proc/self/fd/" + std::to_string(archiveFile.Fd()), comparison);
    } catch (const std::exception&) {
        // Any read failure of the archive counts as no copy rather than stopping the run.
        return false;
    }
    return comparison.Equal();
}

std::vector<TWholeGroup> GroupsLeftWithoutCopy(const TUseFileList& list)
{
    std::vector<TWholeGroup> groups = GroupsLostWhole(list);
    // Same-content groups are kept unless the group's first real file, reopened unchanged, equals
    // one of its archive copies. Groups of other methods, and groups without archive copies, are
    // always kept.
    std::erase_if(groups, [&list](const TWholeGroup& group) {
        if (group.Method != smContent || group.ArchiveCopies.empty())
            return false;
        // Equal content: one real file of the group stands for all of them.
        for (const std::int32_t index : group.Files) {
            if (list[index].IsArchiveMember(index))
                continue;
            TOpenedFile file;
            int error = 0;
            if (OpenAsSearched(list[index], list.FullPath(index), file, error) != TStampCheck::Unchanged)
                return false;
            for (const std::int32_t member : group.ArchiveCopies)
                if (ArchiveMemberEquals(list, member, file))
                    return true;
            // Only the first real file is tried; a failure here keeps the group.
            return false;
        }
        return false;
    });
    return groups;
}

} // namespace ts
