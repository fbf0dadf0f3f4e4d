#include "shell/DateTime.h"

#include <gtest/gtest.h>

namespace ts {
namespace {

struct TDayCase {
    int year, month, day;
    int nextYear, nextMonth, nextDay;
};

class EndOfDayTest : public testing::TestWithParam<TDayCase> {};

// Every time of the day, the last fraction of its last second included, is at or
// before the end; the next day's first instant is after it.
TEST_P(EndOfDayTest, KeepsTheWholeDay)
{
    const TDayCase& c = GetParam();
    const double end = EndOfDay(c.year, c.month, c.day);
    EXPECT_GT(end, MakeDateTime(c.year, c.month, c.day, 23, 59, 59) + 0.9999 / 86400);
    EXPECT_LT(end, MakeDateTime(c.nextYear, c.nextMonth, c.nextDay));
    EXPECT_GE(end, MakeDateTime(c.year, c.month, c.day));
}

INSTANTIATE_TEST_SUITE_P(Days, EndOfDayTest,
                         testing::Values(TDayCase{2024, 5, 31, 2024, 6, 1}, TDayCase{2024, 2, 28, 2024, 2, 29},
                                         TDayCase{2023, 2, 28, 2023, 3, 1}, TDayCase{2024, 12, 31, 2025, 1, 1},
                                         TDayCase{1899, 12, 30, 1899, 12, 31}));

} // namespace
} // namespace ts
