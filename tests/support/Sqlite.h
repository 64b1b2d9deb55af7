#pragma once

#include <string>
#include <string_view>

namespace vadoveru::test {

// Runs SQL text on an SQLite database file through the sqlite3 command line, stopping at the first
// error; raises std::runtime_error when a statement fails. The file is created when missing.
void RunSqlite(const std::string& database, std::string_view sql);

// Bytes as a hexadecimal SQL literal (X'...'), which both SQLite and MariaDB read byte-exact.
std::string HexLiteral(std::string_view bytes);

} // namespace vadoveru::test
