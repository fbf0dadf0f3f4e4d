#pragma once
// Date-time values as the engine keeps them: days since 1899-12-30, local time,
// the fraction being the time of day.

#include <array>
#include <cstdint>
#include <limits>

namespace ts {

// Seconds since the Unix epoch (UTC) to a local date-time value.
double UnixTimeToDateTime(std::int64_t seconds, std::uint32_t nanoseconds);
// The same for many times in a row, such as the files of a walk: the UTC offsets of
// recent days are kept, since looking one up costs more than the rest of a file's
// step. Made for one run; a time zone set later is not seen.
class TLocalTimes {
public:
    double ToDateTime(std::int64_t seconds, std::uint32_t nanoseconds);

private:
    struct TDay {
        std::int64_t Day = std::numeric_limits<std::int64_t>::min();
        long Offset = 0;
        bool Changes = false; // the offset changes within the day
    };
    std::array<TDay, 64> days_{};
};
// A local calendar date and time to a date-time value.
double MakeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// The last value of that day, fractions of a second included: an upper bound that
// keeps the whole day.
double EndOfDay(int year, int month, int day);

} // namespace ts
