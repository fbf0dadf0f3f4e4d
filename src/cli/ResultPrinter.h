#pragma once
// Prints the groups of a grouped list: per method in the grouping's row order,
// then the duplicate folders, as text or as one JSON document. Marked files carry
// a "*" in text and "marked" in JSON.

#include <cstdio>

namespace ts {
class TGroupRows;
class TUseFileList;
}

namespace ts::cli {

void PrintText(const TUseFileList& list, const TGroupRows& rows, std::FILE* out);
void PrintJson(const TUseFileList& list, const TGroupRows& rows, std::FILE* out);

} // namespace ts::cli
