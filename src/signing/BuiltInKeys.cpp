#include "signing/BuiltInKeys.h"

namespace vadoveru::signing {

std::vector<PublicKey> BuiltInKeys() {
    // The CMake setting, keys separated by blanks; CMake checked their form.
    std::vector<PublicKey> keys;
    const std::string_view all = VADOVERU_SIGNING_KEYS;
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find(' ', start);
        if (end == std::string_view::npos)
            end = all.size();
        if (end > start)
            keys.push_back(ParsePublicKey(all.substr(start, end - start)));
        start = end + 1;
    }
    return keys;
}

} // namespace vadoveru::signing
