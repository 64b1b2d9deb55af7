/*
 * Table-driven checks of the core helpers: the digit-keyed Unscramble and its Scramble
 * counterpart, date and time values counted in days from 30 December 1899, and MulDiv rounding.
 * They also cover number and date formatting with comma decimals and dot grouping, and conversion
 * between Windows-1252 bytes and UTF-8 or UTF-16. Each table pairs inputs with exact outputs, so
 * the tables serve as worked examples of the rules, including empty, ill-formed and out-of-range
 * input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "core/DateTime.h"
#include "core/Format.h"
#include "core/MulDiv.h"
#include "core/Text1252.h"
#include "core/Unscramble.h"

using namespace vadoveru;

// The first character is the key and is not part of the output. As the cases show, each following
// byte is lowered by three times the key digit, wrapping below zero: key 2 lowers by 6 and key 9
// by 27. An empty string, or a key alone, gives empty text.
TEST(Unscramble, Table) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"5", ""},
        {"0abc", "abc"},                 // key 0 leaves the text
        {"xabc", "abc"},                 // a non-digit key counts as 0
        {"1\x01", "\xFE"},               // code 1 - 3 wraps to 254
        {"2jgnnq", "dahhk"},             // each byte lowered by 6
        {"9\x1B", std::string(1, '\0')}, // key 9 lowers by 27
    };
    for (const auto& c : cases)
        EXPECT_EQ(Unscramble(c.in), c.out) << c.in;
}

TEST(Unscramble, RoundTripsWithScrambleForEveryKey) {
    // The text holds the bytes 0x01 and 0xFF at the edges of the byte range, so wrap-around is
    // exercised for every key.
    const std::string plain = W("senha çã \x01\xFF");
    for (int key = 0; key <= 9; ++key)
        EXPECT_EQ(Unscramble(Scramble(plain, key)), plain) << key;
    // Keys are single digits; 10 is refused with an exception.
    EXPECT_THROW(Scramble("x", 10), std::exception);
}

TEST(DateTime, KnownDatesAndRoundTrips) {
    // Day 0 is 30 December 1899 and 1 January 1900 is day 2. The time of day is the fraction, so
    // noon adds 0.5.
    EXPECT_DOUBLE_EQ(EncodeDateTime({1899, 12, 30, 0, 0, 0, 0}), 0.0);
    EXPECT_DOUBLE_EQ(EncodeDateTime({1900, 1, 1, 0, 0, 0, 0}), 2.0);
    EXPECT_DOUBLE_EQ(EncodeDateTime({2026, 2, 10, 12, 0, 0, 0}), 46063.5);
    // The samples include a leap day and the last millisecond of a day, which must survive the
    // trip through a double.
    const CalendarTime samples[] = {{2000, 2, 29, 23, 59, 59, 999},
                                    {2026, 12, 7, 14, 35, 10, 0},
                                    {1970, 1, 1, 0, 0, 0, 1},
                                    {2038, 1, 19, 3, 14, 8, 500}};
    for (const auto& t : samples) {
        const CalendarTime back = DecodeDateTime(EncodeDateTime(t));
        EXPECT_EQ(std::tie(back.year, back.month, back.day, back.hour, back.minute, back.second, back.msec),
                  std::tie(t.year, t.month, t.day, t.hour, t.minute, t.second, t.msec));
    }
}

TEST(DateTime, UnixTimeRoundTripsInLocalTimeAndFileTimesRoundDownToEvenSeconds) {
    ::setenv("TZ", "America/Sao_Paulo", 1);
    ::tzset();
    // With TZ set above, ToUnixTime and FromUnixTime convert through that local zone and must
    // invert each other exactly.
    const TDateTime t = EncodeDateTime({2026, 3, 4, 14, 5, 59, 0});
    EXPECT_EQ(FromUnixTime(ToUnixTime(t)), t);
    // File times keep even seconds only: 14:05:59 goes down to 58, and so does 14:05:58.700, so
    // the fraction is dropped rather than rounded.
    const CalendarTime r = DecodeDateTime(RoundToFileTime(t));
    EXPECT_EQ(r.second, 58);
    EXPECT_EQ(DecodeDateTime(RoundToFileTime(EncodeDateTime({2026, 3, 4, 14, 5, 58, 700}))).second, 58);
}

// Halves round away from zero in either sign: 1*255/2 is 127.5, giving 128 or -128. 100/3 gives 33
// and 200/3 gives 67. Two negatives make a positive, so -15/-2 is 7.5 and gives 8. A zero divisor
// gives -1.
TEST(MulDiv, RoundsHalvesAwayFromZero) {
    struct Case {
        int x, y, z, expected;
    } cases[] = {{1, 255, 2, 128},     {1, -255, 2, -128},
                 {-1, 255, 2, -128},   {1, 100, 3, 33},
                 {2, 100, 3, 67},      {127, 255, 254, 128},
                 {253, 255, 254, 254}, {1, 1, 0, -1},
                 {-5, 3, -2, 8},       {100000, 100000, 10000, 1000000}}; // the product needs 64 bits
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.x, c.y, c.z), c.expected) << c.x << "*" << c.y << "/" << c.z;
}

TEST(Format, PatternsWithBrazilianSettings) {
    // Integers are grouped by thousands with dots, and the sign stays before the first group.
    EXPECT_EQ(FormatGrouped(0), "0");
    EXPECT_EQ(FormatGrouped(999), "999");
    EXPECT_EQ(FormatGrouped(1024), "1.024");
    EXPECT_EQ(FormatGrouped(4194303), "4.194.303");
    EXPECT_EQ(FormatGrouped(-1234567), "-1.234.567");
    // Two decimals follow a comma. FormatClock pads each field to width 2 with a leading blank,
    // not a zero.
    EXPECT_EQ(FormatTwoDecimals(409.6), "409,60");
    EXPECT_EQ(FormatTwoDecimals(0), "0,00");
    EXPECT_EQ(FormatTwoDecimals(0.005), "0,01");
    EXPECT_EQ(FormatClock(0, 0, 2), " 0: 0: 2");
    EXPECT_EQ(FormatClock(1, 2, 3), " 1: 2: 3");
    // In these patterns mm after dd is the month and mm after HH the minutes; in the short pattern
    // m is the month, n the minutes and zzz the milliseconds.
    const TDateTime t = EncodeDateTime({2026, 12, 7, 14, 35, 10, 0});
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy HH:mm", t), "07/12/2026 14:35");
    EXPECT_EQ(ShortDateString(t), "07/12/2026");
    EXPECT_EQ(LongTimeString(t), "14:35:10");
    EXPECT_EQ(FormatDateTime("d/m/yy h:n:s.zzz", t), "7/12/26 14:35:10.000");
}

// Every double is safe to format, including those that no 64-bit integer holds.
TEST(Format, TwoDecimalsOfAnyDouble) {
    // 0.125 is exact in binary and still becomes 0,13, so halves round away from zero. -0.001
    // rounds to zero and loses its sign. Values beyond 2^64 print every integer digit rather than
    // an exponent, and NaN and the infinities print as words.
    const std::pair<double, const char*> cases[] = {
        {409.6, "409,60"},
        {-2.5, "-2,50"},
        {0.125, "0,13"},
        {-0.001, "0,00"},
        {12345678.994, "12345678,99"},
        {70368744177663.9921875, "70368744177663,99"},
        {70368744177664.5, "70368744177664,50"},
        {9007199254740991.0, "9007199254740991,00"},
        {18446744073709551616.0, "18446744073709551616,00"},
        {-1e20, "-100000000000000000000,00"},
        {std::nan(""), "NAN"},
        {HUGE_VAL, "INF"},
        {-HUGE_VAL, "-INF"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(FormatTwoDecimals(value), text) << value;
    // The largest double has 309 integer digits; with the comma and two decimals the text is 312
    // characters.
    const std::string largest = FormatTwoDecimals(1.7976931348623157e308);
    EXPECT_EQ(largest.substr(0, 6), "179769");
    EXPECT_EQ(largest.size(), 309u + 3u);
}

// Ill-formed input becomes one '?' per broken part and never takes the character after it along.
TEST(Text1252, IllFormedInputIsReplacedAndTheNextCharacterKept) {
    // A surrogate pair is one character outside the code page and gives one ?, while a reversed
    // pair is two lone surrogates and gives two.
    const std::pair<std::u16string, std::string> utf16[] = {
        {{0xD800, 'A', 'B'}, "?AB"},   // lone high surrogate
        {{'A', 0xDC00, 'B'}, "A?B"},   // lone low surrogate
        {{0xDBFF}, "?"},               // high surrogate at the end
        {{0xD83D, 0xDE00, 'x'}, "?x"}, // a pair is one character
        {{0xDE00, 0xD83D, 'x'}, "??x"},
    };
    for (const auto& [in, out] : utf16)
        EXPECT_EQ(Cp1252FromUtf16(in), out) << in.size();
    // Overlong forms, surrogate code points, values above U+10FFFF and impossible lead bytes give
    // one ? per byte. A sequence cut short gives one ? for the bytes it used, and the next
    // character is then decoded normally.
    const std::pair<std::string, std::string> utf8[] = {
        {"\xC0\x80", "??"},             // overlong NUL
        {"\xC1\xA1", "??"},             // overlong 'a'
        {"\xE0\x81\xA1z", "???z"},      // overlong in three bytes
        {"\xF0\x80\x81\xA1z", "????z"}, // overlong in four bytes
        {"\xED\xA0\x80z", "???z"},      // a surrogate's code point
        {"\xF4\x90\x80\x80", "????"},   // above U+10FFFF
        {"\xF5\x80", "??"},             // no such lead byte
        {"\xE2\x82"
         "A",
         "?A"},        // cut short, next character kept
        {"\xC3", "?"}, // cut short at the end
        {"\x80\xBF"
         "a",
         "??a"},                              // stray continuation bytes
        {"\xE2\x82\xAC\xC3\xA7", "\x80\xE7"}, // well-formed: euro sign, c cedilla
        {"\xF0\x9F\x98\x80!", "?!"},          // well-formed, outside Windows-1252
        {"\xEF\xBF\xBF", "?"},                // U+FFFF is well-formed
    };
    for (const auto& [in, out] : utf8)
        EXPECT_EQ(Cp1252FromUtf8(in), out) << testing::PrintToString(in);
}

TEST(Text1252, ConvertsBothWaysAndReplacesWhatItCannotHold) {
    // 0x80 and 0x9F fall in the range where Windows-1252 has printable characters, the euro sign
    // and Y with diaeresis, rather than control codes.
    const std::string bytes = "\xE7\xE3\x80\x9F";
    EXPECT_EQ(Utf8FromCp1252(bytes), "çã€Ÿ");
    EXPECT_EQ(Cp1252FromUtf8("çã€Ÿ"), bytes);
    // A character with no Windows-1252 byte becomes a single ?.
    EXPECT_EQ(Cp1252FromUtf8("日"), "?");
    EXPECT_EQ(Cp1252FromUtf8("\xC3"), "?"); // truncated sequence
    EXPECT_EQ(Cp1252FromUtf16(Utf16FromCp1252(bytes)), bytes);
    // All 256 byte values survive the trip through UTF-16, so each byte maps to a distinct code
    // unit.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(Cp1252FromUtf16(Utf16FromCp1252(all)), all);
}
