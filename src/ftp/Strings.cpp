/*
 * String helpers for the FTP parsers: trimming, ASCII upper-casing, strict integer parsing,
 * 1-based substrings and line splitting.
 */
#include "ftp/Strings.h"

#include <limits>

#include "ftp/Errors.h"

namespace vadoveru::ftp {
namespace {

bool IsBlank(char c) {
    // Every byte up to and including space counts as blank, control characters included. Because
    // of the unsigned cast, bytes above 127 never do.
    return static_cast<unsigned char>(c) <= ' ';
}

char Upper(char c) {
    // Only ASCII letters change; other bytes pass through unchanged.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

std::string Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    return TrimRight(text);
}

std::string TrimRight(std::string_view text) {
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

std::string UpperCase(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        c = Upper(c);
    return s;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    // A text shorter than the prefix never matches.
    return text.size() >= prefix.size() && UpperCase(text.substr(0, prefix.size())) == UpperCase(prefix);
}

std::optional<std::int64_t> ParseInt64(std::string_view text) {
    bool negative = false;
    // One sign is allowed. A lone "-" is empty after it and gives nothing.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    // Accumulated as a negative number so the smallest value fits too.
    std::int64_t value = 0;
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const int digit = c - '0';
        // Refuses the next digit when value * 10 - digit would fall below the smallest int64.
        // Division rounds toward zero here, which is the exact bound for an integer value.
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // "9223372036854775808" fits only when negative, because its positive form exceeds the
        // largest int64.
        if (value == lowest)
            return std::nullopt;
        value = -value;
    }
    return value;
}

std::optional<int> ParseInt(std::string_view text) {
    const std::optional<std::int64_t> v = ParseInt64(text);
    // A value that fits int64 but not int is refused, so no narrowing wraps it.
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*v);
}

int StrToInt(std::string_view text) {
    const std::optional<int> v = ParseInt(text);
    if (!v)
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return *v;
}

std::string_view Copy(std::string_view text, std::size_t position, std::size_t count) {
    // Positions count from 1: Copy("abc", 2, 5) gives "bc", since substr clips the count. Position
    // 0 or one past the end gives empty.
    if (position < 1 || position > text.size())
        return {};
    return text.substr(position - 1, count);
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        // CR LF, a lone CR and a lone LF each end a line. "a\n\nb" gives "a", "" and "b", and a
        // final terminator adds no empty line.
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

} // namespace vadoveru::ftp
