// SQL literals of raw bytes for the SQLite test databases, on every platform.
#include <cstdio>

#include "support/Sqlite.h"

namespace vadoveru::test {

std::string HexLiteral(std::string_view bytes) {
    std::string out = "X'";
    char buf[3];
    for (const unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", c);
        out += buf;
    }
    return out + "'";
}

} // namespace vadoveru::test
