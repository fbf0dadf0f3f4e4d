#pragma once
// Music tags (title, artist, album, length, bit rate) read with TagLib, from a
// file on disk or from bytes in memory such as an archive member.

#include "engine/MediaReaders.h"

#include <string>

namespace ts {

// Both clear the tag first and return false, leaving it cleared, when the file is
// no readable music file; the format is chosen by the extension. Safe to call from
// several threads at once.
//
// MP3: text from ID3v2, unless ID3v1 has more of title and artist filled in; then
// all three text fields come from ID3v1, decoded with the "Id3v1Encoding" setting
// (read once per process, default ISO-8859-1).
bool ReadMusicTagFile(const std::string& path, TMusicTag& tag);
bool ReadMusicTagMemory(const TMemoryFile& file, TMusicTag& tag);

} // namespace ts
