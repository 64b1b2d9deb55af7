#pragma once

#include <string>
#include <string_view>

namespace vadoveru::test {

// The throwaway MariaDB server that the `mariadb` test fixture starts (scripts/services/mariadb)
// into $VADOVERU_BINARY_DIR/services/mariadb. It listens on 127.0.0.1 only.
struct MariadbServer {
    std::string host = "127.0.0.1";
    unsigned port = 0;
    std::string rootUser = "root";
    std::string rootPassword;
};

// The running server's endpoint; raises std::runtime_error when the fixture has not started it.
MariadbServer Mariadb();

// Runs SQL text as root through the `mariadb` command-line client (in the given database, if any)
// and returns its output: rows as tab-separated lines, without column names. Raises
// std::runtime_error carrying the client's error text when the client fails.
std::string RunMariadbSql(std::string_view sql, const std::string& database = "");

// A fresh, empty database whose name starts with the prefix and is unique to this process.
std::string CreateMariadbDatabase(std::string_view prefix);

} // namespace vadoveru::test
