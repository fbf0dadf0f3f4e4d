/*
 * Checks the text helpers behind name and tag similarity. ToText decodes UTF-8 into 32-bit
 * characters and keeps each invalid byte as a character of its own; UpperText and CleanTagText
 * then normalise the result. CommonChunkLength sums the common chunks of four or more characters,
 * and SimilarityPercent rates that sum against the longer text. The tests also check the lower
 * bound on shared character pairs from CommonPairsNeeded against pairs that do reach a percentage.
 * Finally they confirm that long texts are compared only over their first kComparedLength
 * characters, with the work bounded to match.
 */
#include "engine/Similarity.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace ts {
namespace {

// Makes text readable in failure messages: printable ASCII stays as it is and anything else
// becomes <U+XXXX> with at least four hex digits, so a kept invalid byte 0xE9 shows as <U+DCE9>.
std::string Printable(const TText& text)
{
    std::string result;
    for (const char32_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            result += static_cast<char>(c);
        } else {
            char code[16];
            std::snprintf(code, sizeof code, "<U+%04X>", static_cast<unsigned>(c));
            result += code;
        }
    }
    return result;
}

// The plain cubic statement of the chunk rule, kept simple to be obviously right.
int ReferenceCommonChunkLength(TText a, TText b)
{
    // An empty text on either side has no chunk, and this is also where the recursion ends.
    if (a.empty() || b.empty())
        return 0;
    std::size_t best = 0, bestInA = 0, bestInB = 0;
    // Tries every substring of a with four or more characters and keeps the longest one that
    // occurs in b. On ties the earliest start in a and the first occurrence in b win, because only
    // a strictly longer length replaces the best.
    for (std::size_t s = 0; s < a.size(); ++s) {
        for (std::size_t e = s; e < a.size(); ++e) {
            const std::size_t length = e - s + 1;
            if (length < 4)
                continue;
            const std::size_t q = b.find(a.substr(s, length));
            if (q != TText::npos && length > best) {
                best = length;
                bestInA = s;
                bestInB = q;
            }
        }
    }
    if (best == 0)
        return 0;
    // Cuts the chosen chunk out of both texts and repeats on what is left, so later chunks may
    // span the join. For example, AB12345CD against 12345ABCD takes 12345 first, then ABCD across
    // the cut in the first text, for a total of 9.
    a.erase(bestInA, best);
    b.erase(bestInB, best);
    return static_cast<int>(best) + ReferenceCommonChunkLength(a, b);
}

struct TTextCase {
    const char* Input;
    TText Expected;
};

// Lets gtest name a case by its input bytes instead of dumping the struct's raw memory.
void PrintTo(const TTextCase& c, std::ostream* os)
{
    *os << '"' << c.Input << '"';
}

class ToTextTest : public testing::TestWithParam<TTextCase> {};

TEST_P(ToTextTest, DecodesValidUtf8AndKeepsInvalidBytes)
{
    EXPECT_EQ(Printable(ToText(GetParam().Input)), Printable(GetParam().Expected));
}

// Per the cases, each byte that does not start a complete, valid UTF-8 sequence becomes U+DC00
// plus the byte value, and decoding resumes at the next byte, so a valid character after a broken
// one is still decoded. Overlong forms, encoded surrogates and values above U+10FFFF count as
// invalid.
INSTANTIATE_TEST_SUITE_P(
    Bytes, ToTextTest,
    testing::Values(TTextCase{"", U""}, TTextCase{"abc", U"abc"}, TTextCase{"caf\xC3\xA9", U"caf\u00E9"},
                    TTextCase{"\xE2\x82\xAC 5", U"\u20AC 5"}, TTextCase{"\xF0\x9F\x98\x80", U"\U0001F600"},
                    TTextCase{"\xD0\xBC\xD0\xB8\xD1\x80", U"\u043C\u0438\u0440"},
                    // Latin-1 name bytes.
                    TTextCase{"caf\xE9", U"caf\xDCE9"}, TTextCase{"\xFF\xFE", U"\xDCFF\xDCFE"},
                    TTextCase{"\x80x", U"\xDC80x"},
                    // Truncated sequences, at the end and before a valid character.
                    TTextCase{"\xE2\x82", U"\xDCE2\xDC82"}, TTextCase{"\xE2\x82" "A", U"\xDCE2\xDC82" "A"},
                    TTextCase{"\xC3\xC3\xA9", U"\xDCC3\u00E9"},
                    // Overlong slash, encoded surrogate, beyond U+10FFFF.
                    TTextCase{"\xC0\xAF", U"\xDCC0\xDCAF"}, TTextCase{"\xED\xB3\xA9", U"\xDCED\xDCB3\xDCA9"},
                    TTextCase{"\xF4\x90\x80\x80", U"\xDCF4\xDC90\xDC80\xDC80"}));

class UpperTextTest : public testing::TestWithParam<TTextCase> {};

TEST_P(UpperTextTest, UpperCasesEveryScript)
{
    EXPECT_EQ(Printable(UpperText(GetParam().Input)), Printable(GetParam().Expected));
}

// Upper-casing covers non-Latin scripts as well, while kept invalid bytes pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Scripts, UpperTextTest,
    testing::Values(TTextCase{"", U""}, TTextCase{"report 1.doc", U"REPORT 1.DOC"},
                    TTextCase{"caf\xC3\xA9", U"CAF\u00C9"},
                    // "отчёт" and "Ґанок"
                    TTextCase{"\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82", U"\u041E\u0422\u0427\u0401\u0422"},
                    TTextCase{"\xD2\x91\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xBA", U"\u0490\u0410\u041D\u041E\u041A"},
                    TTextCase{"caf\xE9", U"CAF\xDCE9"}));

// Invalid bytes are not case-mapped, so names that differ only in the case of such a byte stay
// unequal, while the ASCII letters around them still fold.
TEST(UpperTextTest, InvalidBytesStayDistinct)
{
    // Latin-1 "é" and "É" are different names on disk.
    EXPECT_NE(UpperText("caf\xE9"), UpperText("caf\xC9"));
    EXPECT_EQ(UpperText("caf\xE9"), UpperText("CAF\xE9"));
}

class CleanTagTextTest : public testing::TestWithParam<TTextCase> {};

TEST_P(CleanTagTextTest, TrimsUpperCasesAndStripsPunctuation)
{
    EXPECT_EQ(Printable(CleanTagText(GetParam().Input)), Printable(GetParam().Expected));
}

// Per the cases, blanks and control characters are trimmed at both ends, and spaces and the listed
// punctuation are removed anywhere, though an inner tab stays. The rest is upper-cased, characters
// outside the list such as tilde and backquote are kept, and a text made only of punctuation
// becomes empty.
INSTANTIATE_TEST_SUITE_P(
    Tags, CleanTagTextTest,
    testing::Values(TTextCase{"", U""}, TTextCase{"The Singers", U"THESINGERS"}, TTextCase{"MONO!", U"MONO"},
                    TTextCase{" \t\x01Mono\r\n ", U"MONO"},
                    // Control characters are trimmed at the ends only.
                    TTextCase{"a\tb", U"A\tB"},
                    TTextCase{"a ,.()[]!?\"'-=_&*%+\\/@#$:;{}<>^|b", U"AB"},
                    TTextCase{"AC/DC", U"ACDC"}, TTextCase{"~`", U"~`"},
                    TTextCase{"\xD0\x91\xD0\xB8-2", U"\u0411\u04182"}, TTextCase{"!!!", U""}));

struct TChunkCase {
    TText A;
    TText B;
    int Expected;
};

void PrintTo(const TChunkCase& c, std::ostream* os)
{
    *os << Printable(c.A) << " / " << Printable(c.B);
}

class CommonChunkLengthTest : public testing::TestWithParam<TChunkCase> {};

TEST_P(CommonChunkLengthTest, CountsChunksOfFourOrMore)
{
    const TChunkCase& c = GetParam();
    EXPECT_EQ(CommonChunkLength(c.A, c.B), c.Expected) << Printable(c.A) << " / " << Printable(c.B);
}

INSTANTIATE_TEST_SUITE_P(
    Known, CommonChunkLengthTest,
    testing::Values(TChunkCase{U"", U"ABCD", 0}, TChunkCase{U"ABCD", U"", 0}, TChunkCase{U"ABC", U"ABC", 0},
                    TChunkCase{U"ABCD", U"ABCD", 4}, TChunkCase{U"ABC", U"ABD", 0},
                    TChunkCase{U"THESINGERS", U"SINGERS", 7}, TChunkCase{U"HOLIDAY2005", U"HOLIDAY2006", 10},
                    TChunkCase{U".HTM", U".HTML", 4}, TChunkCase{U".JPG", U".JPEG", 0},
                    // Two chunks; then a chunk that spans the join left by the first cut.
                    TChunkCase{U"ABCDxxxxEFGH", U"EFGHyyABCD", 8}, TChunkCase{U"AB12345CD", U"12345ABCD", 9},
                    TChunkCase{U"\u041C\u041E\u041D\u041E", U"\u041C\u041E\u041D\u041E\u0421", 4}));

// Small alphabets make ties between equally long chunks common, so any other
// choice of chunk or occurrence soon shows up as a different total.
class CommonChunkLengthRandomTest : public testing::TestWithParam<const char32_t*> {};

// Compares 2000 random pairs of 0 to 30 characters with the reference; the fixed seed makes any
// failure repeatable, and ASSERT stops at the first difference.
TEST_P(CommonChunkLengthRandomTest, AgreesWithReference)
{
    const TText alphabet = GetParam();
    std::mt19937 random(20240601);
    std::uniform_int_distribution<std::size_t> length(0, 30);
    std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
    const auto randomText = [&] {
        TText text(length(random), U' ');
        for (char32_t& c : text)
            c = alphabet[letter(random)];
        return text;
    };
    for (int pair = 0; pair < 2000; ++pair) {
        const TText a = randomText();
        const TText b = randomText();
        ASSERT_EQ(CommonChunkLength(a, b), ReferenceCommonChunkLength(a, b)) << Printable(a) << " / " << Printable(b);
    }
}

INSTANTIATE_TEST_SUITE_P(Alphabets, CommonChunkLengthRandomTest, testing::Values(U"ab", U"abc", U"abcd"));

// Texts whose chunks span the joins left by earlier cuts share the fewest pairs:
// blocks of one text in another order, a character or two changed or added.
TText Rearranged(const TText& text, std::mt19937& random)
{
    std::vector<TText> blocks;
    // Cuts the text into blocks of one to five characters and shuffles them. It then may overwrite
    // one character with # and may insert one $, each with even odds.
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = 1 + random() % 5;
        blocks.push_back(text.substr(i, length));
        i += length;
    }
    std::shuffle(blocks.begin(), blocks.end(), random);
    TText result;
    for (const TText& block : blocks)
        result += block;
    if (!result.empty() && random() % 2)
        result[random() % result.size()] = U'#';
    if (random() % 2)
        result.insert(random() % (result.size() + 1), 1, U'$');
    return result;
}

// A partner generator takes a random text and the shared generator and returns the text to compare
// it with; Alphabet is the letter set for the first text.
struct TPairsSource {
    const char* Label;
    TText (*Partner)(const TText&, std::mt19937&);
    const char32_t* Alphabet;
};

void PrintTo(const TPairsSource& c, std::ostream* os)
{
    *os << c.Label;
}

class CommonPairsTest : public testing::TestWithParam<TPairsSource> {};

TEST_P(CommonPairsTest, TextsThatReachThePercentageShareTheNeededPairs)
{
    const TPairsSource& c = GetParam();
    const TText alphabet = c.Alphabet;
    std::mt19937 random(20261214);
    int reached = 0;
    // Draws 4000 random texts of 4 to 23 characters, each with a partner. Pairs that are equal,
    // too short for a chunk, or not similar at all are skipped, since they say nothing about the
    // bound.
    for (int pair = 0; pair < 4000; ++pair) {
        TText a(4 + random() % 20, U' ');
        for (char32_t& ch : a)
            ch = alphabet[random() % alphabet.size()];
        const TText b = c.Partner(a, random);
        const double percent = SimilarityPercent(a, b);
        if (a == b || std::min(a.size(), b.size()) < 4 || percent <= 0)
            continue;
        ++reached;
        const std::vector<std::uint32_t> pa = SortedPairs(a);
        const std::vector<std::uint32_t> pb = SortedPairs(b);
        const int common = CommonPairCount(pa.data(), pa.size(), pb.data(), pb.size(), 1000);
        // For every whole-number threshold the pair reaches, the shared pair count must be at
        // least what CommonPairsNeeded demands for those lengths; otherwise the bound would reject
        // a pair that does match.
        for (int threshold = 1; threshold <= percent; ++threshold)
            ASSERT_GE(common, CommonPairsNeeded(std::min(a.size(), b.size()), std::max(a.size(), b.size()), threshold))
                << Printable(a) << " / " << Printable(b) << " at " << threshold;
    }
    // At least 100 pairs must have been checked, so a generator that rarely yields similar texts
    // cannot pass with almost nothing tested.
    EXPECT_GT(reached, 100);
}

INSTANTIATE_TEST_SUITE_P(
    Partners, CommonPairsTest,
    testing::Values(TPairsSource{"RearrangedBlocks", Rearranged, U"abcdefghijklmnop"},
                    TPairsSource{"RearrangedFewLetters", Rearranged, U"abc"},
                    TPairsSource{"RandomTwoLetters",
                                 [](const TText& a, std::mt19937& random) {
                                     // Random texts over two letters, of equal length or up to two
                                     // characters longer, which with so few letters are often
                                     // similar by chance.
                                     TText b(a.size() + random() % 3, U'a');
                                     for (char32_t& ch : b)
                                         ch = U"ab"[random() % 2];
                                     return b;
                                 },
                                 U"ab"}),
    [](const testing::TestParamInfo<TPairsSource>& info) { return std::string(info.param.Label); });

struct TNeededCase {
    TText A;
    TText B;
    int Percent;
    int Needed;
};

void PrintTo(const TNeededCase& c, std::ostream* os)
{
    *os << Printable(c.A) << " / " << Printable(c.B) << " at " << c.Percent;
}

class CommonPairsNeededTest : public testing::TestWithParam<TNeededCase> {};

// The bound is met exactly where a chunk spans a join in both texts.
TEST_P(CommonPairsNeededTest, MatchingTextsShareAtLeastTheBound)
{
    const TNeededCase& c = GetParam();
    ASSERT_GE(SimilarityPercent(c.A, c.B), c.Percent);
    const std::vector<std::uint32_t> pa = SortedPairs(c.A);
    const std::vector<std::uint32_t> pb = SortedPairs(c.B);
    const int needed = CommonPairsNeeded(std::min(c.A.size(), c.B.size()), std::max(c.A.size(), c.B.size()), c.Percent);
    EXPECT_EQ(needed, c.Needed);
    EXPECT_GE(CommonPairCount(pa.data(), pa.size(), pb.data(), pb.size(), 1000), needed);
}

// Each case fixes both lengths and the threshold, so Needed pins the value of CommonPairsNeeded
// for them, while the shared count checks the bound against a real match.
INSTANTIATE_TEST_SUITE_P(
    Known, CommonPairsNeededTest,
    testing::Values(// PQRSTU first, then ABCD across the holes it leaves: 6 pairs in common.
                    TNeededCase{U"ABPQRSTUCDX", U"APQRSTUBCDY", 90, 6},
                    TNeededCase{U"ABCDEFGH", U"EFGHABCD", 100, 4},
                    TNeededCase{U"FILE0012345", U"FILE0012346", 90, 6},
                    // 7 characters at least: one chunk of 7 (6 pairs) or 8 in two (4 pairs).
                    TNeededCase{U"ABCDEFGHIJ", U"ABCDEFGxyz", 70, 4},
                    TNeededCase{U"AAAAAAAA", U"AAAAAAAAA", 80, 4},
                    // A byte that is not UTF-8 is a character of its own.
                    TNeededCase{U"\xDCFF" U"ABCD", U"ABCD", 80, 3}));

struct TPercentCase {
    TText X;
    TText Y;
    double Expected;
};

void PrintTo(const TPercentCase& c, std::ostream* os)
{
    *os << Printable(c.X) << " / " << Printable(c.Y);
}

class SimilarityPercentTest : public testing::TestWithParam<TPercentCase> {};

TEST_P(SimilarityPercentTest, RatesChunksOfTheLongerText)
{
    const TPercentCase& c = GetParam();
    // Exact: results are compared against whole-number thresholds.
    EXPECT_EQ(SimilarityPercent(c.X, c.Y), c.Expected) << Printable(c.X) << " / " << Printable(c.Y);
}

// Per the cases, the score is the common chunk length over the longer text's length. SINGERS
// shares 7 of THESINGERS's 10 characters for 70, HOLIDAY2005 shares 10 of 11 for 1000/11, and
// ABCDEFG against a 25-character text shares 7 for 28. Equal texts score 100 even below four
// characters, and any empty text scores 0.
INSTANTIATE_TEST_SUITE_P(
    Known, SimilarityPercentTest,
    testing::Values(TPercentCase{U"", U"", 0}, TPercentCase{U"", U"ABCD", 0}, TPercentCase{U"ABCD", U"", 0},
                    // Equal texts are alike even when too short for a chunk.
                    TPercentCase{U"AB", U"AB", 100}, TPercentCase{U"ABC", U"ABD", 0},
                    TPercentCase{U"THESINGERS", U"SINGERS", 70}, TPercentCase{U"SINGERS", U"THESINGERS", 70},
                    TPercentCase{U".HTM", U".HTML", 80}, TPercentCase{U".JPG", U".JPEG", 0},
                    TPercentCase{U"HOLIDAY2005", U"HOLIDAY2006", 1000.0 / 11},
                    TPercentCase{U"ABCDEFG", U"ABCDEFG123456789012345678", 28},
                    // Same length: the first text is the one searched for chunks.
                    TPercentCase{U"ababaabb", U"aabbbaba", 100}, TPercentCase{U"aabbbaba", U"ababaabb", 50}));

class NamePartSimilarityTest : public testing::TestWithParam<TPercentCase> {};

TEST_P(NamePartSimilarityTest, TwoEmptyPartsAreEqual)
{
    const TPercentCase& c = GetParam();
    EXPECT_EQ(NamePartSimilarityPercent(c.X, c.Y), c.Expected) << Printable(c.X) << " / " << Printable(c.Y);
}

// Per these cases, the only difference from SimilarityPercent is that two empty parts score 100.
INSTANTIATE_TEST_SUITE_P(
    Known, NamePartSimilarityTest,
    testing::Values(TPercentCase{U"", U"", 100}, TPercentCase{U"", U".TXT", 0}, TPercentCase{U".TXT", U"", 0},
                    // Otherwise as SimilarityPercent.
                    TPercentCase{U".HTM", U".HTML", 80}, TPercentCase{U".JPG", U".JPEG", 0},
                    TPercentCase{U"HOLIDAY2005", U"HOLIDAY2006", 1000.0 / 11}, TPercentCase{U"AB", U"AB", 100}));

struct TTagCase {
    const char* X;
    const char* Y;
    double Expected;
};

class TagSimilarityPercentTest : public testing::TestWithParam<TTagCase> {};

TEST_P(TagSimilarityPercentTest, ComparesCleanedTags)
{
    const TTagCase& c = GetParam();
    EXPECT_EQ(TagSimilarityPercent(c.X, c.Y), c.Expected) << c.X << " / " << c.Y;
}

// Per the cases, both tags are cleaned first, so case and punctuation do not matter, but two tags
// that clean to empty score 0. An invalid byte is not case-folded, so the last pair shares only
// the 6-character chunk TACUBA out of 10 cleaned characters, which gives 60.
INSTANTIATE_TEST_SUITE_P(
    Known, TagSimilarityPercentTest,
    testing::Values(TTagCase{"The Singers", "Singers", 70}, TTagCase{"Mono", "MONO!", 100},
                    TTagCase{"ABC", "ABD", 0}, TTagCase{"", "Singers", 0}, TTagCase{"!!!", "???", 0},
                    TTagCase{"\xD0\x91\xD0\xB8-2", "\xD0\xB1\xD0\xB8 2", 100},
                    TTagCase{"Caf\xE9 Tacuba", "CAF\xC9 TACUBA", 60}));

// Texts beyond the compared length, built from a repeated pattern and a marker.
TText Repeated(const TText& pattern, std::size_t length)
{
    // Repeats the pattern and cuts the result to exactly length characters; a length of 0 gives an
    // empty text.
    TText text;
    while (text.size() < length)
        text += pattern;
    text.resize(length);
    return text;
}

const TText kLower = U"abcdefghijklmnopqrstuvwxyz"; // no chunk in common with upper-case markers
// Exactly kComparedLength digits and lower-case letters, so anything appended to it lies beyond
// the compared part.
const TText kStart = Repeated(U"0123456789" + kLower, kComparedLength);

struct TLongCase {
    const char* Label;
    TText X;
    TText Y;
    double Expected;
};

void PrintTo(const TLongCase& c, std::ostream* os)
{
    *os << c.Label;
}

class LongTextTest : public testing::TestWithParam<TLongCase> {};

TEST_P(LongTextTest, OnlyTheFirstCharactersAreCompared)
{
    const TLongCase& c = GetParam();
    EXPECT_EQ(SimilarityPercent(c.X, c.Y), c.Expected);
    EXPECT_EQ(SimilarityPercent(c.X, c.Y), SimilarityPercent(ComparedPart(c.X), ComparedPart(c.Y)));
}

// Per the cases, characters past kComparedLength are ignored, so texts that agree on their first
// kComparedLength characters match fully. A chunk is cut where the compared part ends, so of
// WXYZABCD only WXYZ counts. The longer text counts as kComparedLength long, so the first 100
// characters of kStart score 100 over kComparedLength.
INSTANTIATE_TEST_SUITE_P(
    Rule, LongTextTest,
    testing::Values(
        TLongCase{"SameStartOtherEnds", kStart + Repeated(U"XY", 5000), kStart + U"Z", 100},
        TLongCase{"LongTextAgainstItsStart", kStart + Repeated(U"XY", 5000), kStart, 100},
        // Up to the compared length every character counts.
        TLongCase{"LastComparedCharacterDiffers", kStart.substr(0, kComparedLength - 1) + U"X",
                  kStart.substr(0, kComparedLength - 1) + U"Y", (kComparedLength - 1) * 100.0 / kComparedLength},
        TLongCase{"ChunkBeyondTheComparedPart", kStart + U"HELLOWORLD", U"HELLOWORLD", 0},
        TLongCase{"ChunkCutAtTheComparedLength", kStart.substr(0, kComparedLength - 4) + U"WXYZABCD", U"WXYZABCD",
                  4 * 100.0 / kComparedLength},
        // The longer text counts with its compared length only.
        TLongCase{"ShortAgainstLong", kStart.substr(0, 100), kStart + Repeated(U"XY", 5000),
                  100 * 100.0 / kComparedLength}),
    [](const testing::TestParamInfo<TLongCase>& info) { return std::string(info.param.Label); });

// The compared length counts the characters left after the clean-up.
TEST(LongTagTest, CleanedCharactersAreCompared)
{
    // Each "a." cleans to one A, so this tag cleans to kComparedLength + 50 A's; because the limit
    // applies after cleaning, its compared part is kComparedLength A's.
    std::string dotted;
    for (std::size_t n = 0; n < kComparedLength + 50; ++n)
        dotted += "a.";
    const std::string plain(kComparedLength, 'A');
    EXPECT_EQ(TagSimilarityPercent(dotted, plain), 100);
    EXPECT_EQ(TagSimilarityPercent(dotted, plain + "B"), 100);
    // A leading B pushes one A out of the compared part, leaving kComparedLength - 1 characters in
    // common.
    EXPECT_EQ(TagSimilarityPercent(dotted, "B" + plain), (kComparedLength - 1) * 100.0 / kComparedLength);
}

// Four-letter blocks in opposite orders make every block a chunk of its own, one
// search each: the case that took the uncapped rule minutes at 8000 characters.
// With cycle set the blocks repeat every 64, so the compared parts share most of theirs.
std::pair<TText, TText> OppositeBlocks(std::size_t length, bool cycle)
{
    // Each block holds the four lowest base-26 digits of its index as letters, least significant
    // first, so block 0 is AAAA and block 1 is BAAA; with cycle set, the index is taken modulo 64.
    std::vector<TText> blocks;
    for (std::size_t i = 0; i < length / 4; ++i) {
        TText block;
        for (std::size_t rest = cycle ? i % 64 : i, n = 0; n < 4; ++n, rest /= 26)
            block += static_cast<char32_t>(U'A' + rest % 26);
        blocks.push_back(block);
    }
    TText forward, backward;
    // The forward text lists the blocks in order and the backward text in reverse, so the two
    // share blocks but not their order.
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        forward += blocks[i];
        backward += blocks[blocks.size() - 1 - i];
    }
    return {forward, backward};
}

class LongChunkWorkTest : public testing::TestWithParam<bool> {};

TEST_P(LongChunkWorkTest, WorkIsBoundedByTheComparedLength)
{
    const auto [forward, backward] = OppositeBlocks(8000, GetParam());
    // CountCommonChunks reports both the common length and the number of steps taken to find it.
    const TChunkCount count = CountCommonChunks(forward, backward);
    // At most one search per chunk of four, each over the compared parts; the first
    // search over the whole texts alone would take 64 million steps.
    EXPECT_LE(count.Steps, kComparedLength * kComparedLength * (kComparedLength / 4 + 1));
    // Capping the work must not change the result: the total must equal the chunk rule applied to
    // the first kComparedLength characters of each text.
    EXPECT_EQ(count.Length, CommonChunkLength(forward.substr(0, kComparedLength), backward.substr(0, kComparedLength)));
    if (GetParam()) {
        EXPECT_GT(count.Length, 200) << "the compared parts should share most blocks";
    }
}

// Names the two instances after the cycle flag.
INSTANTIATE_TEST_SUITE_P(Blocks, LongChunkWorkTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Repeating" : "Distinct"; });

} // namespace
} // namespace ts
