// Scrambled text as it comes from conf_my.cfg and the maker's password column: Unscramble on any
// bytes, and scrambling back with the same key gives the input again.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Unscramble.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view scrambled(reinterpret_cast<const char*>(data), size);
    const std::string plain = vadoveru::Unscramble(scrambled);
    if (plain.size() != (size ? size - 1 : 0))
        __builtin_trap();
    if (size && scrambled[0] >= '0' && scrambled[0] <= '9' &&
        vadoveru::Scramble(plain, scrambled[0] - '0') != scrambled)
        __builtin_trap();
    return 0;
}
