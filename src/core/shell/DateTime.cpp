#include "shell/DateTime.h"

#include <cmath>
#include <ctime>

namespace ts {

namespace {

constexpr double kUnixEpochDays = 25569.0; // 1970-01-01 counted from 1899-12-30
constexpr double kSecondsPerDay = 86400.0;
constexpr std::int64_t kDaySeconds = 86400;
// Days of some 34 000 years either side of 1970; times beyond are not cached.
constexpr std::int64_t kCachedDays = std::int64_t{1} << 24;

long LocalOffset(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_gmtoff;
}

double LocalDateTime(std::int64_t seconds, long offset, std::uint32_t nanoseconds)
{
    const double localSeconds = static_cast<double>(seconds + offset) + nanoseconds / 1e9;
    return kUnixEpochDays + localSeconds / kSecondsPerDay;
}

} // namespace

double UnixTimeToDateTime(std::int64_t seconds, std::uint32_t nanoseconds)
{
    return LocalDateTime(seconds, LocalOffset(seconds), nanoseconds);
}

double TLocalTimes::ToDateTime(std::int64_t seconds, std::uint32_t nanoseconds)
{
    const std::int64_t day = seconds / kDaySeconds - (seconds % kDaySeconds < 0 ? 1 : 0);
    if (day < -kCachedDays || day > kCachedDays)
        return UnixTimeToDateTime(seconds, nanoseconds);
    TDay& known = days_[static_cast<std::size_t>(day + kCachedDays) % days_.size()];
    if (known.Day != day) {
        // Equal offsets at a day's first and last second mean no change in between:
        // no time zone changes its offset and back within two days.
        const std::int64_t start = day * kDaySeconds;
        known.Day = day;
        known.Offset = LocalOffset(start);
        known.Changes = known.Offset != LocalOffset(start + kDaySeconds - 1);
    }
    if (known.Changes)
        return UnixTimeToDateTime(seconds, nanoseconds);
    return LocalDateTime(seconds, known.Offset, nanoseconds);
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
