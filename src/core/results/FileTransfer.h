#pragma once
// Moving, copying and comparing single files by their exact path bytes, so that a
// failure never leaves half a file behind or loses the source.

#include <string>

namespace ts {

// Creates every missing folder of the text (which ends with "/"), from the left.
// 0 on success, else the errno of the first folder that could not be made.
int MakeFolders(const std::string& folder);

// Rename; across file systems a copy into a temporary name beside the target, flushed,
// its size checked, given the source's permission bits and times, renamed into place,
// and only then the source removed. Any failure removes the partial copy and leaves
// the source as it was. An existing target is replaced (atomically) only with replace.
bool MoveFile(const std::string& source, const std::string& target, bool replace, std::string& error);

// A copy through a temporary name beside the target, renamed into place; an existing
// target is never replaced.
bool CopyFile(const std::string& source, const std::string& target, std::string& error);

enum class TCompareResult { Same, Different, Unreadable };
// Byte for byte; Unreadable with the system's message when either cannot be read.
TCompareResult CompareFiles(const std::string& first, const std::string& second, std::string& error);

} // namespace ts
