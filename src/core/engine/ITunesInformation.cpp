#include "engine/ITunesInformation.h"

#include "engine/MediaReaders.h"
#include "engine/UsePropertyFile.h"

namespace ts {

std::string ConnectITunes(const std::string& libraryFile)
{
    try {
        MediaReaders().LibraryTrackPaths(libraryFile);
        return {};
    } catch (const std::exception& error) {
        return error.what();
    }
}

bool RemoveITunesTrack(const TUseFileList& list, const std::string& path)
{
    if (!list.UseITunes || list.LibraryFile.empty())
        return false;
    try {
        return MediaReaders().RemoveLibraryTrack(list.LibraryFile, path);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace ts
