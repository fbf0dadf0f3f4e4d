// Grouping time on synthetic record lists: the content method's sort, the image
// method on photos and on many copies of one picture, and the property method on
// names that share little or share a lot, in one block of equal sizes.

#include "engine/GroupRows.h"
#include "engine/Grouping.h"
#include "engine/Progress.h"
#include "engine/SearchOptions.h"
#include "engine/UsePropertyFile.h"
#include "filter/SearchFilter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace {

using namespace ts;

// Names from a small vocabulary, so that similar names and equal sizes occur.
void FillList(TUseFileList& list, int count)
{
    static const char* const words[] = {"holiday", "report", "IMG", "scan", "invoice", "track", "draft", "notes"};
    static const char* const extensions[] = {".jpg", ".pdf", ".txt", ".mp3", ".docx"};
    std::mt19937 random(42);
    for (int i = 0; i < count; ++i) {
        const std::string name = std::string(words[random() % 8]) + std::to_string(random() % 5000)
            + extensions[random() % 5];
        const std::int32_t index = list.AddFile("/data/folder" + std::to_string(random() % 300) + "/", name,
                                                kNoArchiveLink, static_cast<std::int64_t>(random() % 20000));
        TUseFileProperty& record = list[index];
        record.WhatRead_Code = random() % 4 == 0;
        record.Item.Code = static_cast<std::int32_t>(random() % 3000);
    }
    list.MarkUniqueSizes();
    list.MarkUniqueDigests();
}

// Signatures as photos give them: cell means spread over the whole range, a few
// percent of pictures with a near copy.
void FillImages(TUseFileList& list, int count)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int64_t> mean(235000, 1000000);
    std::uniform_real_distribution<double> jitter(0.97, 1.03);
    TDataImage previous;
    for (int i = 0; i < count; ++i) {
        const std::int32_t index = list.AddFile("/photos/", "p" + std::to_string(i) + ".jpg", kNoArchiveLink, 1000 + i);
        auto image = std::make_unique<TDataImage>();
        image->CRC = 700000;
        const bool copy = i > 0 && random() % 20 == 0;
        for (int c = 0; c < TDataImage::kColumns; ++c)
            for (int r = 0; r < TDataImage::kRows; ++r) {
                const std::int64_t base = copy ? previous.Cells[c][r].Mean : mean(random);
                image->Cells[c][r] = {static_cast<std::int64_t>(static_cast<double>(base) * (copy ? jitter(random) : 1.0)), 850};
            }
        previous = *image;
        list[index].SetImage(std::move(image));
    }
}

// Copies of one picture: every signature the same.
void FillAlikeImages(TUseFileList& list, int count)
{
    TDataImage image;
    image.CRC = 705000;
    for (auto& column : image.Cells)
        for (TDataImage::TCell& cell : column)
            cell = {235000, 850};
    for (int i = 0; i < count; ++i) {
        const std::int32_t index = list.AddFile("/copies/", "c" + std::to_string(i) + ".png", kNoArchiveLink, 300);
        list[index].SetImage(std::make_unique<TDataImage>(image));
    }
}

// Random names of 8 to 16 letters and digits, all of one size and extension.
void FillRandomNames(TUseFileList& list, int count)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::mt19937 random(11);
    for (int i = 0; i < count; ++i) {
        std::string name(8 + random() % 9, ' ');
        for (char& c : name)
            c = kLetters[random() % 36];
        list.AddFile("/names/", name + ".txt", kNoArchiveLink, 4096);
    }
}

// Files of one name without an extension, all of one size, one per folder.
void FillNoExtension(TUseFileList& list, int count)
{
    for (int i = 0; i < count; ++i)
        list.AddFile("/src/p" + std::to_string(i) + "/", "LICENSE", kNoArchiveLink, 4096);
}

// Numbered names, file0000000.txt on, all of one size.
void FillNumbered(TUseFileList& list, int count)
{
    for (int i = 0; i < count; ++i) {
        std::string number = std::to_string(i);
        list.AddFile("/scans/", "file" + std::string(7 - std::min<std::size_t>(7, number.size()), '0') + number + ".txt",
                     kNoArchiveLink, 4096);
    }
}

void GroupOnce(benchmark::State& state, int method, const TSearchOptions& options,
               void (*fill)(TUseFileList&, int) = FillList)
{
    TSearchFilter filter;
    TSearchOptions used = options;
    TUseFileList list(filter, used);
    fill(list, static_cast<int>(state.range(0)));
    TMethodSet methods;
    methods.Include(method);
    TGroupRows rows;
    TNullProgress progress;
    for (auto _ : state)
        BuildGroups(list, methods, rows, progress);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ImageGrouping(benchmark::State& state)
{
    GroupOnce(state, smImage, TSearchOptions(), FillImages);
}

void BM_ImageGroupingAlike(benchmark::State& state)
{
    GroupOnce(state, smImage, TSearchOptions(), FillAlikeImages);
}

void BM_ContentGrouping(benchmark::State& state)
{
    GroupOnce(state, smContent, TSearchOptions());
}

void BM_PropertyGroupingDefaults(benchmark::State& state)
{
    GroupOnce(state, smProperty, TSearchOptions());
}

void BM_PropertyGroupingName80SameSize(benchmark::State& state)
{
    TSearchOptions options;
    options.FilePropertyNamePercent = 80;
    GroupOnce(state, smProperty, options);
}

void BM_PropertyGroupingRandomNames20(benchmark::State& state)
{
    TSearchOptions options;
    options.FilePropertyNamePercent = 20;
    GroupOnce(state, smProperty, options, FillRandomNames);
}

void BM_PropertyGroupingNumbered90(benchmark::State& state)
{
    TSearchOptions options;
    options.FilePropertyNamePercent = 90;
    GroupOnce(state, smProperty, options, FillNumbered);
}

void BM_PropertyGroupingNoExtension(benchmark::State& state)
{
    GroupOnce(state, smProperty, TSearchOptions(), FillNoExtension);
}

} // namespace

BENCHMARK(BM_ImageGrouping)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContentGrouping)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PropertyGroupingDefaults)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PropertyGroupingName80SameSize)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ImageGroupingAlike)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PropertyGroupingRandomNames20)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PropertyGroupingNumbered90)->Arg(10000)->Arg(100000)->Arg(250000)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PropertyGroupingNoExtension)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
