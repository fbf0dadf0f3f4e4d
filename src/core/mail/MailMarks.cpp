/*
 * Sets, clears and inverts the Marked flags of search rows, where a group is a contiguous run of
 * rows with equal Group. Every change goes through SetMailMark, so a processed row never ends up
 * marked; MarkMailsAutomatically is built from SetMailMark and MarkAllMails.
 */
#include "mail/MailMarks.h"

#include <algorithm>

namespace ts {

void SetMailMark(TMailRowResult& row, bool mark)
{
    row.Marked = mark && !row.Processed;
}

void ToggleMailMark(TMailRows& rows, std::size_t row)
{
    SetMailMark(rows[row], !rows[row].Marked);
}

void MarkMailCopies(TMailRows& rows, std::size_t row)
{
    // Only adjacent rows of the same Group are reached, because both loops stop at the first row
    // of another group, so the rows must be grouped contiguously.
    const std::int32_t group = rows[row].Group;
    SetMailMark(rows[row], false);
    for (std::size_t k = row + 1; k < rows.size() && rows[k].Group == group; ++k)
        SetMailMark(rows[k], true);
    for (std::size_t k = row; k > 0 && rows[k - 1].Group == group; --k)
        SetMailMark(rows[k - 1], true);
}

void MarkAllMails(TMailRows& rows, TMailMarkAll how)
{
    for (TMailRowResult& row : rows)
        SetMailMark(row, how == TMailMarkAll::All || (how == TMailMarkAll::Invert && !row.Marked));
}

void MarkMailsAutomatically(TMailRows& rows, TMailKeep keep)
{
    const auto preferred = [keep](const TMailRowResult& p, const TMailRowResult& k) {
        return keep == TMailKeep::Newest ? p.ReceivedTime > k.ReceivedTime : p.ReceivedTime < k.ReceivedTime;
    };
    std::vector<TMailRowResult*> keepers;
    TMailRowResult* keeper = nullptr;
    const TMailRowResult* previous = nullptr;
    for (TMailRowResult& row : rows) {
        if (row.Processed)
            continue;
        // Processed rows are skipped before previous is set, so a group change is tested against
        // the last unprocessed row, and a group with only processed rows gets no keeper.
        if (keeper != nullptr && row.Group != previous->Group) {
            keepers.push_back(keeper);
            keeper = nullptr;
        }
        if (keeper == nullptr || preferred(row, *keeper))
            keeper = &row;
        previous = &row;
    }
    if (keeper != nullptr)
        keepers.push_back(keeper);
    // Clear, mark the keepers, then invert: keepers end unmarked and every other unprocessed row
    // ends marked. For example, with Newest and one group at times 10, 30 and 30, the second row
    // becomes the keeper, so rows one and three are marked.
    MarkAllMails(rows, TMailMarkAll::None);
    for (TMailRowResult* row : keepers)
        SetMailMark(*row, true);
    MarkAllMails(rows, TMailMarkAll::Invert);
}

std::size_t CountMarkedMails(const TMailRows& rows)
{
    return static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(), [](const TMailRowResult& row) {
        return row.Marked;
    }));
}

std::vector<std::int32_t> MailGroupsLostWhole(const TMailRows& rows)
{
    std::vector<std::int32_t> lost;
    for (std::size_t first = 0; first < rows.size();) {
        std::size_t last = first;
        bool anyMarked = false;
        bool anyLeft = false;
        for (; last < rows.size() && rows[last].Group == rows[first].Group; ++last) {
            anyMarked = anyMarked || rows[last].Marked;
            // A deleted row counts as gone, but a processed row that was not deleted counts as
            // left, since it is never marked.
            anyLeft = anyLeft || (!rows[last].Marked && !rows[last].Deleted);
        }
        if (anyMarked && !anyLeft)
            lost.push_back(rows[first].Group);
        first = last;
    }
    return lost;
}

} // namespace ts
