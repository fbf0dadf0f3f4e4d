#include "media/PictureLimits.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace ts::image {
namespace {

struct TSizeCase {
    const char* Label;
    std::int64_t Width;
    std::int64_t Height;
    bool TooLarge;
};

class PictureLimitsTest : public testing::TestWithParam<TSizeCase> {};

TEST_P(PictureLimitsTest, RefusesEmptyAndOversizedPictures)
{
    EXPECT_EQ(TooLarge(GetParam().Width, GetParam().Height), GetParam().TooLarge);
}

// Sides that a damaged header declares must not overflow the pixel count.
INSTANTIATE_TEST_SUITE_P(Sizes, PictureLimitsTest,
                         testing::Values(TSizeCase{"OnePixel", 1, 1, false},
                                         TSizeCase{"AtTheLimit", 10'000, 10'000, false},
                                         TSizeCase{"OneRowMore", 10'000, 10'001, true},
                                         TSizeCase{"LongStripe", kMaxPicturePixels, 1, false},
                                         TSizeCase{"ZeroWidth", 0, 5, true},
                                         TSizeCase{"NegativeHeight", 5, -1, true},
                                         TSizeCase{"HugeSides", 2'620'851'541, 4'241'839'445, true},
                                         TSizeCase{"LargestSides", INT64_MAX, INT64_MAX, true}),
                         [](const testing::TestParamInfo<TSizeCase>& info) { return info.param.Label; });

} // namespace
} // namespace ts::image
