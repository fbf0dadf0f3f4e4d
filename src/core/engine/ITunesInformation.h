#pragma once
// The music library as a source of the search: checked when the user switches it
// on, and asked by the file actions to forget a file before they delete it.

#include <string>

namespace ts {

class TUseFileList;

// Reads the library as the search will (the library file stands in for the
// application the program connects to): empty when it can be read, else why not.
std::string ConnectITunes(const std::string& libraryFile);

// Removes the library's first file track at that path, when the last search took
// the library's tracks. A library that cannot be rewritten ends the removal
// silently (false); the file action goes on.
bool RemoveITunesTrack(const TUseFileList& list, const std::string& path);

} // namespace ts
