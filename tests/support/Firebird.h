#pragma once

#include <string>
#include <string_view>

namespace vadoveru::test {

// Runs a script through isql-fb on the embedded engine (as root, no server), stopping at the first
// error. Returns its output; raises std::runtime_error carrying the output when a statement fails.
std::string RunIsql(std::string_view script);

// Creates an empty database file owned by ROOT in the SQL dialect, through isql-fb on the embedded
// engine. Scripts run on it with RunIsql connect as ROOT too.
void CreateFirebirdDatabase(const std::string& path, int dialect = 1);

// The private server that the `firebird-server` test fixture starts (scripts/services/firebird-server)
// into $VADOVERU_BINARY_DIR/services/firebird. It listens on 127.0.0.1 only; account ROOT / 418637.
struct FirebirdServer {
    unsigned port = 0;
    std::string dataDir; // a folder the server may create databases in
    // The connection name of a database file through this server: "127.0.0.1/port:path".
    std::string Remote(const std::string& path) const;
};

// The running server; raises std::runtime_error when the fixture has not started it.
FirebirdServer Firebird();

} // namespace vadoveru::test
