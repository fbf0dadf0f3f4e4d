#pragma once
// The order and colours of result rows, kept apart from the view so they can be
// checked on plain data: alternating group colours, and the regroup after a sort.

#include <QRgb>

#include <cstdint>
#include <algorithm>
#include <utility>
#include <vector>

namespace ts::gui {

inline constexpr QRgb GroupColorA = qRgb(10, 50, 200);
inline constexpr QRgb GroupColorB = qRgb(40, 80, 30);

// The two text colours that alternate between groups.
struct TGroupColours {
    QRgb A = GroupColorA;
    QRgb B = GroupColorB;
    bool operator==(const TGroupColours&) const = default;
};

// Contrast of two colours as the web accessibility guidelines define it (1 to 21).
double ContrastRatio(QRgb first, QRgb second);
// The fixed colours where they read well on the base colour; otherwise the same hues
// made lighter (dark base) or darker (light base) until they do.
TGroupColours GroupColoursOn(QRgb base);

// A fill starts with colour B (the flag flips at the first row too); a sort
// recolours starting with colour A.
enum class TFirstColour { A, B };

// One colour per row: the colour changes whenever the group number changes.
std::vector<QRgb> AlternateColours(const std::vector<std::int32_t>& groups, TFirstColour first,
                                   const TGroupColours& colours = {});

// Positions ordered by their keys, equal keys keeping their order. The keys are
// sorted beside their positions: a million rows sort in cache, not record by record.
template <typename Key>
std::vector<std::int32_t> StableOrderByKey(std::vector<Key> keys, bool descending)
{
    std::vector<std::pair<Key, std::int32_t>> entries;
    entries.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        entries.emplace_back(std::move(keys[i]), static_cast<std::int32_t>(i));
    std::stable_sort(entries.begin(), entries.end(), [descending](const auto& a, const auto& b) {
        return descending ? b.first < a.first : a.first < b.first;
    });
    std::vector<std::int32_t> order;
    order.reserve(entries.size());
    for (const auto& entry : entries)
        order.push_back(entry.second);
    return order;
}

// Makes every group contiguous after a sort: groups in the order of their first
// row, each group's rows in sorted order. groups[p] is the group of the row at sorted
// position p; the answer gives, for each new position, the sorted position it takes.
std::vector<std::int32_t> RegroupOrder(const std::vector<std::int32_t>& groups);

} // namespace ts::gui
