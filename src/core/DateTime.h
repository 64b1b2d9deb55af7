#pragma once

#include <ctime>

namespace vadoveru {

// Days since 30 December 1899, the fraction being the time of day, in local time.
using TDateTime = double;

struct CalendarTime {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, msec = 0;
};

TDateTime EncodeDateTime(const CalendarTime& t);
CalendarTime DecodeDateTime(TDateTime dt); // rounded to the nearest millisecond

TDateTime Now();  // local time, millisecond resolution
TDateTime Date(); // today at 00:00

// Conversions with the system's clock (seconds since 1970 UTC), through the local time zone.
TDateTime FromUnixTime(std::time_t seconds, int msec = 0);
std::time_t ToUnixTime(TDateTime dt);

// File times are kept with 2-second resolution: the seconds are rounded down to an even number.
TDateTime RoundToFileTime(TDateTime dt);

} // namespace vadoveru
