/*
 * Table-driven checks of three small helpers: FormatSizeKb turns a byte count into kilobytes cut
 * to hundredths, with thousands grouped by spaces; IncludeTrailingSlash trims blanks and ends a
 * non-empty path with exactly one slash; StartsWith tests for a prefix with case kept. Each test
 * walks its own vector of cases and streams the input on failure, so a failing row names itself.
 */
#include "shell/Diverse.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ts {
namespace {

// The value is cut, not rounded: 1023 bytes is 0.999 kb and shows as 0.99kb, and 1024*999+1023 is
// 999.999 kb and stays 999.99kb. A negative count keeps its sign, so -1536 gives -1.50kb.
TEST(FormatSizeKbTest, TruncatesToHundredthsAndGroupsThousands)
{
    struct TCase {
        std::int64_t Bytes;
        const char* Expected;
    };
    const std::vector<TCase> cases = {
        {0, "0.00kb"},
        {1, "0.00kb"},
        {512, "0.50kb"},
        {1023, "0.99kb"},
        {1024, "1.00kb"},
        {1048576, "1 024.00kb"},
        {1024 * 999 + 1023, "999.99kb"},
        {205718528, "200 897.00kb"},
        {1024LL * 1234567, "1 234 567.00kb"},
        // Beyond 32 bits: 5 GiB.
        {5LL * 1024 * 1024 * 1024, "5 242 880.00kb"},
        {-1536, "-1.50kb"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FormatSizeKb(c.Bytes), c.Expected) << c.Bytes;
}

TEST(IncludeTrailingSlashTest, TrimsThenAppendsOneSlash)
{
    struct TCase {
        const char* Path;
        const char* Expected;
    };
    const std::vector<TCase> cases = {
        {"", ""},
        {"   ", ""},
        {"/", "/"},
        {"/home/ann", "/home/ann/"},
        {"/home/ann/", "/home/ann/"},
        {"  /home/ann  ", "/home/ann/"},
        {"\t/home/ann/\n", "/home/ann/"},
        {"relative", "relative/"},
        {"/with inner blank", "/with inner blank/"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(IncludeTrailingSlash(c.Path), c.Expected) << '"' << c.Path << '"';
}

TEST(StartsWithTest, IsACaseSensitivePrefixTest)
{
    struct TCase {
        const char* Text;
        const char* Prefix;
        bool Expected;
    };
    // An empty prefix matches any text, the empty text included.
    const std::vector<TCase> cases = {
        {"/home/ann/", "/home/", true},
        {"/home/ann/", "", true},
        {"", "", true},
        {"/home/ann/", "/home/ann/", true},
        {"/home/ann/", "/Home/", false},
        {"/home", "/home/", false},
        {"", "/", false},
        {"abc", "b", false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(StartsWith(c.Text, c.Prefix), c.Expected) << '"' << c.Text << "\" / \"" << c.Prefix << '"';
}

} // namespace
} // namespace ts
