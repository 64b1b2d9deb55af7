/*
 * Picks the SQL driver from the alias's TYPE value and passes the alias's server, port and
 * database name, with the given login, to its connect function.
 */
#include "db/SqlDriver.h"

#include <charconv>

#include "db/AliasStore.h"
#include "db/DatabaseError.h"
#include "db/MysqlDriver.h"
#include "db/SqliteDriver.h"

namespace vadoveru::bde {

namespace {

// The whole text must be a decimal number of at most 65535: "3306" gives 3306, while "3306 ", "-1"
// or "70000" throw.
unsigned PortOf(const Alias& alias) {
    const std::string text = alias.Value("PORT");
    if (text.empty())
        return 0; // the driver's default port
    unsigned port = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (ec != std::errc() || end != text.data() + text.size() || port > 65535)
        throw EDatabaseError("Invalid PORT " + text + " in alias " + alias.name);
    return port;
}

} // namespace

std::unique_ptr<SqlConnection> ConnectAlias(const Alias& alias, const std::string& userName,
                                            const std::string& password) {
    const std::string type = alias.Value("TYPE");
    // TYPE is compared exactly, so "mysql" in lower case matches no driver; SQLite ignores the
    // user name and password.
    if (type == "MYSQL")
        return ConnectMysql(
            {alias.Value("SERVER NAME"), PortOf(alias), alias.Value("DATABASE NAME"), userName, password});
    if (type == "SQLITE")
        return OpenSqlite(alias.Value("DATABASE NAME"));
    throw EDatabaseError("Alias " + alias.name + " has no SQL driver (TYPE=" + type + ")");
}

} // namespace vadoveru::bde
