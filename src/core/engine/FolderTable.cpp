/*
 * Gives each distinct folder text one index and a print beside it; the map's keys view the deque's
 * own copies, not the caller's text.
 */
#include "engine/FolderTable.h"

namespace ts {

std::int32_t FolderTable::Intern(std::string_view folder)
{
    if (const auto found = index_.find(folder); found != index_.end())
        return found->second;
    const auto index = static_cast<std::int32_t>(texts_.size());
    texts_.emplace_back(folder);
    prints_.emplace_back();
    index_.emplace(texts_.back(), index);
    return index;
}

void FolderTable::Clear()
{
    index_.clear();
    texts_.clear();
    prints_.clear();
}

} // namespace ts
