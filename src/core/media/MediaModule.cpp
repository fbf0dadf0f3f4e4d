// The entry point of the media module: the engine's TMediaReaders over the
// picture loader, the tag reader, the archive reader and the music library.

#include "media/MediaModule.h"

#include "media/ArchiveReader.h"
#include "media/MusicLibrary.h"
#include "media/MusicTagReader.h"
#include "media/PictureLoader.h"

namespace ts {
namespace {

// Each override forwards to one free function of the picture, tag, archive or library code and
// keeps no state of its own, so a single instance can serve every caller.
class TMediaModule final : public TMediaReaders {
public:
    const std::vector<std::string>& ImageExtensions() const override { return ImageExtensionList(); }
    std::optional<TPictureCanvas> RenderPicture(const std::string& path, int width, int height, bool fit) override
    {
        return MakePictureBitmap(path, width, height, fit);
    }
    // Same as the path overload, but for an in-memory file, with the same size and fit arguments
    // passed through.
    std::optional<TPictureCanvas> RenderPicture(const TMemoryFile& file, int width, int height, bool fit) override
    {
        return MakePictureBitmap(file, width, height, fit);
    }
    bool ReadMusicTag(const std::string& path, TMusicTag& tag) override { return ReadMusicTagFile(path, tag); }
    bool ReadMusicTag(const TMemoryFile& file, TMusicTag& tag) override { return ReadMusicTagMemory(file, tag); }
    bool CarriesZipArchive(const std::string& path) override { return arc::CarriesZipArchive(path); }
    TArcListing ListMembers(const std::string& path) override { return arc::ListArchiveMembers(path); }
    void ReadMembers(const std::string& path, TMemberSink& sink) override { arc::ReadArchiveMembers(path, sink); }
    std::vector<std::string> LibraryTrackPaths(const std::string& libraryFile) override
    {
        return ReadLibraryTrackPaths(libraryFile);
    }
    std::size_t RemoveLibraryTracks(const std::string& libraryFile, const std::vector<std::string>& paths) override
    {
        // The ts:: qualification is needed because, unqualified, the name would resolve to this
        // member and call itself forever.
        return ts::RemoveLibraryTracks(libraryFile, paths);
    }
};

} // namespace
} // namespace ts

ts::TMediaReaders* TwinSifterMediaReaders()
{
    // A function-local static is built once on the first call, and C++ makes that first
    // construction thread-safe; the pointer stays valid until the program exits, so callers must
    // not delete it.
    static ts::TMediaModule module;
    return &module;
}
