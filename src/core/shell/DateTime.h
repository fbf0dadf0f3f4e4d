#pragma once
// Date-time values as the engine keeps them: days since 1899-12-30, local time,
// the fraction being the time of day.

#include <cstdint>

namespace ts {

// Seconds since the Unix epoch (UTC) to a local date-time value.
double UnixTimeToDateTime(std::int64_t seconds, std::uint32_t nanoseconds);
// A local calendar date and time to a date-time value.
double MakeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// The last value of that day, fractions of a second included: an upper bound that
// keeps the whole day.
double EndOfDay(int year, int month, int day);

} // namespace ts
