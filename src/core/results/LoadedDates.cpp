/*
 * Fills in the dates that a date rule needs for grouped files that have none, using one statx call
 * per path without following links. It returns the files it could not read. TRowsWithout then
 * hides those files' rows from the marking: it keeps the positions of the other rows and forwards
 * every call through them.
 */
#include "results/LoadedDates.h"

#include "engine/UsePropertyFile.h"
#include "shell/DateTime.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

namespace ts {

bool IsDateRule(TKeepRule rule)
{
    return rule != TKeepRule::Smallest && rule != TKeepRule::Largest;
}

TDatesRead ReadMissingDates(TUseFileList& list, TKeepRule rule)
{
    TDatesRead result;
    if (!IsDateRule(rule))
        return result;
    const bool created = rule == TKeepRule::OldestCreated || rule == TKeepRule::NewestCreated;
    TLocalTimes localTimes;
    std::string path;
    for (std::int32_t index = 0; index < list.Count(); ++index) {
        TUseFileProperty& record = list[index];
        // A record with a known stamp or a nonzero modification date already counts as dated.
        // Archive members, removed files and files in no group are not read either.
        const bool holdsDates = record.Stamp.Known() || record.Modified != 0;
        if (holdsDates || record.Removed || record.IsArchiveMember(index) || !record.Viewed.AnyGroup())
            continue;
        struct statx info {};
        // Only a regular file counts as read. Under a creation rule, a file whose birth time statx
        // did not report (STATX_BTIME absent from stx_mask) is listed as unreadable.
        const bool read = statx(AT_FDCWD, list.FullPath(index, path).c_str(), AT_SYMLINK_NOFOLLOW,
                                STATX_TYPE | STATX_MTIME | STATX_BTIME, &info)
                == 0
            && S_ISREG(info.stx_mode) && (!created || (info.stx_mask & STATX_BTIME) != 0);
        if (!read) {
            result.Unreadable.push_back(index);
            continue;
        }
        record.Modified = localTimes.ToDateTime(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
        // The birth time is stored whenever statx reports it, even under a modification rule.
        if ((info.stx_mask & STATX_BTIME) != 0)
            record.Created = localTimes.ToDateTime(info.stx_btime.tv_sec, info.stx_btime.tv_nsec);
        ++result.Read;
    }
    return result;
}

TRowsWithout::TRowsWithout(TMarkerRows& rows, const std::vector<std::int32_t>& files) : all_(rows)
{
    // The sorted copy lets binary_search test each row's file. rows_ keeps the surviving row
    // positions in their original order.
    std::vector<std::int32_t> out = files;
    std::sort(out.begin(), out.end());
    for (int row = 0; row < rows.Count(); ++row)
        if (!std::binary_search(out.begin(), out.end(), rows.FileIndex(row)))
            rows_.push_back(row);
}

} // namespace ts
