#pragma once
// Protected folders for automatic marking: a file is protected when one of its folders
// is a protected folder, the same folder reached by any path (a symbolic link, a bind
// mount), not only the same path text.

#include <string>
#include <vector>

namespace ts {

class TMarkerFilter;
class TUseFileList;

// Puts into the filter's folders every folder of the list that is one of protectedFolders
// or lies below one, by device and inode or by path text (a folder that no longer
// exists is still matched by its text). Each folder of the list is looked at once.
void ProtectFolders(const TUseFileList& list, const std::vector<std::string>& protectedFolders, TMarkerFilter& filter);

} // namespace ts
