#pragma once
// The music library as a source of the search: the file actions ask it to forget
// a file before they delete it.

#include <string>

namespace ts {

class TUseFileList;

// Removes the library's first file track at that path, when the last search took
// the library's tracks. A library that cannot be rewritten ends the removal
// silently (false); the file action goes on.
bool RemoveITunesTrack(const TUseFileList& list, const std::string& path);

} // namespace ts
