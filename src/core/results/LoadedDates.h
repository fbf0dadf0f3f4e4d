#pragma once
// A result loaded from a file holds no dates, so a date rule would keep the first row
// of every group. Before such a rule marks it, the dates are read from the files.

#include "results/MarkerRules.h"

#include <cstdint>
#include <vector>

namespace ts {

class TUseFileList;

bool IsDateRule(TKeepRule rule);

struct TDatesRead {
    std::int32_t Read = 0;                // files whose dates were read
    std::vector<std::int32_t> Unreadable; // files whose dates could not be read
};

// For a date rule: the dates of the grouped files that hold none (neither a stamp nor a
// modification date: loaded from a result file), read from the files themselves without following links. A file
// whose date for the rule cannot be read (gone, or no birth time recorded) is listed
// and must take no part in the marking. Nothing for other rules.
TDatesRead ReadMissingDates(TUseFileList& list, TKeepRule rule);

// The rows of another TMarkerRows less those of some files: the files take no part.
class TRowsWithout final : public TMarkerRows {
public:
    TRowsWithout(TMarkerRows& rows, const std::vector<std::int32_t>& files);
    int Count() const override { return static_cast<int>(rows_.size()); }
    std::int32_t FileIndex(int row) const override { return all_.FileIndex(At(row)); }
    bool RowMarked(int row) const override { return all_.RowMarked(At(row)); }
    void SetRowMark(int row, bool mark) override { all_.SetRowMark(At(row), mark); }

private:
    int At(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    TMarkerRows& all_;
    std::vector<int> rows_;
};

} // namespace ts
