#pragma once
// Prints the groups of a grouped list: per method in the grouping's row order,
// then the duplicate folders, as text or as one JSON document. Marked files carry
// a "*" in text and "marked" in JSON; the JSON document also lists what the search
// skipped ("errors", "errorCount"). Names in text are escaped by ReadableText.

#include <cstdio>
#include <string>

namespace ts {
class TGroupRows;
class TSkippedPaths;
class TUseFileList;
}

namespace ts::cli {

void PrintText(const TUseFileList& list, const TGroupRows& rows, std::FILE* out);
void PrintJson(const TUseFileList& list, const TGroupRows& rows, std::FILE* out);

// The warning after a search that skipped paths: their count and the first few,
// one to a line.
std::string SkippedWarning(const TSkippedPaths& skipped);

} // namespace ts::cli
