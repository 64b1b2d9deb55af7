#pragma once

// Text helpers shared by the reply and listing parsers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vadoveru::ftp {

// Without leading and trailing blanks and control characters (every byte up to 0x20).
std::string Trim(std::string_view text);
// The text split into lines at CR LF, LF and a lone CR; a last line without terminator is kept.
std::vector<std::string> SplitLines(const std::string& text);
std::string TrimRight(std::string_view text);
// ASCII letters upper-cased; other bytes unchanged.
std::string UpperCase(std::string_view text);
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);

// A decimal number with an optional sign and nothing else; empty when it is not one or does not fit.
std::optional<std::int64_t> ParseInt64(std::string_view text);
std::optional<int> ParseInt(std::string_view text);
// As ParseInt, but a text that is not a number raises EConvertError "'<text>' is not a valid integer value".
int StrToInt(std::string_view text);

// The part of text from the 1-based position on, at most count characters; empty past the end.
std::string_view Copy(std::string_view text, std::size_t position,
                      std::size_t count = std::string_view::npos);

} // namespace vadoveru::ftp
