#pragma once
// Folder checks made before file actions and restores.

#include <cstdint>
#include <string>
#include <vector>

namespace ts {

// A folder, or a link to one.
bool IsFolder(const std::string& path);
// Anything at the path, a link too (not followed).
bool PathExists(const std::string& path);

// Whether a file can be created and deleted in the folder. Uses a uniquely named
// temporary file, so no existing file is ever touched.
bool IsWritableFolder(const std::string& folder);

// True when the folder holds no entries besides "." and "..", and also when it
// cannot be listed (callers test existence first).
bool IsEmptyFolder(const std::string& folder);

// The record that a move keeps at the top of its target folder (MovedFiles.h).
extern const char* const kMovedManifestName;

// Whether the folder can receive moved files: /home/ann/a.txt moved to /mnt/keep/
// becomes /mnt/keep/home/ann/a.txt. Passes when empty or not listable, or when
// every entry is a real folder whose name is also a folder at the root, or the record
// of the moves (a regular file).
bool IsRestoreFolder(const std::string& folder);

// Bytes available to the user on the file system holding path; -1 when the file
// system cannot be queried (e.g. the path does not exist).
std::int64_t DiskFreeBytes(const std::string& path);

// Why a folder cannot take the files of a move or copy, first failing check wins.
enum class TTargetFolderProblem { None, NotAFolder, NotWritable, NoRoom, NotEmpty };
// neededBytes: the marked files' size, which must be less than the free space (a file
// system that cannot be queried has no room).
TTargetFolderProblem CheckTargetFolder(const std::string& folder, std::int64_t neededBytes);

// The operating system's own folders, each ending with "/", which a search
// should not enter without asking.
const std::vector<std::string>& SystemFolders();

} // namespace ts
