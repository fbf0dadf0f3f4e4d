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

// Removes the first file track at path (compared byte for byte) and its playlist
// entries, rewriting the file atomically; the previous file is kept as
// libraryFile + ".bak". False, with nothing written, when no file track has that
// path. Throws ELibraryError.
bool RemoveLibraryTrack(const std::string& libraryFile, const std::string& path);

} // namespace ts
