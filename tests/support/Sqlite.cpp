/*
 * Writes the SQL to a script file in a scratch folder and feeds it to sqlite3 on standard input.
 * With -bail the first failing statement stops the run with a nonzero status, which becomes the
 * exception.
 */
#include "support/Sqlite.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "support/TempDir.h"

namespace vadoveru::test {

void RunSqlite(const std::string& database, std::string_view sql) {
    TempDir scratch;
    const std::string script = scratch.Write("script.sql", sql);
    const std::string command = "sqlite3 -bail '" + database + "' < '" + script + "'";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("sqlite3 failed on " + database);
}

} // namespace vadoveru::test
