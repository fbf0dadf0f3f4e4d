#pragma once
// The order and colours of result rows, kept apart from the view so they can be
// checked on plain data: alternating group colours, and the regroup after a sort.

#include <QRgb>

#include <cstdint>
#include <functional>
#include <vector>

namespace ts::gui {

inline constexpr QRgb GroupColorA = qRgb(10, 50, 200);
inline constexpr QRgb GroupColorB = qRgb(40, 80, 30);

// A fill starts with colour B (the flag flips at the first row too); a sort
// recolours starting with colour A.
enum class TFirstColour { A, B };

// One colour per row: the colour changes whenever the group number changes.
std::vector<QRgb> AlternateColours(const std::vector<std::int32_t>& groups, TFirstColour first);

// Positions 0..n-1 ordered by less, equal rows keeping their order.
std::vector<std::int32_t> StableOrder(std::int32_t count, const std::function<bool(std::int32_t, std::int32_t)>& less);

// Makes every group contiguous after a sort: the rows are walked from the first;
// at the end of a row's run the rest of its group (in sorted order) is moved in
// right after the run, each by exchanging it with the row standing there, and the
// walk goes on after the extended run. groups[p] is the group of the row at sorted
// position p; the answer gives, for each new position, the sorted position it takes.
std::vector<std::int32_t> RegroupOrder(const std::vector<std::int32_t>& groups);

} // namespace ts::gui
