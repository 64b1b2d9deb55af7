#include "core/Text1252.h"

#include <array>
#include <cstdint>

namespace vadoveru {
namespace {

// Code points of bytes 0x80..0x9F; the five unassigned bytes map to the C1 control of the same value.
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t ToUnicode(unsigned char b) {
    return (b >= 0x80 && b <= 0x9F) ? kHigh[b - 0x80] : char16_t(b);
}

char FromUnicode(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<char>(cp);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == cp)
            return static_cast<char>(0x80 + i);
    return '?';
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// One character read from UTF-8: its code point and the bytes it took. An ill-formed sequence (a byte
// that cannot start one, an overlong form, a surrogate, a value above U+10FFFF, a missing continuation
// byte) takes the bytes up to where it went wrong, at least one, and gives no code point: the next
// character is read from the byte that broke the sequence.
struct Utf8Char {
    char32_t cp;
    std::size_t length;
    bool valid;
};

Utf8Char ReadUtf8(std::string_view text, std::size_t i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80)
        return {b, 1, true};
    std::size_t length;
    char32_t cp;
    unsigned char low = 0x80, high = 0xBF; // the range of the next byte
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2, cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3, cp = b & 0x0F;
        if (b == 0xE0)
            low = 0xA0; // below: overlong
        if (b == 0xED)
            high = 0x9F; // above: surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4, cp = b & 0x07;
        if (b == 0xF0)
            low = 0x90; // below: overlong
        if (b == 0xF4)
            high = 0x8F; // above: beyond U+10FFFF
    } else {
        return {0, 1, false}; // a continuation byte, C0 and C1 (overlong), F5..FF
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (i + k >= text.size())
            return {0, k, false};
        const auto next = static_cast<unsigned char>(text[i + k]);
        if (next < low || next > high)
            return {0, k, false};
        cp = (cp << 6) | (next & 0x3F);
        low = 0x80, high = 0xBF;
    }
    return {cp, length, true};
}

bool IsHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

std::u16string Utf16FromCp1252(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char c : text)
        out.push_back(ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string Cp1252FromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // A surrogate pair is one character (none of them is in Windows-1252); a lone surrogate is
        // one unmappable character of its own.
        if (IsHighSurrogate(cp) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
            ++i, cp = 0x10000;
        out.push_back(FromUnicode(cp));
    }
    return out;
}

std::string Utf8FromCp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        AppendUtf8(out, ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string Cp1252FromUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Char c = ReadUtf8(text, i);
        out.push_back(c.valid ? FromUnicode(c.cp) : '?');
        i += c.length;
    }
    return out;
}

} // namespace vadoveru
