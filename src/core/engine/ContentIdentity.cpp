/*
 * A record takes part in content matching only once its content was read and while it is flagged
 * unique by neither size nor digest. Matching then needs equal Code, Size and MD5.
 */
#include "engine/ContentIdentity.h"

#include "engine/FileRecord.h"

namespace ts {

bool ContentComparable(const TUseFileProperty& record)
{
    return record.WhatRead_Code && !record.UniqueDigest && !record.UniqueSize;
}

bool ContentEqual(const TUseFileProperty& a, const TUseFileProperty& b)
{
    return ContentComparable(a) && ContentComparable(b) && a.Item.Code == b.Item.Code && a.Item.Size == b.Item.Size
        && a.Item.MD5 == b.Item.MD5;
}

std::string ContentSortKey(const TUseFileProperty& record)
{
    std::string key;
    AppendContentSortKey(key, record);
    return key;
}

void AppendContentSortKey(std::string& key, const TUseFileProperty& record)
{
    // Flags are written as -1 and 0, and all fields are joined without separators.
    const auto flag = [](bool value) { return value ? "-1" : "0"; };
    key += flag(record.UniqueSize);
    key += std::to_string(record.Item.Code);
    key += std::to_string(record.Item.Size);
    key += flag(record.WhatRead_Code);
    key += flag(record.UniqueDigest);
    key += record.Item.MD5.KeyText();
}

} // namespace ts
