#pragma once
// How the folders chosen on the folder page become the folders of a search.
// Paths are compared exactly: Linux names are case-sensitive.

#include <string>
#include <vector>

namespace ts {

// Ticked paths: sorted, each path that lies below an earlier one removed; every entry ends with "/".
std::vector<std::string> NormalizeTickedPaths(std::vector<std::string> paths);

// Tuned mode: the list entries in order, an entry dropped when another entry is a folder above it
// or an earlier entry has the same IncludeTrailingSlash form; each result ends with "/".
std::vector<std::string> TunedFolders(const std::vector<std::string>& entries);

// The system folders matched by the ticked paths (a system folder S matches P when P is S or a
// folder above it), in order S-major, P-minor; a folder matched twice is listed twice.
std::vector<std::string> MatchSystemFolders(const std::vector<std::string>& systemFolders,
                                            const std::vector<std::string>& tickedPaths);

// The folders of a search that are not excluded. An excluded folder is skipped as a
// whole entry, as the search skips it: a folder below it is still searched.
std::vector<std::string> FoldersLeft(const std::vector<std::string>& folders,
                                     const std::vector<std::string>& excluded);

} // namespace ts
