/*
 * Converts between calendar fields and TDateTime day counts. DaysFromCivil and CivilFromDays do
 * exact integer day arithmetic on a year that starts in March. EncodeDateTime and DecodeDateTime
 * add and split the millisecond fraction of the day. The Unix-time functions pass through the C
 * library's local-time conversion, and Now, Date and RoundToFileTime are built on these.
 */
#include "core/DateTime.h"

#include <chrono>
#include <cmath>

namespace vadoveru {
namespace {

constexpr long long kMsPerDay = 86400000LL;

// Days from 1970-01-01 for a proleptic Gregorian date.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // Counting January and February as the last months of the previous year puts any leap day at
    // the end of the year, so the day of the year needs no leap test.
    y -= m <= 2;
    // Floors the division for negative years, since C++ truncates toward zero, so each era of
    // 146097 days (400 years) starts on a multiple of 400.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year: (153*mp+2)/5 gives the days before month mp, with March as mp
    // 0; May (mp 2) gives 308/5 = 61, the days of March and April.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int& year, int& month, int& day) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The three corrections take out the leap days inside the era, so that dividing by 365 gives
    // the year of the era, 0..399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March: 0..9 are March to December, and 10 and 11 are January and
    // February, which the year line then moves to the next civil year.
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

// 1899-12-30 is 25569 days before 1970-01-01.
constexpr long long kEpochOffsetDays = 25569;

} // namespace

TDateTime EncodeDateTime(const CalendarTime& t) {
    const long long days =
        DaysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) +
        kEpochOffsetDays;
    const long long ms = ((t.hour * 60LL + t.minute) * 60LL + t.second) * 1000LL + t.msec;
    // Example: 1970-01-01 12:00 gives 0 + 25569 days plus 43200000/86400000, so 25569.5; fields
    // are not range-checked, so hour 25 spills into the next day.
    return static_cast<double>(days) + static_cast<double>(ms) / static_cast<double>(kMsPerDay);
}

CalendarTime DecodeDateTime(TDateTime dt) {
    // Rounding once to whole milliseconds means a value just under midnight becomes 00:00 of the
    // next day, never 24:00.
    long long totalMs = std::llround(dt * static_cast<double>(kMsPerDay));
    long long days = totalMs / kMsPerDay;
    long long ms = totalMs % kMsPerDay;
    // Division truncates toward zero, so a negative remainder is moved into the previous day:
    // -0.25 gives -21600000 ms, then ms 64800000 and days -1, that is 1899-12-29 18:00.
    if (ms < 0) {
        ms += kMsPerDay;
        --days;
    }
    CalendarTime t;
    CivilFromDays(days - kEpochOffsetDays, t.year, t.month, t.day);
    t.hour = static_cast<int>(ms / 3600000);
    t.minute = static_cast<int>(ms / 60000 % 60);
    t.second = static_cast<int>(ms / 1000 % 60);
    t.msec = static_cast<int>(ms % 1000);
    return t;
}

TDateTime FromUnixTime(std::time_t seconds, int msec) {
    std::tm local{};
    localtime_r(&seconds, &local);
    return EncodeDateTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                           local.tm_sec, msec});
}

std::time_t ToUnixTime(TDateTime dt) {
    // The decoded milliseconds are dropped, because time_t holds whole seconds.
    const CalendarTime t = DecodeDateTime(dt);
    std::tm local{};
    local.tm_year = t.year - 1900;
    local.tm_mon = t.month - 1;
    local.tm_mday = t.day;
    local.tm_hour = t.hour;
    local.tm_min = t.minute;
    local.tm_sec = t.second;
    // -1 lets mktime decide whether daylight saving applies to that local time.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

TDateTime Now() {
    const auto now = std::chrono::system_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    return FromUnixTime(static_cast<std::time_t>(ms / 1000), static_cast<int>(ms % 1000));
}

TDateTime Date() {
    return std::floor(Now());
}

TDateTime RoundToFileTime(TDateTime dt) {
    CalendarTime t = DecodeDateTime(dt);
    // Truncates to an even second: 07.800 becomes 06.000.
    t.second -= t.second % 2;
    t.msec = 0;
    return EncodeDateTime(t);
}

} // namespace vadoveru
