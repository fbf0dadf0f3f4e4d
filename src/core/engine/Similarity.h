#pragma once
// Text similarity by common chunks of at least four characters, used for
// music tags and for file names. Texts are compared as Unicode code points.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

using TText = std::u32string;

// UTF-8 to code points; a byte that is not valid UTF-8 becomes U+DC00 + byte,
// so distinct names stay distinct.
TText ToText(std::string_view utf8);
// Upper-cased with Unicode rules (Cyrillic letters included).
TText UpperText(std::string_view utf8);
// Trimmed of blanks and control characters, upper-cased, stripped of the 31 tag punctuation characters.
TText CleanTagText(std::string_view utf8);

// Only the first kComparedLength characters of a text take part in a comparison:
// tags and file names are shorter in practice, and the chunk search grows with
// the cube of the length.
inline constexpr std::size_t kComparedLength = 255;

// The part of a text that takes part in a comparison.
std::u32string_view ComparedPart(std::u32string_view text);

struct TChunkCount {
    int Length = 0;
    // Character pairs looked at, for checking the bound on the work.
    std::uint64_t Steps = 0;
};

// Characters in common chunks of the compared parts: the longest common chunk (of 4
// or more, the earliest in a, its first occurrence in b) is cut out of both texts,
// then repeat on the rest.
TChunkCount CountCommonChunks(std::u32string_view a, std::u32string_view b);
int CommonChunkLength(std::u32string_view a, std::u32string_view b);
// Of the compared parts: 0 when a text is empty, 100 when equal, else chunk characters
// of the longer text in percent.
double SimilarityPercent(std::u32string_view x, std::u32string_view y);
// A bound for turning pairs down before counting chunks: two texts (compared parts,
// 4 or more characters, not equal) whose similarity reaches percent (1-100) hold at
// least this many of their adjacent character pairs in common, counted with repeats.
int CommonPairsNeeded(std::size_t shorter, std::size_t longer, int percent);
// The adjacent character pairs of a text's compared part, each as a number (distinct
// pairs may share one, which only counts more in common), sorted.
std::vector<std::uint32_t> SortedPairs(std::u32string_view text);
// Pairs in common of two sorted pair lists, counted with repeats, up to enough.
int CommonPairCount(const std::uint32_t* a, std::size_t aCount, const std::uint32_t* b, std::size_t bCount,
                    int enough);

// SimilarityPercent of the parts of two file names (stems, extensions): two empty parts
// are equal, as two names without an extension are on this platform.
double NamePartSimilarityPercent(std::u32string_view x, std::u32string_view y);
// SimilarityPercent of the cleaned texts.
double TagSimilarityPercent(std::string_view x, std::string_view y);

} // namespace ts
