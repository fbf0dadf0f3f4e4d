#pragma once
// The iTunes / Music library ("Library.xml", an XML property list): the paths of
// its file tracks, and removing one track from it.

#include "engine/MediaReaders.h"

#include <string>
#include <vector>

namespace ts {

// Full paths of the file tracks, in library order; streams and remote tracks are
// left out. Throws ELibraryError when the file cannot be read or is no library.
std::vector<std::string> ReadLibraryTrackPaths(const std::string& libraryFile);

// Removes, for each path, the first file track at that path not removed yet
// (compared byte for byte) with its playlist entries, in one atomic rewrite; the
// file as it was is kept as libraryFile + ".bak", written before the library is
// replaced. Returns how many tracks went; with none, nothing is written. Throws
// ELibraryError.
std::size_t RemoveLibraryTracks(const std::string& libraryFile, const std::vector<std::string>& paths);

} // namespace ts
