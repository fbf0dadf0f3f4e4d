/*
 * Turns a signed byte count into short text: whole bytes below 1024, otherwise the largest unit up
 * to GiB, rounded to tenths; a value that rounds to 1024 of its unit moves up one unit.
 */
#include "ByteCount.h"

#include <iterator>

namespace ts::cli {

namespace {

// Tenths of the unit, rounded, without overflowing near the largest sizes.
std::uint64_t Tenths(std::uint64_t bytes, std::uint64_t unit)
{
    // 1536 bytes in KiB: 1 * 10 + (512 * 10 + 512) / 1024 = 15, shown as "1.5".
    return bytes / unit * 10 + (bytes % unit * 10 + unit / 2) / unit;
}

} // namespace

std::string FormatByteCount(std::int64_t bytes)
{
    const std::string sign = bytes < 0 ? "-" : "";
    // Negating in unsigned arithmetic also covers the most negative int64.
    const std::uint64_t magnitude = bytes < 0 ? 0 - static_cast<std::uint64_t>(bytes) : static_cast<std::uint64_t>(bytes);
    if (magnitude < 1024)
        return sign + std::to_string(magnitude) + " B";
    static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB"};
    std::size_t unit = 0;
    std::uint64_t size = 1024;
    // GiB is the last unit, so larger sizes stay in GiB: 2048 GiB reads "2048.0 GiB".
    while (unit + 1 < std::size(kUnits) && magnitude >= size * 1024) {
        ++unit;
        size *= 1024;
    }
    std::uint64_t tenths = Tenths(magnitude, size);
    // 1023.96 KiB is "1.0 MiB", not "1024.0 KiB".
    if (tenths >= 10240 && unit + 1 < std::size(kUnits)) {
        ++unit;
        size *= 1024;
        tenths = Tenths(magnitude, size);
    }
    return sign + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " + kUnits[unit];
}

} // namespace ts::cli
