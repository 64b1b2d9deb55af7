// The MariaDB test helpers as a Windows program: the server is the one the `mariadb` fixture starts
// (a Linux process under Wine, reached over 127.0.0.1), and SQL runs through MariaDB Connector/C
// rather than the command-line client.
#include "support/Mariadb.h"

#include <mysql.h>

#include <windows.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "support/TempDir.h"

namespace vadoveru::test {

namespace {

// A value as the command-line client prints it in batch mode.
std::string BatchValue(const char* value, unsigned long length) {
    // Connector/C reports SQL NULL as a null pointer, so it prints as the word NULL. An empty
    // value has a non-null pointer and length zero, so it gives "".
    if (!value)
        return "NULL";
    std::string out;
    // Goes by the given length rather than stopping at a zero byte, so embedded NULs come out as
    // the two characters \0. For example, the bytes a, tab, b give a\tb with a literal backslash.
    for (unsigned long i = 0; i < length; ++i) {
        switch (value[i]) {
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\0':
            out += "\\0";
            break;
        default:
            out += value[i];
        }
    }
    return out;
}

} // namespace

std::string RunMariadbSql(std::string_view sql, const std::string& database) {
    const MariadbServer server = Mariadb();
    // The deleter closes the handle on every way out, including each throw below.
    std::unique_ptr<MYSQL, decltype(&mysql_close)> connection(mysql_init(nullptr), &mysql_close);
    if (!connection)
        throw std::runtime_error("mysql_init failed");
    MYSQL* db = connection.get();
    // Set before mysql_real_connect, since it applies to the connection being opened.
    mysql_options(db, MYSQL_SET_CHARSET_NAME, "latin1");
    // An empty name passes nullptr and connects with no default database, which is how
    // CreateMariadbDatabase runs DROP and CREATE. CLIENT_MULTI_STATEMENTS lets sql hold several
    // statements separated by semicolons.
    if (!mysql_real_connect(db, server.host.c_str(), server.rootUser.c_str(), server.rootPassword.c_str(),
                            database.empty() ? nullptr : database.c_str(), server.port, nullptr,
                            CLIENT_MULTI_STATEMENTS))
        throw std::runtime_error(std::string("mariadb client failed: ") + mysql_error(db));
    // The length is passed explicitly because a string_view need not end in a NUL.
    if (mysql_real_query(db, sql.data(), static_cast<unsigned long>(sql.size())) != 0)
        throw std::runtime_error(std::string("mariadb client failed: ") + mysql_error(db));
    std::string output;
    // Walks each statement's result in turn. Every row of a result set becomes one line, with its
    // columns separated by tabs.
    for (;;) {
        if (MYSQL_RES* result = mysql_store_result(db)) {
            const unsigned columns = mysql_num_fields(result);
            while (MYSQL_ROW row = mysql_fetch_row(result)) {
                const unsigned long* lengths = mysql_fetch_lengths(result);
                for (unsigned c = 0; c < columns; ++c)
                    output += (c ? "\t" : "") + BatchValue(row[c], lengths[c]);
                output += '\n';
            }
            mysql_free_result(result);
        } else if (mysql_field_count(db) != 0) {
            throw std::runtime_error(std::string("mariadb client failed: ") + mysql_error(db));
        }
        // Zero means another result follows, -1 means there are none left, and a positive value is
        // an error in a later statement.
        const int next = mysql_next_result(db);
        if (next > 0)
            throw std::runtime_error(std::string("mariadb client failed: ") + mysql_error(db));
        if (next < 0)
            break;
    }
    return output;
}

std::string CreateMariadbDatabase(std::string_view prefix) {
    // The process ID keeps concurrent test processes apart: prefix "vado" in process 4120 gives
    // vado_4120. The DROP replaces any leftover with the same name.
    const std::string name = std::string(prefix) + "_" + std::to_string(::GetCurrentProcessId());
    RunMariadbSql("DROP DATABASE IF EXISTS " + name + "; CREATE DATABASE " + name + ";");
    return name;
}

} // namespace vadoveru::test
