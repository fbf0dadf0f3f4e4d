#include "shell/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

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

// A zone (POSIX rules, so no zone files are needed) and one UTC second at which its offset changes.
struct TZoneCase {
    const char* Label;
    const char* Zone;
    std::int64_t Change;
    friend std::ostream& operator<<(std::ostream& out, const TZoneCase& c) { return out << c.Label; }
};

class LocalTimesTest : public testing::TestWithParam<TZoneCase> {
protected:
    void SetUp() override
    {
        if (const char* zone = std::getenv("TZ"))
            savedZone_ = zone;
        setenv("TZ", GetParam().Zone, 1);
        tzset();
    }
    void TearDown() override
    {
        if (savedZone_)
            setenv("TZ", savedZone_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> savedZone_;
};

// The kept offsets give what a look-up of each time gives, on the day of a change,
// around the change itself and on the days either side, in any order of visits.
TEST_P(LocalTimesTest, AgreesWithTheLookUpAroundAChange)
{
    constexpr std::int64_t hour = 3600, day = 86400;
    const std::int64_t change = GetParam().Change;
    const std::int64_t dayStart = change - (change % day);
    const double secondsPassed = (UnixTimeToDateTime(change, 0) - UnixTimeToDateTime(change - 1, 0)) * 86400;
    ASSERT_GT(std::abs(secondsPassed - 1), 1000) << "the offset changes at that second";
    const std::vector<std::int64_t> times = {
        change - day,  change - 1,   change,       change + 1,   change - hour, change + hour,
        dayStart,      dayStart - 1, dayStart + day - 1, dayStart + day, change + day, change - 1,
        change + 2 * day, change - 2 * day, change, -day - 1, 0,
    };
    TLocalTimes localTimes;
    for (int pass = 0; pass < 2; ++pass)
        for (const std::int64_t t : times)
            EXPECT_EQ(localTimes.ToDateTime(t, 250'000'000), UnixTimeToDateTime(t, 250'000'000))
                << GetParam().Label << " at " << t << ", pass " << pass;
}

INSTANTIATE_TEST_SUITE_P(
    Zones, LocalTimesTest,
    testing::Values(
        // 2026-03-29 01:00 and 2026-10-25 01:00 UTC
        TZoneCase{"CentralEuropeSpring", "CET-1CEST,M3.5.0,M10.5.0/3", 1774746000},
        TZoneCase{"CentralEuropeAutumn", "CET-1CEST,M3.5.0,M10.5.0/3", 1792890000},
        // 2026-03-08 07:00 UTC
        TZoneCase{"EasternUs", "EST5EDT,M3.2.0,M11.1.0", 1772953200},
        // half an hour of summer time: 2026-10-03 15:30 UTC
        TZoneCase{"LordHowe", "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", 1791041400}),
    [](const testing::TestParamInfo<TZoneCase>& info) { return std::string(info.param.Label); });

} // namespace
} // namespace ts
