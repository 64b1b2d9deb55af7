#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/DateTime.h"
#include "core/RegionalSettings.h"

namespace vadoveru {

// "##,###,##0": digit groups of three with the thousands separator, at least one digit.
std::string FormatGrouped(std::int64_t value, const RegionalSettings& rs = Regional());

// "0.00": two decimals (halves away from zero) with the decimal separator. Any double is safe: NaN
// gives "NAN", infinities "INF" and "-INF", and values beyond 64 bits all their digits.
std::string FormatTwoDecimals(double value, const RegionalSettings& rs = Regional());

// "%2d:%2d:%2d" of hours, minutes and seconds.
std::string FormatClock(unsigned hours, unsigned minutes, unsigned seconds);

// Date-time patterns: d dd m mm yy yyyy h hh n nn s ss z zzz, "/" and ":" as the regional separators,
// "m"/"mm" right after an hour token meaning minutes, text in quotes copied, "ddddd" the short date and
// "tt" the long time. Letter case of the tokens does not matter.
std::string FormatDateTime(std::string_view pattern, TDateTime dt, const RegionalSettings& rs = Regional());

std::string ShortDateString(TDateTime dt, const RegionalSettings& rs = Regional());
std::string LongTimeString(TDateTime dt, const RegionalSettings& rs = Regional());

} // namespace vadoveru
