#pragma once
// The fixed order of a file search and of opening a result file, shared by both
// front ends. The list must hold its request (SetRequest) before RunFileSearch.

#include <string>
#include <vector>

namespace ts {

class TGroupRows;
class TProgress;
class TUseFileList;

// Collects, reads and groups. Returns whether some record was grouped. With chosen
// files (the copies task; the filter's alternative list built from them) only the
// groups that hold one of them are kept.
// On EMyStop or EMyHalt the list is cleared before the exception goes on.
bool RunFileSearch(TUseFileList& list, const std::vector<std::string>* chosenFiles, TGroupRows& rows,
                   TProgress& progress);

// Loads the result file and groups it again with its own methods and options.
bool OpenResultFile(TUseFileList& list, const std::string& path, TGroupRows& rows, TProgress& progress);

} // namespace ts
