#include "engine/Similarity.h"

#include "shell/Utf8.h"

#include <clocale>
#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace ts {

namespace {

// Shorter common runs are too likely to be chance to say anything.
constexpr std::size_t kMinChunk = 4;

bool IsBlankOrControl(char32_t c)
{
    return c <= U' ';
}

bool IsTagPunctuation(char32_t c)
{
    static constexpr std::u32string_view kRemoved = U" ,.()[]!?\"'-=_&*%+\\/@#$:;{}<>^|";
    return kRemoved.find(c) != std::u32string_view::npos;
}

char32_t UpperChar(char32_t c)
{
    // Placeholders of invalid bytes are lone surrogates; they have no case and
    // must stay as they are so that distinct names stay distinct.
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    // The C.UTF-8 locale carries Unicode's case tables whatever the user's locale is.
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t());
    if (unicode == locale_t())
        return c >= U'a' && c <= U'z' ? c - U'a' + U'A' : c;
    return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), unicode));
}

struct TChunk {
    std::size_t Length = 0;
    std::size_t InA = 0;
    std::size_t InB = 0;
};

// The longest common chunk of at least kMinChunk characters, the earliest in a,
// at its first occurrence in b; Length 0 when there is none.
// current[j + 1] holds the length of the common suffix of a[0..i] and b[0..j].
// Rows go through a ascending, so the first row reaching the maximal length
// ends the earliest chunk of that length; within that row the first column
// reaching it is where the chunk first ends in b, hence its first occurrence.
// Only strictly greater runs replace the best, which keeps both choices.
TChunk LongestChunk(const TText& a, const TText& b, std::vector<std::size_t>& previous,
                    std::vector<std::size_t>& current, std::uint64_t& steps)
{
    steps += static_cast<std::uint64_t>(a.size()) * b.size();
    TChunk best;
    previous.assign(b.size() + 1, 0);
    current.assign(b.size() + 1, 0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char32_t c = a[i];
        for (std::size_t j = 0; j < b.size(); ++j) {
            const std::size_t run = c == b[j] ? previous[j] + 1 : 0;
            current[j + 1] = run;
            if (run > best.Length && run >= kMinChunk)
                best = {run, i + 1 - run, j + 1 - run};
        }
        std::swap(previous, current);
    }
    return best;
}

} // namespace

TText ToText(std::string_view utf8)
{
    return DecodeUtf8Lenient(utf8);
}

TText UpperText(std::string_view utf8)
{
    TText text = ToText(utf8);
    for (char32_t& c : text)
        c = UpperChar(c);
    return text;
}

TText CleanTagText(std::string_view utf8)
{
    const TText text = ToText(utf8);
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsBlankOrControl(text[first]))
        ++first;
    while (last > first && IsBlankOrControl(text[last - 1]))
        --last;
    TText cleaned;
    cleaned.reserve(last - first);
    for (std::size_t i = first; i < last; ++i) {
        const char32_t c = UpperChar(text[i]);
        if (!IsTagPunctuation(c))
            cleaned += c;
    }
    return cleaned;
}

std::u32string_view ComparedPart(std::u32string_view text)
{
    return text.substr(0, kComparedLength);
}

TChunkCount CountCommonChunks(std::u32string_view a, std::u32string_view b)
{
    // Kept per thread: the grouping compares millions of short names, on every core,
    // and allocating these for each pair would cost more than the comparison.
    thread_local TText restA;
    thread_local TText restB;
    thread_local std::vector<std::size_t> previous;
    thread_local std::vector<std::size_t> current;
    restA.assign(ComparedPart(a));
    restB.assign(ComparedPart(b));
    TChunkCount count;
    // Cutting a chunk out joins its neighbours, and a later chunk may span the join.
    while (restA.size() >= kMinChunk && restB.size() >= kMinChunk) {
        const TChunk chunk = LongestChunk(restA, restB, previous, current, count.Steps);
        if (chunk.Length == 0)
            break;
        count.Length += static_cast<int>(chunk.Length);
        restA.erase(chunk.InA, chunk.Length);
        restB.erase(chunk.InB, chunk.Length);
    }
    return count;
}

int CommonChunkLength(std::u32string_view a, std::u32string_view b)
{
    return CountCommonChunks(a, b).Length;
}

// M matched characters in k chunks of 4 or more (k <= M / 4). A chunk of length L
// holds L - 1 adjacent pairs. Cutting a chunk out joins its neighbours into at most
// one new pair in each text, and a join lies in at most one later chunk, so at most
// k - 1 of the chunks' pairs are joins in a, k - 1 in b. The rest, at least
// M - 3k + 2, are pairs of both original texts, each used once. M ranges from the
// share of the longer length to the shorter length, and the bound is least where
// M / 4 steps up: at the lowest M or at the first multiple of 4 above it.
int CommonPairsNeeded(std::size_t shorter, std::size_t longer, int percent)
{
    const auto least = [](std::size_t matched) { return static_cast<int>(matched - 3 * (matched / kMinChunk) + 2); };
    const std::size_t lowest =
        std::max(kMinChunk, (longer * static_cast<std::size_t>(percent) + 99) / 100);
    const std::size_t firstStep = (lowest + kMinChunk - 1) / kMinChunk * kMinChunk;
    if (lowest > shorter)
        return least(shorter); // the percentage is out of reach; any bound will do
    return firstStep <= shorter ? std::min(least(lowest), least(firstStep)) : least(lowest);
}

std::vector<std::uint32_t> SortedPairs(std::u32string_view text)
{
    text = ComparedPart(text);
    std::vector<std::uint32_t> pairs;
    for (std::size_t i = 1; i < text.size(); ++i)
        pairs.push_back(static_cast<std::uint32_t>(text[i - 1]) * 0x9E3779B1U + static_cast<std::uint32_t>(text[i]));
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

int CommonPairCount(const std::uint32_t* a, std::size_t aCount, const std::uint32_t* b, std::size_t bCount,
                    int enough)
{
    int common = 0;
    for (std::size_t i = 0, j = 0; i < aCount && j < bCount && common < enough;) {
        if (a[i] < b[j]) {
            ++i;
        } else if (b[j] < a[i]) {
            ++j;
        } else {
            ++common;
            ++i;
            ++j;
        }
    }
    return common;
}

double SimilarityPercent(std::u32string_view x, std::u32string_view y)
{
    x = ComparedPart(x);
    y = ComparedPart(y);
    if (x.empty() || y.empty())
        return 0;
    if (x == y)
        return 100;
    const bool xShorter = x.size() <= y.size();
    const std::u32string_view shorter = xShorter ? x : y;
    const std::u32string_view longer = xShorter ? y : x;
    // Multiplying first keeps whole percentages exact (7 of 25 is 28, not 28.000000000000004),
    // which matters because they are compared against whole-number thresholds.
    return CommonChunkLength(shorter, longer) * 100.0 / static_cast<double>(longer.size());
}

double NamePartSimilarityPercent(std::u32string_view x, std::u32string_view y)
{
    return x.empty() && y.empty() ? 100 : SimilarityPercent(x, y);
}

double TagSimilarityPercent(std::string_view x, std::string_view y)
{
    return SimilarityPercent(CleanTagText(x), CleanTagText(y));
}

} // namespace ts
