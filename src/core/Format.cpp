/*
 * Renders numbers and TDateTime values as text under a RegionalSettings, which by default is the
 * single instance Regional builds on first use. FormatDateTime decodes the date-time once, then
 * walks the pattern token by token, with RunLength measuring each run of one letter. A run of five
 * d and the t tokens recurse into the settings' own short-date and long-time patterns.
 */
#include "core/Format.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace vadoveru {

const RegionalSettings& Regional() {
    static const RegionalSettings settings;
    return settings;
}

std::string FormatGrouped(std::int64_t value, const RegionalSettings& rs) {
    const bool negative = value < 0;
    // Negating in unsigned arithmetic handles the most negative int64, whose signed negation would
    // overflow.
    std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit that starts a group of three counted from the right:
        // 1234567 gives 1.234.567.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out.push_back(rs.thousandSeparator);
        out.push_back(digits[i]);
    }
    return negative ? "-" + out : out;
}

std::string FormatTwoDecimals(double value, const RegionalSettings& rs) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    const double magnitude = std::fabs(value);
    std::string whole;
    unsigned hundredths;
    if (magnitude < 0x1p46) { // the hundredths are exact in a double and fit 64 bits
        // std::round takes halves away from zero: 0.125 gives 12.5 hundredths, rounded to 13, so
        // 0,13.
        const auto all = static_cast<std::uint64_t>(std::round(magnitude * 100.0));
        whole = std::to_string(all / 100);
        hundredths = static_cast<unsigned>(all % 100);
    } else { // whole part and fraction apart, as the whole part may not fit any integer type
        // Here doubles lie 1/64 or more apart: the fraction is at most 63/64 and rounds below 100.
        const double integral = std::floor(magnitude);
        hundredths = static_cast<unsigned>(std::round((magnitude - integral) * 100.0));
        // The largest double has 309 integer digits, which fit here with the terminator.
        char digits[400];
        std::snprintf(digits, sizeof digits, "%.0f", integral);
        whole = digits;
    }
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, "%02u", hundredths);
    // A minus sign appears only when something nonzero is printed: -0.004 gives 0,00.
    const bool negative = value < 0 && (hundredths > 0 || whole != "0");
    return (negative ? "-" : "") + whole + rs.decimalSeparator + fraction;
}

std::string FormatClock(unsigned hours, unsigned minutes, unsigned seconds) {
    char buf[48];
    // %2u pads with spaces, not zeros: 9, 5, 3 gives " 9: 5: 3".
    std::snprintf(buf, sizeof buf, "%2u:%2u:%2u", hours, minutes, seconds);
    return buf;
}

namespace {

std::string Padded(int value, std::size_t width) {
    std::string s = std::to_string(value);
    return s.size() < width ? std::string(width - s.size(), '0') + s : s;
}

std::size_t RunLength(std::string_view p, std::size_t i) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(p[i])));
    std::size_t n = 0;
    while (i + n < p.size() && std::tolower(static_cast<unsigned char>(p[i + n])) == c)
        ++n;
    return n;
}

} // namespace

std::string FormatDateTime(std::string_view p, TDateTime dt, const RegionalSettings& rs) {
    const CalendarTime t = DecodeDateTime(dt);
    std::string out;
    bool afterHour = false;
    for (std::size_t i = 0; i < p.size();) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(p[i])));
        const std::size_t n = RunLength(p, i);
        if (c == '"' || c == '\'') {
            // Quoted text runs to the next copy of the same quote character; if there is none, the
            // rest of the pattern is copied.
            const std::size_t end = p.find(p[i], i + 1);
            out.append(p.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1));
            i = end == std::string_view::npos ? p.size() : end + 1;
            continue;
        }
        switch (c) {
        case 'd':
            afterHour = false;
            if (n >= 5)
                out += FormatDateTime(rs.shortDateFormat, dt, rs);
            else
                out += Padded(t.day, n >= 2 ? 2 : 1);
            // At most five letters are taken, and a run of three or four takes only two, so "ddd"
            // on day 5 gives 055.
            i += n >= 5 ? 5 : std::min<std::size_t>(n, 2);
            continue;
        case 'm':
            // Only d, m and y tokens clear afterHour, so separators, quoted text and n, s, z or t
            // tokens between the hour and m still make m mean minutes.
            if (afterHour)
                out += Padded(t.minute, n >= 2 ? 2 : 1);
            else
                out += Padded(t.month, n >= 2 ? 2 : 1);
            i += std::min<std::size_t>(n, 2);
            afterHour = false;
            continue;
        case 'y':
            afterHour = false;
            out += n >= 3 ? Padded(t.year, 4) : Padded(t.year % 100, 2);
            // One or two y give the last two digits (2024 gives 24); three or more give the full
            // year, taking up to four letters.
            i += n >= 3 ? std::min<std::size_t>(n, 4) : n;
            continue;
        case 'h':
            out += Padded(t.hour, n >= 2 ? 2 : 1);
            i += std::min<std::size_t>(n, 2);
            afterHour = true;
            continue;
        case 'n':
            out += Padded(t.minute, n >= 2 ? 2 : 1);
            i += std::min<std::size_t>(n, 2);
            continue;
        case 's':
            out += Padded(t.second, n >= 2 ? 2 : 1);
            i += std::min<std::size_t>(n, 2);
            continue;
        case 'z':
            // zz takes two letters but pads to width 1, so 7 ms prints as 7, while zzz prints 007.
            out += Padded(t.msec, n >= 3 ? 3 : 1);
            i += std::min<std::size_t>(n, 3);
            continue;
        case 't':
            // One or two t both give the whole long time, formatted by a nested call that has its
            // own afterHour.
            out += FormatDateTime(rs.longTimeFormat, dt, rs);
            i += std::min<std::size_t>(n, 2);
            continue;
        case '/':
            out.push_back(rs.dateSeparator);
            break;
        case ':':
            out.push_back(rs.timeSeparator);
            break;
        default:
            out.push_back(p[i]);
            break;
        }
        ++i;
    }
    return out;
}

std::string ShortDateString(TDateTime dt, const RegionalSettings& rs) {
    return FormatDateTime(rs.shortDateFormat, dt, rs);
}

std::string LongTimeString(TDateTime dt, const RegionalSettings& rs) {
    return FormatDateTime(rs.longTimeFormat, dt, rs);
}

} // namespace vadoveru
