#pragma once
// The shared table of interned folder texts. Comparison is exact: Linux file
// names are case-sensitive, and merging folders would point actions at wrong files.

#include "engine/SearchMethods.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <deque>
#include <vector>

namespace ts {

// Per-folder grouping state, kept beside each folder entry.
struct TPrintFolder {
    bool ViewFlag = false;
    std::int32_t FileCount = 0; // grouped records of the folder, -1 when one is ungrouped
    std::array<std::int32_t, kLastMethod> Group{-1, -1, -1, -1, -1, -1};

    std::int32_t GroupOf(int method) const { return Group[method - 1]; }
    void SetGroup(int method, std::int32_t group) { Group[method - 1] = group; }
    void Reset() { *this = TPrintFolder(); }
};

class FolderTable {
public:
    // Index of the folder text, appended on first sight.
    std::int32_t Intern(std::string_view folder);
    const std::string& Text(std::int32_t index) const { return texts_[static_cast<std::size_t>(index)]; }
    std::int32_t Count() const { return static_cast<std::int32_t>(texts_.size()); }
    void Clear();

    TPrintFolder& Print(std::int32_t index) { return prints_[static_cast<std::size_t>(index)]; }
    const TPrintFolder& Print(std::int32_t index) const { return prints_[static_cast<std::size_t>(index)]; }

private:
    std::deque<std::string> texts_; // a deque keeps the viewed strings in place
    std::vector<TPrintFolder> prints_;
    std::unordered_map<std::string_view, std::int32_t> index_; // views into texts_ entries
};

} // namespace ts
