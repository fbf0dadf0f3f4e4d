/*
 * Checks a music library by reading its track paths, and collects the paths an action run deletes
 * so that the library is rewritten once, at the end.
 */
#include "engine/ITunesInformation.h"

#include "engine/MediaReaders.h"
#include "engine/UsePropertyFile.h"

namespace ts {

TCodedText ConnectITunes(const std::string& libraryFile)
{
    try {
        MediaReaders().LibraryTrackPaths(libraryFile);
        return {};
    } catch (const std::exception& error) {
        return TCodedText::Of(error);
    }
}

TLibraryTrackRemoval::TLibraryTrackRemoval(const TUseFileList& list)
    : libraryFile_(list.UseITunes ? list.LibraryFile : std::string())
{
}

void TLibraryTrackRemoval::Remove(const std::string& path)
{
    if (!libraryFile_.empty())
        paths_.push_back(path);
}

std::size_t TLibraryTrackRemoval::Finish() noexcept
{
    if (paths_.empty())
        return 0;
    std::size_t removed = 0;
    try {
        removed = MediaReaders().RemoveLibraryTracks(libraryFile_, paths_);
    } catch (const std::exception&) {
    }
    // Cleared even when the rewrite threw, so the destructor's call after an explicit Finish
    // returns 0 without rewriting.
    paths_.clear();
    return removed;
}

} // namespace ts
