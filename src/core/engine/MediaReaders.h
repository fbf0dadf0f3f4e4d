#pragma once
// What the engine needs from the media libraries: pictures, music tags, ZIP and
// RAR archives and the music library. They live in a module of their own that is
// loaded on first use, so a search that needs none of them never loads Qt's
// image readers, TagLib or libarchive, and stays small.

#include "engine/CompareImage.h"
#include "engine/FileRecord.h"
#include "engine/ModuleLoader.h"
#include "shell/CoreError.h"

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

// A picture drawn into a Width x Height canvas of 24-bit pixels (R, G, B per pixel,
// rows without padding), with the picture's own size as decoded.
struct TPictureCanvas {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Rgb;
    int PictureWidth = 0;
    int PictureHeight = 0;
    // The part the picture covers, from the top left corner; the rest is white fill.
    int DrawnWidth = 0;
    int DrawnHeight = 0;
};

// Picture files are decoded from memory, read whole: a file beyond this is no photo.
inline constexpr std::int64_t kLargestPictureFile = std::int64_t{1} << 30;

// A file's bytes when they come from an archive instead of the disk; the name
// (with its extension) tells the format.
struct TMemoryFile {
    std::string_view Name;
    std::span<const char> Data;
};

// One member as an archive lists it.
struct TArcItem {
    std::string ArcName;      // stored path inside the archive, "/"-separated
    std::int64_t ArcSize = 0; // unpacked size
};

// What listing an archive gave: its members, and whether they are all of it.
struct TArcListing {
    // NotOpened: no ZIP or RAR archive could be opened; InPart: a damaged header ended
    // the listing, so members after it are missing.
    enum class TState { Whole, NotOpened, InPart };
    std::vector<TArcItem> Members;
    TState State = TState::Whole;
};

// Receives the members of an archive as they are unpacked.
class TMemberSink {
public:
    virtual ~TMemberSink() = default;
    // member is the position in ListMembers' list.
    virtual void Begin(std::size_t member, const TArcItem& item) = 0;
    virtual void Data(std::span<const char> bytes) = 0;
    // complete: the read ended cleanly with as many bytes as the entry declares;
    // false for a damaged member or one the password does not open.
    virtual void End(bool complete) = 0;
    // Checked between blocks: true stops the unpacking.
    virtual bool Cancelled() const { return false; }
};

// The music library (an iTunes / Music "Library.xml") cannot be read.
class ELibraryError : public ECoreError {
public:
    using ECoreError::ECoreError;
};

// The media module is missing or broken.
using EMediaUnavailable = EModuleUnavailable;

class TMediaReaders {
public:
    virtual ~TMediaReaders() = default;

    // Upper-cased image extensions with their dot (".JPG"), sorted: what the loader decodes.
    virtual const std::vector<std::string>& ImageExtensions() const = 0;
    // Draws the picture stretched (fit off) or scaled down to fit (fit on); nothing when
    // it cannot be decoded. JPEG pictures are decoded at one eighth when fit is off.
    virtual std::optional<TPictureCanvas> RenderPicture(const std::string& path, int width, int height, bool fit) = 0;
    virtual std::optional<TPictureCanvas> RenderPicture(const TMemoryFile& file, int width, int height, bool fit) = 0;

    // Fills the tag (all five fields cleared first); false when the file is no
    // readable music file. Never throws for a damaged file.
    virtual bool ReadMusicTag(const std::string& path, TMusicTag& tag) = 0;
    virtual bool ReadMusicTag(const TMemoryFile& file, TMusicTag& tag) = 0;

    // Whether the file holds a ZIP archive, possibly behind a program stub (a
    // self-extracting archive).
    virtual bool CarriesZipArchive(const std::string& path) = 0;
    // Members in listing order; an archive that cannot be opened has none. Zero-length
    // RAR entries, folders and links are not members.
    virtual TArcListing ListMembers(const std::string& path) = 0;
    // Streams every member that ListMembers lists, in the same order, to the sink.
    virtual void ReadMembers(const std::string& path, TMemberSink& sink) = 0;

    // Full paths of the library's file tracks, in library order.
    virtual std::vector<std::string> LibraryTrackPaths(const std::string& libraryFile) = 0;
    // Removes the first file track at each path in one atomic rewrite, keeping the
    // library as it was as the backup; how many went (none: nothing is written).
    virtual std::size_t RemoveLibraryTracks(const std::string& libraryFile, const std::vector<std::string>& paths) = 0;
};

// The media module, loaded on the first call; throws EMediaUnavailable.
TMediaReaders& MediaReaders();
// For programs and tests that link the module themselves.
void SetMediaReaders(TMediaReaders* readers);

} // namespace ts
