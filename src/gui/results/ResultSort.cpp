#include "results/ResultSort.h"

#include <algorithm>
#include <numeric>

namespace ts::gui {

std::vector<QRgb> AlternateColours(const std::vector<std::int32_t>& groups, TFirstColour first)
{
    std::vector<QRgb> colours(groups.size());
    bool colourA = first == TFirstColour::A;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (i > 0 && groups[i] != groups[i - 1])
            colourA = !colourA;
        colours[i] = colourA ? GroupColorA : GroupColorB;
    }
    return colours;
}

std::vector<std::int32_t> StableOrder(std::int32_t count, const std::function<bool(std::int32_t, std::int32_t)>& less)
{
    std::vector<std::int32_t> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), less);
    return order;
}

std::vector<std::int32_t> RegroupOrder(const std::vector<std::int32_t>& groups)
{
    const auto n = static_cast<std::int32_t>(groups.size());
    // Each group's rows in sorted order, as one array of ranges.
    std::vector<std::int32_t> members = StableOrder(n, [&](std::int32_t a, std::int32_t b) { return groups[a] < groups[b]; });
    std::vector<std::int32_t> rangeStart(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i)
        rangeStart[members[i]] = (i > 0 && groups[members[i]] == groups[members[i - 1]]) ? rangeStart[members[i - 1]] : i;

    std::vector<std::int32_t> rows(static_cast<std::size_t>(n)), position(static_cast<std::size_t>(n));
    std::iota(rows.begin(), rows.end(), 0);
    std::iota(position.begin(), position.end(), 0);
    std::vector<bool> taken(static_cast<std::size_t>(n));

    std::int32_t i = 0;
    while (i < n) {
        const std::int32_t row = rows[i];
        taken[row] = true;
        if (i + 1 >= n || groups[rows[i + 1]] == groups[row]) {
            ++i;
            continue;
        }
        std::int32_t target = i + 1;
        for (std::int32_t m = rangeStart[row]; m < n && groups[members[m]] == groups[row]; ++m) {
            const std::int32_t moved = members[m];
            if (taken[moved])
                continue;
            taken[moved] = true;
            const std::int32_t from = position[moved];
            std::swap(rows[target], rows[from]);
            position[rows[from]] = from;
            position[moved] = target;
            ++target;
        }
        i = target;
    }
    return rows;
}

} // namespace ts::gui
