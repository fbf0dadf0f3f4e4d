/*
 * Checks FormatByteCount against a table of byte counts: plain bytes below 1024, otherwise KiB,
 * MiB or GiB with one decimal, up to INT64_MAX, plus one negative count.
 */
#include "ByteCount.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ts::cli {
namespace {

TEST(FormatByteCountTest, ReadableUnitsWithOneDecimal)
{
    struct TCase {
        std::int64_t Bytes;
        const char* Expected;
    };
    // Example: 200000 / 1024 = 195.31 KiB, shown as 195.3. 1048575 bytes are 1023.999 KiB, which
    // round to 1024.0 and so are shown as 1.0 MiB.
    const std::vector<TCase> cases = {
        {0, "0 B"},
        {1, "1 B"},
        {512, "512 B"},
        {1023, "1023 B"},
        {1024, "1.0 KiB"},
        {1536, "1.5 KiB"},
        {10239, "10.0 KiB"},
        {200000, "195.3 KiB"},
        // Rounded up into the next unit, not "1024.0 KiB".
        {1024 * 1024 - 1, "1.0 MiB"},
        {1024 * 1024, "1.0 MiB"},
        {5 * 1024 * 1024 + 300 * 1024, "5.3 MiB"},
        {1024LL * 1024 * 1024 - 1, "1.0 GiB"},
        // GiB is the largest unit; far beyond 32 bits.
        {5LL * 1024 * 1024 * 1024, "5.0 GiB"},
        {3LL << 40, "3072.0 GiB"},
        {INT64_MAX, "8589934592.0 GiB"},
        {-1536, "-1.5 KiB"},
    };
    // The streamed byte count names the failing row.
    for (const TCase& c : cases)
        EXPECT_EQ(FormatByteCount(c.Bytes), c.Expected) << c.Bytes;
}

} // namespace
} // namespace ts::cli
