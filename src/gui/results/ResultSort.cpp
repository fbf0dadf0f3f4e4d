#include "results/ResultSort.h"

#include <algorithm>
#include <unordered_map>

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

std::vector<std::int32_t> RegroupOrder(const std::vector<std::int32_t>& groups)
{
    // Rank of each group: the sorted position of its first row.
    std::unordered_map<std::int32_t, std::int32_t> rank;
    std::vector<std::int32_t> ranks(groups.size());
    for (std::size_t p = 0; p < groups.size(); ++p)
        ranks[p] = rank.try_emplace(groups[p], static_cast<std::int32_t>(rank.size())).first->second;
    return StableOrderByKey(std::move(ranks), false);
}

} // namespace ts::gui
