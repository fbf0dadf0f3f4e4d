/*
 * Assigns group numbers per search method and keeps, per method, the rows in the order groups were
 * handed out, while moving the progress bar. BuildGroups sets the bar's range, clears every
 * folder's print and drives one TGroupingRun over the chosen methods in ascending order. Each
 * method starts its counter at 0 and clears its own groups and rows. It then sorts neighbours
 * (content), matches pairs (images, tags, names) or puts every qualifying record in group 0
 * (empty, unreadable). Folder grouping, when asked for, runs on those fresh numbers and continues
 * the same counter, so folder numbers start above the method's file numbers.
 */
#include "engine/Grouping.h"

#include "engine/CompareImage.h"
#include "engine/ContentIdentity.h"
#include "engine/GroupRows.h"
#include "engine/PairwiseMatcher.h"
#include "engine/Progress.h"
#include "engine/SearchOptions.h"
#include "engine/UsePropertyFile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>

namespace ts {

int MethodCompare(const TUseFileProperty& a, const TUseFileProperty& b, int method, bool ordering,
                  const TSearchOptions& options)
{
    if (ordering) {
        // Ordering ignores the method and folds the string comparison to -1, 0 or 1.
        const int order = ContentSortKey(a).compare(ContentSortKey(b));
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    switch (method) {
    case smContent:
        return ContentEqual(a, b) ? 0 : -1;
    case smImage:
        return a.Image() && b.Image() && TDataImage::Similar(*a.Image(), *b.Image()) ? 0 : -1;
    case smMusicTag:
        return options.MatchMusic(a, b);
    case smProperty:
        return options.MatchProperties(a, b);
    // Empty, unreadable and unknown methods return -1 here; the grouping puts empty and unreadable
    // records together without comparing them.
    default:
        return -1;
    }
}

namespace {

class TGroupingRun {
public:
    TGroupingRun(TUseFileList& list, TGroupRows& rows, TProgress& progress)
        : list_(list), rows_(rows), progress_(progress)
    {
    }

    void RunMethod(int method)
    {
        method_ = method;
        // Clearing the method's groups and rows first means running a method again replaces its
        // earlier result rather than adding to it.
        list_.ResetGroups(method);
        rows_.Clear(method);
        counter_ = 0;
        if (list_.Count() > 0) {
            if (method == smContent)
                GroupNeighbours();
            else if (method == smEmpty || method == smUnreadable)
                GroupSingle();
            else
                GroupPairwise();
        }
        if (list_.Options().SearchForDuplicateFolders)
            GroupFolders();
    }

private:
    void Assign(std::int32_t index, std::int32_t group)
    {
        // Rows follow assignment order, which is the order the front ends list; each record is
        // assigned at most once per method, or it would be listed twice.
        list_[index].Viewed.SetGroup(method_, group);
        rows_.AddRow(method_, index);
    }

    void GroupingTick(std::int64_t amount)
    {
        TProgressBar& bar = progress_.Bar;
        // GroupingTick never moves the bar to or past its maximum; BuildGroups sets the final
        // position.
        if (amount > 0 && bar.Position + amount < bar.Maximum)
            bar.Position += amount;
        // The tick count shown in the text wraps back to 1 before it reaches the int32 limit.
        ticks_ = ticks_ >= 2147483646 ? 1 : ticks_ + 1;
        // TickWhenDue measures its 20 ms from here, so any tick, counted or not, restarts the
        // wait.
        lastTick_ = std::chrono::steady_clock::now();
        progress_.Tick(" (" + std::to_string(ticks_) + ")");
    }

    // Between the counted ticks: image comparisons, comparisons of long tags and names
    // and the keys of many records take long enough that the front end would wait too
    // long for a Pause or Stop.
    void TickWhenDue()
    {
        constexpr auto kMaxWait = std::chrono::milliseconds(20);
        if (std::chrono::steady_clock::now() - lastTick_ >= kMaxWait)
            GroupingTick(0);
    }

    // Moves the bar by the integer part that the accumulated share gained.
    void Advance(double& accumulated, double step)
    {
        // Example: accumulated 0.9 and step 0.25 give before 0 and after 1, so the bar moves one
        // unit and accumulated becomes 1.15; fractions carry over instead of being lost.
        const auto before = static_cast<std::int64_t>(accumulated);
        const auto after = static_cast<std::int64_t>(accumulated + step);
        if (after > before)
            GroupingTick(after - before);
        accumulated += step;
    }

    static bool MayShareContent(const TUseFileProperty& record)
    {
        // Empty files and records whose content cannot be compared never sort into a content
        // group; empty ones have their own method.
        return record.Item.Size > 0 && ContentComparable(record);
    }

    // Numbers groups as one pass over all records in key order would, where every break
    // between neighbours takes a number. Only the records that may share content are
    // sorted; every other one breaks the run around it, so it is only counted where it
    // would sort. On a large tree most records are unique by size or digest by now, and
    // their keys then never stay in memory.
    void GroupNeighbours()
    {
        const std::int32_t n = list_.Count();
        // The bar gets one unit here, twenty once the other records are placed and ten spread over
        // the numbering loop.
        ++progress_.Bar.Position;
        GroupingTick(0);
        std::vector<std::int32_t> comparable;
        for (std::int32_t i = 0; i < n; ++i)
            if (MayShareContent(list_[i]))
                comparable.push_back(i);
        // All keys in one buffer: a string per record would cost an allocation each.
        std::string keyText;
        keyText.reserve(comparable.size() * 16);
        // Record k's key lies between keyStart[k] and keyStart[k + 1]; the extra slot holds the
        // end of the last key.
        std::vector<std::uint32_t> keyStart(comparable.size() + 1, 0);
        for (std::size_t k = 0; k < comparable.size(); ++k) {
            AppendContentSortKey(keyText, list_[comparable[k]]);
            keyStart[k + 1] = static_cast<std::uint32_t>(keyText.size());
        }
        const auto key = [&](std::size_t k) {
            return std::string_view(keyText).substr(keyStart[k], keyStart[k + 1] - keyStart[k]);
        };
        std::vector<std::uint32_t> order(comparable.size());
        std::iota(order.begin(), order.end(), 0);
        // A stable sort keeps equal keys in ascending record index, since comparable was filled in
        // index order.
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });

        // others[k]: the other records that sort just before order[k]; the last, after all.
        std::vector<std::uint32_t> others(order.size() + 1, 0);
        std::string otherKey;
        for (std::int32_t i = 0; i < n; ++i) {
            if (MayShareContent(list_[i]))
                continue;
            otherKey.clear();
            AppendContentSortKey(otherKey, list_[i]);
            // The stable order: by key, then by index.
            const auto at = std::partition_point(order.begin(), order.end(), [&](std::uint32_t k) {
                const int compared = key(k).compare(otherKey);
                return compared < 0 || (compared == 0 && comparable[k] < i);
            });
            // Example: a record whose place falls between order[2] and order[3] adds one to
            // others[3]; one past every comparable record lands in others[order.size()].
            ++others[static_cast<std::size_t>(at - order.begin())];
            // The clock is looked at only every 4096 records, so the check costs little.
            if (i % 4096 == 0)
                TickWhenDue();
        }
        GroupingTick(20);

        bool any = false; // some record came before
        bool open = false;
        std::int32_t previous = -1; // the record before, when it may share content
        // Each other record ends the run before it and takes a number of its own; only the very
        // first record of the whole pass keeps the starting 0, hence count - 1 when nothing came
        // before. Example: two other records first take 0 and 1, and the next comparable record
        // takes 2.
        const auto passOthers = [&](std::uint32_t count) {
            if (count == 0)
                return;
            counter_ += static_cast<std::int32_t>(any ? count : count - 1);
            any = true;
            open = false;
            previous = -1;
        };
        // Example: 1000 sorted records give a step of 0.01, ten bar units over the whole loop.
        const double step = 100.0 / static_cast<double>(order.size()) / 10.0;
        double accumulated = 0;
        for (std::size_t k = 0; k < order.size(); ++k) {
            Advance(accumulated, step);
            passOthers(others[k]);
            const std::int32_t current = comparable[order[k]];
            // A break, at the start, after other records or between unequal contents, moves the
            // counter unless nothing came before, so the very first record takes 0.
            if (previous < 0 || !ContentEqual(list_[current], list_[previous])) {
                open = false;
                if (any)
                    ++counter_;
            } else if (!open) {
                open = true;
                Assign(current, counter_);
                Assign(previous, counter_);
            } else {
                Assign(current, counter_);
            }
            any = true;
            previous = current;
        }
        // Records sorting after every comparable one still take numbers, so the counter ends where
        // a full pass would end and folder numbers start above it.
        passOthers(others[order.size()]);
        GroupingTick(0);
    }

    bool Qualifies(std::int32_t index) const
    {
        const TUseFileProperty& record = list_[index];
        switch (method_) {
        case smImage:
            // Only records with a valid picture signature take part in image matching; music goes
            // by file name, and every other method takes every record.
            return record.Image() && record.Image()->IsValid();
        case smMusicTag:
            return IsMusicFileName(record.Item.FileName);
        case smEmpty:
            return record.Item.Size == 0;
        case smUnreadable:
            return record.Item.ReadError;
        default:
            return true;
        }
    }

    std::vector<std::int32_t> QualifyingRecords() const
    {
        std::vector<std::int32_t> result;
        for (std::int32_t i = 0; i < list_.Count(); ++i)
            if (Qualifies(i))
                result.push_back(i);
        return result;
    }

    void GroupPairwise()
    {
        GroupingTick(0);
        const std::vector<std::int32_t> q = QualifyingRecords();
        // With nothing to compare the method's hundred units are given at once; otherwise each
        // record of q carries an equal share of them.
        double step = 0;
        if (q.empty())
            GroupingTick(100);
        else {
            GroupingTick(0);
            step = 100.0 / static_cast<double>(q.size());
        }
        const std::unique_ptr<TPairwiseMatcher> matcher =
            MakePairwiseMatcher(list_, method_, q, [this] { TickWhenDue(); });
        double accumulated = 0;
        std::int64_t comparisons = 0;
        for (std::size_t k = 0; k < q.size(); ++k) {
            Advance(accumulated, step);
            // A record already taken by an earlier seed neither seeds a group nor consumes a
            // number.
            if (list_[q[k]].Viewed.GroupOf(method_) != -1)
                continue;
            // Every seed takes a new number even when it finds no match, so numbers start at 1 and
            // may leave gaps.
            ++counter_;
            bool open = false;
            matcher->TakeLaterMatches(
                k,
                [&](std::size_t j) {
                    // The seed is assigned only on its first match, so it is listed before its
                    // matches and a lone seed stays ungrouped (-1).
                    if (!open) {
                        Assign(q[k], counter_);
                        open = true;
                    }
                    Assign(q[j], counter_);
                },
                [&] {
                    // A comparison of texts at the compared length takes up to about a
                    // millisecond, so the clock is read after a few of them.
                    if (++comparisons > 70000) {
                        // After 70000 comparisons a tick is forced whatever the clock says, and
                        // the count starts again.
                        GroupingTick(0);
                        comparisons = 0;
                    } else if (comparisons % 8 == 0) {
                        TickWhenDue();
                    }
                });
        }
        GroupingTick(0);
    }

    void GroupSingle()
    {
        // Half the method's units before and half after; the records themselves need no comparing.
        GroupingTick(50);
        for (std::int32_t i = 0; i < list_.Count(); ++i)
            if (Qualifies(i))
                Assign(i, 0);
        GroupingTick(50);
    }

    void GroupFolders()
    {
        FolderTable& folders = list_.Folders;
        // FileCount is recounted for the current method: a single ungrouped record marks its
        // folder -1 for good, and only folders whose every record is grouped get a signature.
        for (std::int32_t f = 0; f < folders.Count(); ++f)
            folders.Print(f).FileCount = 0;
        for (std::int32_t i = 0; i < list_.Count(); ++i) {
            TPrintFolder& print = folders.Print(list_[i].Item.PathIndex);
            if (list_[i].Viewed.GroupOf(method_) == -1)
                print.FileCount = -1;
            else if (print.FileCount != -1)
                ++print.FileCount;
        }

        std::vector<std::int32_t> order(static_cast<std::size_t>(list_.Count()));
        std::iota(order.begin(), order.end(), 0);
        // Records in ascending group number, ungrouped (-1) first and index order kept among
        // equals, so each folder's signature lists its group numbers sorted.
        std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
            return list_[a].Viewed.GroupOf(method_) < list_[b].Viewed.GroupOf(method_);
        });
        std::vector<std::string> signatures(static_cast<std::size_t>(folders.Count()));
        for (const std::int32_t i : order) {
            const std::int32_t folder = list_[i].Item.PathIndex;
            // Example: a folder whose records are in groups 7, 3 and 7 gets the signature 3;7;7;
            // and matches only a folder with the same count of records in each of those groups.
            if (folders.Print(folder).FileCount > 0)
                signatures[static_cast<std::size_t>(folder)] += std::to_string(list_[i].Viewed.GroupOf(method_)) + ";";
        }

        std::vector<std::int32_t> signed_;
        for (std::int32_t f = 0; f < folders.Count(); ++f)
            if (!signatures[static_cast<std::size_t>(f)].empty())
                signed_.push_back(f);
        // Sorting puts equal signatures next to each other; the stable sort keeps folder index
        // order among them.
        std::stable_sort(signed_.begin(), signed_.end(), [&](std::int32_t a, std::int32_t b) {
            return signatures[static_cast<std::size_t>(a)] < signatures[static_cast<std::size_t>(b)];
        });
        // Each equal neighbour pair shares one group: the earlier folder may already hold the
        // number its own predecessor gave it, so a run A, B, C shares a single new number.
        for (std::size_t k = 1; k < signed_.size(); ++k) {
            if (signatures[static_cast<std::size_t>(signed_[k - 1])] != signatures[static_cast<std::size_t>(signed_[k])])
                continue;
            TPrintFolder& first = folders.Print(signed_[k - 1]);
            std::int32_t group = first.GroupOf(method_);
            // New numbers continue the method's counter, above every file group number the method
            // gave.
            if (group == -1)
                group = ++counter_;
            first.SetGroup(method_, group);
            folders.Print(signed_[k]).SetGroup(method_, group);
        }
    }

    TUseFileList& list_;
    TGroupRows& rows_;
    TProgress& progress_;
    int method_ = 0;
    std::int32_t counter_ = 0;
    std::int64_t ticks_ = 0;
    std::chrono::steady_clock::time_point lastTick_ = std::chrono::steady_clock::now();
};

} // namespace

void BuildGroups(TUseFileList& list, const TMethodSet& methods, TGroupRows& rows, TProgress& progress)
{
    // Each chosen method gets 100 units and the bar 20 more; GroupingTick keeps the position below
    // this maximum.
    progress.Bar = TProgressBar{0, 100 * methods.Count() + 20, 0};
    // Folder prints are cleared once for all methods; each method then writes only its own slot of
    // Group and recounts FileCount.
    for (std::int32_t f = 0; f < list.Folders.Count(); ++f)
        list.Folders.Print(f).Reset();

    const auto finish = [&progress] {
        // Example: one method gives a maximum of 120 and a final position of 118.
        progress.Bar.Position = static_cast<std::int64_t>(static_cast<double>(progress.Bar.Maximum) * 0.9888);
    };
    TGroupingRun run(list, rows, progress);
    // Whatever a method throws, the bar is set to its final position before the exception goes on.
    try {
        for (int method = kFirstMethod; method <= kLastMethod; ++method)
            if (methods.Contains(method))
                run.RunMethod(method);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

} // namespace ts
