#pragma once
// Which files the search opens as archives: ZIP (and executables carrying a ZIP)
// when the request's kinds hold "z", RAR when they hold "r".

#include <string>
#include <string_view>

namespace ts {

bool IsRarArchive(const std::string& path);
// Asks the media module only for ".EXE" files, which must be looked into.
bool IsZipArchive(const std::string& path);
bool IsEnabledArchive(const std::string& path, std::string_view kinds);

} // namespace ts
