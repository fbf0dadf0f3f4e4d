#include "engine/CompareImage.h"

#include "engine/KeyValueText.h"

#include <algorithm>

namespace ts {

namespace {

std::string CellKey(char kind, int column, int row)
{
    return std::string(1, kind) + std::to_string(column + 1) + std::to_string(row + 1);
}

std::int64_t ReadInt32(std::string_view text, std::string_view key)
{
    long long value = 0;
    if (!ParseInt64Value(ReadKeyValue(text, key), value))
        return 0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

} // namespace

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
    if (a.CRC == 0 || b.CRC == 0)
        return false;
    for (int i = 0; i < kColumns; ++i)
        for (int j = 0; j < kRows; ++j) {
            const double p = static_cast<std::uint32_t>(a.Cells[i][j].Mean);
            const double q = static_cast<std::uint32_t>(b.Cells[i][j].Mean);
            const double m = std::max(p, q);
            const double agreement = m != 0 ? (1.0 - std::abs(p - q) / m) * 100.0 : 100.0;
            if (agreement < 90.0)
                return false;
        }
    return true;
}

} // namespace ts
