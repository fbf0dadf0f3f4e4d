#pragma once
// The search request: which methods, which folders to walk and to leave out,
// which archive kinds to open. Folders are kept as a list, so a ";" in a
// folder name cannot split it into two other folders.

#include "engine/SearchMethods.h"

#include <string>
#include <string_view>
#include <vector>

namespace ts {

struct TFilter {
    TMethodSet WhatFind;
    std::vector<std::string> PathsInclude; // folders to walk, in order
    std::vector<std::string> PathsExclude; // folders never entered, each ending with "/"
    std::string Archive;                   // lower case: "z" ZIP, "r" RAR

    // "<WhatFind=[1][5]><PathsInclude=/a/;/b/;><Archive=zr>"; with escaped set the
    // folders are percent-escaped (";" included) and the marker key follows.
    std::string ToText(bool escaped) const;
    // Sets WhatFind, PathsInclude and Archive; PathsExclude keeps its value.
    void ReadText(std::string_view line);
};

// The key that marks a result file whose values are percent-escaped.
inline constexpr std::string_view kEscapedMarkerKey = "Escaped";

// True when the request line carries the escape marker.
bool IsEscapedRequestLine(std::string_view line);

// Splits a ";"-separated folder text: items between separators, a last item without
// a trailing ";" counted too; empty items are dropped.
std::vector<std::string> SplitFolderList(std::string_view text);

} // namespace ts
