#pragma once

#include <memory>
#include <string>

#include "db/SqlDriver.h"

namespace vadoveru::bde {

// An existing SQLite database file (never created here: a wrong path, or a file that is not a
// database, is an error at the connection). Text is stored and read as the program's bytes.
std::unique_ptr<SqlConnection> OpenSqlite(const std::string& path);

} // namespace vadoveru::bde
