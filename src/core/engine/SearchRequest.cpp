/*
 * Reads and writes the request line and splits its ";"-joined folder text. In escaped form each
 * folder is percent-escaped before its ";" is appended, so a ";" inside a name survives. ReadText
 * unescapes only when the marker is present.
 */
#include "engine/SearchRequest.h"

#include "engine/KeyValueText.h"

namespace ts {

std::vector<std::string> SplitFolderList(std::string_view text)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    // The loop runs while start <= size so that a last item without a trailing ";" is still taken.
    // "/a/;;/b/" gives two items and "" gives none.
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            items.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

bool IsEscapedRequestLine(std::string_view line)
{
    return ReadKeyValue(line, kEscapedMarkerKey) == "1";
}

std::string TFilter::ToText(bool escaped) const
{
    std::string folders;
    for (const std::string& folder : PathsInclude)
        folders += (escaped ? EscapeValue(folder) : folder) + ";";
    std::string line;
    AppendKeyValue(line, "WhatFind", WhatFind.ToText());
    AppendKeyValue(line, "PathsInclude", folders);
    AppendKeyValue(line, "Archive", escaped ? EscapeValue(Archive) : Archive);
    if (escaped)
        AppendKeyValue(line, kEscapedMarkerKey, "1");
    return line;
}

void TFilter::ReadText(std::string_view line)
{
    const bool escaped = IsEscapedRequestLine(line);
    WhatFind = TMethodSet::FromText(ReadKeyValue(line, "WhatFind"));
    PathsInclude.clear();
    for (const std::string& item : SplitFolderList(ReadKeyValue(line, "PathsInclude")))
        PathsInclude.push_back(escaped ? UnescapeValue(item) : item);
    const std::string archive = ReadKeyValue(line, "Archive");
    Archive = escaped ? UnescapeValue(archive) : archive;
}

} // namespace ts
