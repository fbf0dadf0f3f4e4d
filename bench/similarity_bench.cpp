// Chunk similarity runs once per candidate pair in the property and music
// searches, so it has to stay cheap on file-name lengths.

#include "engine/Similarity.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using ts::TText;

// Stems as they turn up on disk: copies, renumbered shots, re-encoded tracks.
const std::vector<std::pair<const char*, const char*>> kStemPairs = {
    {"IMG_20190714_153012", "IMG_20190714_153012 (1)"},
    {"holiday2005", "holiday2006"},
    {"Quarterly report - final", "Quarterly report - final (copy)"},
    {"DSC01234", "DSC01243"},
    {"01 - The Singers - Life in Mono (Remastered 2011)", "The Singers - Life in Mono"},
    {"invoice_2023-11_customer-4711_signed", "invoice_2023-12_customer-4711_signed"},
    {"Screenshot from 2024-02-03 10-11-12", "Screenshot from 2024-02-03 10-11-13"},
    {"kernel-build-log", "thesis_chapter_3_draft"},
    {"Backup of Documents and Settings on old laptop 2009", "Backup of Documents and Settings on new laptop 2012"},
    {"\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82 \xD0\xB7\xD0\xB0 \xD0\xBC\xD0\xB0\xD1\x80\xD1\x82",
     "\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82 \xD0\xB7\xD0\xB0 \xD0\xB0\xD0\xBF\xD1\x80\xD0\xB5\xD0\xBB\xD1\x8C"},
};

std::vector<std::pair<TText, TText>> UpperStemPairs()
{
    std::vector<std::pair<TText, TText>> pairs;
    for (const auto& [a, b] : kStemPairs)
        pairs.emplace_back(ts::UpperText(a), ts::UpperText(b));
    return pairs;
}

TText RandomWords(std::mt19937& random, std::size_t length)
{
    static const char* const kWords[] = {"the", "music", "backup", "photo", "report", "final", "copy", "2024",
                                         "draft", "track", "album", "old", "new", "scan", "page", "video"};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kWords) - 1);
    std::string text;
    while (text.size() < length) {
        text += kWords[pick(random)];
        text += ' ';
    }
    text.resize(length);
    return ts::UpperText(text);
}

// A text and an edited copy: a few spans replaced, so several chunks are cut in turn.
std::pair<TText, TText> LongPair(std::size_t length, bool related)
{
    std::mt19937 random(7);
    TText a = RandomWords(random, length);
    TText b = related ? a : RandomWords(random, length);
    if (related) {
        std::uniform_int_distribution<std::size_t> at(0, length - 8);
        for (int edit = 0; edit < 6; ++edit)
            b.replace(at(random), 5, U"#EDIT#");
    }
    return {a, b};
}

void BM_CommonChunkLengthStems(benchmark::State& state)
{
    const auto pairs = UpperStemPairs();
    for (auto _ : state)
        for (const auto& [a, b] : pairs)
            benchmark::DoNotOptimize(ts::CommonChunkLength(a, b));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pairs.size()));
}
BENCHMARK(BM_CommonChunkLengthStems);

void BM_SimilarityPercentStems(benchmark::State& state)
{
    const auto pairs = UpperStemPairs();
    for (auto _ : state)
        for (const auto& [a, b] : pairs)
            benchmark::DoNotOptimize(ts::SimilarityPercent(a, b));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pairs.size()));
}
BENCHMARK(BM_SimilarityPercentStems);

void BM_TagSimilarityPercent(benchmark::State& state)
{
    for (auto _ : state)
        for (const auto& [a, b] : kStemPairs)
            benchmark::DoNotOptimize(ts::TagSimilarityPercent(a, b));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kStemPairs.size()));
}
BENCHMARK(BM_TagSimilarityPercent);

// Arguments: text length, whether the second text is an edited copy of the first.
void BM_CommonChunkLengthLong(benchmark::State& state)
{
    const auto [a, b] = LongPair(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(ts::CommonChunkLength(a, b));
    state.counters["chunk"] = ts::CommonChunkLength(a, b);
}
BENCHMARK(BM_CommonChunkLengthLong)->ArgsProduct({{60, 200}, {0, 1}});

void BM_SimilarityPercentLong(benchmark::State& state)
{
    const auto [a, b] = LongPair(200, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(ts::SimilarityPercent(a, b));
}
BENCHMARK(BM_SimilarityPercentLong);

// Four-letter blocks, in one order and in the opposite one: every block is a chunk
// of its own, so the chunk search runs once per block. With cycle set the blocks
// repeat every 64, so that the compared parts share almost all of theirs.
std::pair<std::string, std::string> OppositeBlocks(std::size_t length, bool cycle)
{
    std::vector<std::string> blocks;
    for (std::size_t i = 0; i < length / 4; ++i) {
        std::string block;
        for (std::size_t rest = cycle ? i % 64 : i, n = 0; n < 4; ++n, rest /= 26)
            block += static_cast<char>('A' + rest % 26);
        blocks.push_back(block);
    }
    std::string forward, backward;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        forward += blocks[i];
        backward += blocks[blocks.size() - 1 - i];
    }
    return {forward, backward};
}

// Arguments: tag length, whether the blocks repeat (see OppositeBlocks).
void BM_TagSimilarityPercentLongTags(benchmark::State& state)
{
    const auto [a, b] = OppositeBlocks(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(ts::TagSimilarityPercent(a, b));
    state.counters["percent"] = ts::TagSimilarityPercent(a, b);
    state.counters["steps"] = static_cast<double>(ts::CountCommonChunks(ts::CleanTagText(a), ts::CleanTagText(b)).Steps);
}
BENCHMARK(BM_TagSimilarityPercentLongTags)->ArgsProduct({{252, 1000, 8000}, {0, 1}})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
