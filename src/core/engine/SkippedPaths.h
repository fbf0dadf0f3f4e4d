#pragma once
// What a search could not look at: folders it could not list, paths longer than
// the system takes, files it needed to read but could not, archives that could not
// be listed whole and archive members that could not be unpacked. A search that
// skipped some is not complete, and the front ends say so.

#include "shell/CoreError.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

namespace ts {

// Reasons that no errno names.
inline constexpr int kChangedWhileRead = -1;  // the length read was not the one the walk saw
inline constexpr int kMemberNotUnpacked = -2; // damaged, or locked by a password not given
inline constexpr int kReadFailed = -3;        // the reading itself failed (no memory, say)
inline constexpr int kArchiveNotOpened = -4;  // named as an archive, but no ZIP or RAR could be opened
inline constexpr int kArchiveListedInPart = -5; // damaged: the members after the damage are missing

struct TSkippedPath {
    std::string Path; // a folder ends with "/"; an archive member is "ARCHIVE -> MEMBER"
    int Error = 0;    // errno (EACCES, ENAMETOOLONG, ...) or one of the reasons above

    TCodedText Reason() const
    {
        switch (Error) {
        case kChangedWhileRead: return {TErrorCode::SkippedChangedWhileRead, {}};
        case kMemberNotUnpacked: return {TErrorCode::SkippedNotUnpacked, {}};
        case kReadFailed: return {TErrorCode::SkippedReadFailed, {}};
        case kArchiveNotOpened: return {TErrorCode::SkippedArchiveNotOpened, {}};
        case kArchiveListedInPart: return {TErrorCode::SkippedArchiveInPart, {}};
        default: return TCodedText::Own(std::generic_category().message(Error));
        }
    }
};

class TSkippedPaths {
public:
    // Every skipped path is counted, the first kKept are kept: a hostile tree may
    // hold millions of them.
    static constexpr std::size_t kKept = 1000;

    void Add(std::string path, int error)
    {
        ++count_;
        if (kept_.size() < kKept)
            kept_.push_back({std::move(path), error});
    }
    void Clear()
    {
        count_ = 0;
        kept_.clear();
    }
    bool Empty() const { return count_ == 0; }
    std::int64_t Count() const { return count_; }
    // In the order of the walk.
    const std::vector<TSkippedPath>& Kept() const { return kept_; }

private:
    std::int64_t count_ = 0;
    std::vector<TSkippedPath> kept_;
};

} // namespace ts
