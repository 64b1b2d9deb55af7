#pragma once

#include <string>
#include <string_view>

namespace vadoveru {

// Program text is Windows-1252 bytes. These are the only conversions to and from Unicode;
// characters that Windows-1252 cannot hold become '?', and so does each ill-formed part of the input
// (a lone surrogate; in UTF-8 an overlong or surrogate form, a stray or missing continuation byte),
// the character after it kept.
std::u16string Utf16FromCp1252(std::string_view text);
std::string Cp1252FromUtf16(std::u16string_view text);

std::string Utf8FromCp1252(std::string_view text);
std::string Cp1252FromUtf8(std::string_view text); // for literals written in UTF-8 source files

// Short form for literals: W("Vadoverução") gives the Windows-1252 bytes.
inline std::string W(std::string_view utf8) {
    return Cp1252FromUtf8(utf8);
}

} // namespace vadoveru
