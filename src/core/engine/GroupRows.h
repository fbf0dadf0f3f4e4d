#pragma once
// Per method, the record indexes in the order the grouping put them into groups,
// group after group: both front ends list files in this order.

#include "engine/SearchMethods.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ts {

class TGroupRows {
public:
    void Clear()
    {
        for (std::vector<std::int32_t>& rows : rows_)
            rows.clear();
    }
    void Clear(int method) { rows_[method - 1].clear(); }
    void AddRow(int method, std::int32_t index) { rows_[method - 1].push_back(index); }
    const std::vector<std::int32_t>& Rows(int method) const { return rows_[method - 1]; }

private:
    std::array<std::vector<std::int32_t>, kLastMethod> rows_;
};

} // namespace ts
