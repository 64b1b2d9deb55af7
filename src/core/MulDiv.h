#pragma once

#include <cstdint>

namespace vadoveru {

// x*y/z with a 64-bit intermediate, rounded to nearest with halves away from zero.
// A zero divisor gives -1, as the platform's own routine does.
inline int MulDiv(int x, int y, int z) {
    if (z == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(x) * y;
    const bool negative = (product < 0) != (z < 0);
    const std::int64_t p = product < 0 ? -product : product;
    const std::int64_t d = z < 0 ? -static_cast<std::int64_t>(z) : z;
    const std::int64_t q = (p + d / 2) / d;
    return static_cast<int>(negative ? -q : q);
}

} // namespace vadoveru
