#pragma once
// When two records have the same content, and the order that brings such records together.

#include <string>

namespace ts {

class TUseFileProperty;

// Read and unique neither by size nor by digest: the records ContentEqual can match.
bool ContentComparable(const TUseFileProperty& record);
// Both comparable, with equal Code, Size and MD5.
bool ContentEqual(const TUseFileProperty& a, const TUseFileProperty& b);
// UniqueSize, Code, Size, WhatRead_Code, UniqueDigest and MD5 (or the search's
// stand-in for it) as one text; records equal by ContentEqual have equal keys.
std::string ContentSortKey(const TUseFileProperty& record);
// Appends the key to out, so many keys can share one buffer.
void AppendContentSortKey(std::string& out, const TUseFileProperty& record);

} // namespace ts
