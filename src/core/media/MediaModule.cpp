// The entry point of the media module: the engine's TMediaReaders over the
// picture loader, the tag reader, the archive reader and the music library.

#include "media/MediaModule.h"

namespace ts {
namespace {

class TMediaModule final : public TMediaReaders {
public:
    const std::vector<std::string>& ImageExtensions() const override
    {
        static const std::vector<std::string> none;
        return none;
    }
    std::optional<TPictureCanvas> RenderPicture(const std::string&, int, int, bool) override { return std::nullopt; }
    std::optional<TPictureCanvas> RenderPicture(const TMemoryFile&, int, int, bool) override { return std::nullopt; }
    bool ReadMusicTag(const std::string&, TMusicTag&) override { return false; }
    bool ReadMusicTag(const TMemoryFile&, TMusicTag&) override { return false; }
    bool IsZipArchive(const std::string&) override { return false; }
    std::vector<TArcItem> ListMembers(const std::string&) override { return {}; }
    void ReadMembers(const std::string&, TMemberSink&) override {}
    std::vector<std::string> LibraryTrackPaths(const std::string&) override { return {}; }
    bool RemoveLibraryTrack(const std::string&, const std::string&) override { return false; }
};

} // namespace
} // namespace ts

ts::TMediaReaders* TwinSifterMediaReaders()
{
    static ts::TMediaModule module;
    return &module;
}
