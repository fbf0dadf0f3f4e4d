#include "engine/ArchiveKinds.h"

#include "engine/MediaReaders.h"
#include "engine/SearchMethods.h"
#include "shell/Diverse.h"

namespace ts {

bool IsRarArchive(std::string_view name)
{
    return AsciiUpper(FileExtension(name)) == ".RAR";
}

bool IsZipArchive(const std::string& path)
{
    const std::string extension = AsciiUpper(FileExtension(FileNameOfPath(path)));
    return extension == ".ZIP" || (extension == ".EXE" && MediaReaders().IsZipArchive(path));
}

bool IsEnabledArchive(const std::string& path, std::string_view kinds)
{
    if (kinds.empty())
        return false;
    return (kinds.find('r') != std::string_view::npos && IsRarArchive(FileNameOfPath(path)))
        || (kinds.find('z') != std::string_view::npos && IsZipArchive(path));
}

} // namespace ts
