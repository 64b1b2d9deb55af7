#pragma once

#include <algorithm>
#include <string_view>

namespace vadoveru::bde {

// Alias, database and field names compare without regard to ASCII letter case.
inline bool SameName(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace vadoveru::bde
