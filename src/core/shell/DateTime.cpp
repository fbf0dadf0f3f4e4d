#include "shell/DateTime.h"

#include <cmath>
#include <ctime>

namespace ts {

namespace {

constexpr double kUnixEpochDays = 25569.0; // 1970-01-01 counted from 1899-12-30
constexpr double kSecondsPerDay = 86400.0;

} // namespace

double UnixTimeToDateTime(std::int64_t seconds, std::uint32_t nanoseconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    const double localSeconds = static_cast<double>(seconds + local.tm_gmtoff) + nanoseconds / 1e9;
    return kUnixEpochDays + localSeconds / kSecondsPerDay;
}

double MakeDateTime(int year, int month, int day, int hour, int minute, int second)
{
    // Days from civil date (proleptic Gregorian), independent of the time zone.
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const long long daysSinceUnixEpoch = static_cast<long long>(era) * 146097 + dayOfEra - 719468;
    return kUnixEpochDays + static_cast<double>(daysSinceUnixEpoch)
        + (hour * 3600 + minute * 60 + second) / kSecondsPerDay;
}

double EndOfDay(int year, int month, int day)
{
    // The day count is linear in the day, so day + 1 past the month's end is still right.
    return std::nextafter(MakeDateTime(year, month, day + 1), 0.0);
}

} // namespace ts
