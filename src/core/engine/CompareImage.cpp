/*
 * Renders a picture to a 300 x 230 canvas through the media readers and adds each pixel's darkness
 * into the grid cell picked by precomputed column and row tables. Each cell's sum is then scaled
 * to its mean times 1000. The signature goes to key-value text and back, and Similar requires
 * every cell mean to agree within 10 %.
 */
#include "engine/CompareImage.h"

#include "engine/KeyValueText.h"
#include "engine/MediaReaders.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace ts {

namespace {

// Column 2 and row 4 (counted from 0) give "p35"; rows stay single digits, so column 10 row 1
// ("p101") cannot clash with another cell.
std::string CellKey(char kind, int column, int row)
{
    return std::string(1, kind) + std::to_string(column + 1) + std::to_string(row + 1);
}

// A missing or unconvertible value reads 0; any other keeps its low 32 bits as a signed number, so
// 4294967295 reads -1.
std::int64_t ReadInt32(std::string_view text, std::string_view key)
{
    long long value = 0;
    if (!ParseInt64Value(ReadKeyValue(text, key), value))
        return 0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

template <typename TSource>
bool ComputeFrom(TDataImage& image, const TSource& source)
{
    const std::optional<TPictureCanvas> canvas =
        MediaReaders().RenderPicture(source, TDataImage::kCanvasWidth, TDataImage::kCanvasHeight, false);
    // On a failed render or a too small picture the image is left as it was; otherwise it takes
    // FromCanvas's result.
    if (!canvas || canvas->PictureWidth < TDataImage::kSmallestPicture
        || canvas->PictureHeight < TDataImage::kSmallestPicture)
        return false;
    image = TDataImage::FromCanvas(*canvas);
    return image.IsValid();
}

} // namespace

namespace {

// The cell (1-based) that a column or row falls in, or 0. Only the cells around
// the rounded position are tried; the window comes from the rounded size, so a
// few rows fall in no cell at all. A pixel's cell is its column's and its row's.
template <int Length, int Cells>
std::array<int, Length> CellOfPosition()
{
    const double size = static_cast<double>(Length) / Cells;
    const int rounded = static_cast<int>(std::lround(size));
    std::array<int, Length> cells{};
    // Columns: 300 / 10 = 30, so position 45 starts trying at cell 1 and lands in cell 2. Rows:
    // 28.75 rounds to 29, and row 115 tries cells 2 to 4 while it lies in cell 5, so it stays 0.
    for (int p = 0; p < Length; ++p) {
        const int first = std::max(1, p / rounded - 1);
        for (int c = first; c <= std::min(first + 2, Cells) && cells[p] == 0; ++c)
            if ((c - 1) * size <= p && p < c * size)
                cells[p] = c;
    }
    return cells;
}

} // namespace

TDataImage TDataImage::FromCanvas(const TPictureCanvas& canvas)
{
    TDataImage image;
    if (canvas.Width != kCanvasWidth || canvas.Height != kCanvasHeight
        || canvas.Rgb.size() != static_cast<std::size_t>(kCanvasWidth) * kCanvasHeight * 3)
        return image;
    // The tables depend only on constants, so they are built once and shared by every call.
    static const auto columnCell = CellOfPosition<kCanvasWidth, kColumns>();
    static const auto rowCell = CellOfPosition<kCanvasHeight, kRows>();
    std::int64_t total = 0;
    const std::uint8_t* pixel = canvas.Rgb.data();
    for (int y = 0; y < kCanvasHeight; ++y) {
        const int row = rowCell[y];
        for (int x = 0; x < kCanvasWidth; ++x, pixel += 3) {
            // Darkness runs from 235 for white (765 summed) to 1000 for black, so a full canvas
            // never totals 0 and CRC is never 0 here.
            const int v = 1000 - (pixel[0] + pixel[1] + pixel[2]);
            total += v;
            if (row != 0 && columnCell[x] != 0) {
                TCell& cell = image.Cells[columnCell[x] - 1][row - 1];
                cell.Mean += v;
                ++cell.Count;
            }
        }
    }
    for (auto& column : image.Cells)
        for (TCell& cell : column) {
            // A cell that no pixel reached makes the whole signature invalid.
            if (cell.Count == 0)
                return TDataImage();
            // Integer division: an all-white cell gives 1000 * 235 = 235000.
            cell.Mean = 1000 * cell.Mean / cell.Count;
        }
    // An all-white canvas totals 69000 * 235 = 16215000, which gives CRC 705000.
    image.CRC = 1000 * total / 23000;
    return image;
}

bool TDataImage::Compute(const std::string& path)
{
    return ComputeFrom(*this, path);
}

bool TDataImage::Compute(const TMemoryFile& file)
{
    return ComputeFrom(*this, file);
}

std::string TDataImage::ToText() const
{
    std::string text;
    AppendKeyValue(text, "CRC", std::to_string(CRC));
    for (int i = 0; i < kColumns; ++i)
        for (int j = 0; j < kRows; ++j) {
            AppendKeyValue(text, CellKey('p', i, j), std::to_string(Cells[i][j].Mean));
            AppendKeyValue(text, CellKey('c', i, j), std::to_string(Cells[i][j].Count));
        }
    return text;
}

TDataImage TDataImage::FromText(std::string_view text)
{
    TDataImage image;
    image.CRC = ReadInt32(text, "CRC");
    for (int i = 0; i < kColumns; ++i)
        for (int j = 0; j < kRows; ++j) {
            image.Cells[i][j].Mean = ReadInt32(text, CellKey('p', i, j));
            image.Cells[i][j].Count = ReadInt32(text, CellKey('c', i, j));
        }
    return image;
}

bool TDataImage::Similar(const TDataImage& a, const TDataImage& b)
{
    // An invalid signature matches nothing, not even itself; only means are compared, never
    // counts.
    if (a.CRC == 0 || b.CRC == 0)
        return false;
    for (int i = 0; i < kColumns; ++i)
        for (int j = 0; j < kRows; ++j)
            if (!MeansAgree(static_cast<std::uint32_t>(a.Cells[i][j].Mean), static_cast<std::uint32_t>(b.Cells[i][j].Mean)))
                return false;
    return true;
}

} // namespace ts
