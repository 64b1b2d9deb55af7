// The SQLite test helpers as a Windows program: SQL runs through the SQLite library the program links,
// rather than the sqlite3 command line.
#include "support/Sqlite.h"

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

namespace vadoveru::test {

void RunSqlite(const std::string& database, std::string_view sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open(database.c_str(), &db) != SQLITE_OK) {
        const std::string reason = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw std::runtime_error("sqlite3 failed on " + database + ": " + reason);
    }
    char* error = nullptr;
    const int rc =
        sqlite3_exec(db, std::string(sql).c_str(), nullptr, nullptr, &error); // stops at the first error
    const std::string reason = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error("sqlite3 failed on " + database + ": " + reason);
}

} // namespace vadoveru::test
