/*
 * Tells archives apart by upper-cased extension, taking .EXE as ZIP only when MediaReaders finds a
 * zip archive in it; IsEnabledArchive accepts RAR for an 'r' and ZIP for a 'z' in kinds.
 */
#include "engine/ArchiveKinds.h"

#include "engine/MediaReaders.h"
#include "engine/SearchMethods.h"

namespace ts {

bool IsRarArchive(const std::string& path)
{
    return UpperExtension(path) == ".RAR";
}

bool IsZipArchive(const std::string& path)
{
    const std::string extension = UpperExtension(path);
    return extension == ".ZIP" || (extension == ".EXE" && MediaReaders().CarriesZipArchive(path));
}

bool IsEnabledArchive(const std::string& path, std::string_view kinds)
{
    if (kinds.empty())
        return false;
    return (kinds.find('r') != std::string_view::npos && IsRarArchive(path))
        || (kinds.find('z') != std::string_view::npos && IsZipArchive(path));
}

} // namespace ts
