/*
 * Applies and undoes a byte shift: the first byte holds the key digit k, and each later byte is
 * moved by 3*k with wraparound, so the two functions invert each other for keys 0..9.
 */
#include "core/Unscramble.h"

#include "core/Exception.h"

namespace vadoveru {

std::string Unscramble(std::string_view scrambled) {
    if (scrambled.empty())
        return {};
    const unsigned char first = static_cast<unsigned char>(scrambled[0]);
    const int key = (first >= '0' && first <= '9') ? first - '0' : 0;
    std::string plain;
    plain.reserve(scrambled.size() - 1);
    for (char c : scrambled.substr(1))
        plain.push_back(static_cast<char>((static_cast<unsigned char>(c) - 3 * key) & 0xFF));
    return plain;
}

std::string Scramble(std::string_view plain, int key) {
    if (key < 0 || key > 9)
        throw Exception("Scramble key must be a digit 0..9");
    std::string out(1, static_cast<char>('0' + key));
    for (char c : plain)
        out.push_back(static_cast<char>((static_cast<unsigned char>(c) + 3 * key) & 0xFF));
    return out;
}

} // namespace vadoveru
