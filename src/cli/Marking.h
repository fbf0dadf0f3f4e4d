#pragma once
// Automatic marking from the command line: in every group of the chosen methods the
// file the keep rule names stays, the others are marked; protected files never are.

namespace ts {
class TGroupRows;
class TUseFileList;
}

namespace ts::cli {

struct TMarkRequest;

// Throws EUsageError when a chosen method is not one of the result's methods.
void MarkByKeepRule(TUseFileList& list, const TGroupRows& rows, const TMarkRequest& request);

} // namespace ts::cli
