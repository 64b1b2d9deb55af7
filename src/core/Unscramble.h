#pragma once

#include <string>
#include <string_view>

namespace vadoveru {

// Scrambled text: a key digit k, then each plain byte raised by 3*k (mod 256).
// Unscramble reads the key from the first byte (a non-digit means 0) and lowers every following byte.
std::string Unscramble(std::string_view scrambled);

// The inverse, for tools and tests. key must be 0..9.
std::string Scramble(std::string_view plain, int key);

} // namespace vadoveru
