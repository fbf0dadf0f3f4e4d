// The result file reader, and the grouping of what it read as the window opens it.

#include "FuzzInput.h"
#include "engine/GroupRows.h"
#include "engine/Grouping.h"
#include "engine/Progress.h"
#include "engine/SearchOptions.h"
#include "engine/UsePropertyFile.h"
#include "filter/SearchFilter.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ts::fuzz::TFuzzFile file(".qbr");
    const std::string& path = file.Write(data, size);
    ts::TSearchFilter filter;
    ts::TSearchOptions options;
    ts::TUseFileList list(filter, options);
    try {
        // Input that cannot be read may throw; any std::exception ends this input, while other
        // exceptions still escape.
        list.LoadFromFile(path, ts::TNullProgress::Instance());
    } catch (const std::exception&) {
        return 0;
    }
    std::string full;
    // Rebuilds each loaded entry's shown and full path from whatever the file held.
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        list.DisplayPath(i);
        list.FullPath(i, full);
    }
    ts::TGroupRows rows;
    // Groups with the request's WhatFind read from the same file.
    ts::BuildGroups(list, list.Request.WhatFind, rows, ts::TNullProgress::Instance());
    return 0;
}
