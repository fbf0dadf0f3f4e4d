#pragma once
// Text similarity by common chunks of at least four characters, used for
// music tags and for file names. Texts are compared as Unicode code points.

#include <string>
#include <string_view>

namespace ts {

using TText = std::u32string;

// UTF-8 to code points; a byte that is not valid UTF-8 becomes U+DC00 + byte,
// so distinct names stay distinct.
TText ToText(std::string_view utf8);
// Upper-cased with Unicode rules (Cyrillic letters included).
TText UpperText(std::string_view utf8);
// Trimmed of blanks and control characters, upper-cased, stripped of the 31 tag punctuation characters.
TText CleanTagText(std::string_view utf8);

// Characters in common chunks: the longest common chunk (of 4 or more, the earliest
// in a, its first occurrence in b) is cut out of both texts, then repeat on the rest.
int CommonChunkLength(const TText& a, const TText& b);
// 0 when a text is empty, 100 when equal, else chunk characters of the longer text in percent.
double SimilarityPercent(const TText& x, const TText& y);
// SimilarityPercent of the cleaned texts.
double TagSimilarityPercent(std::string_view x, std::string_view y);

} // namespace ts
