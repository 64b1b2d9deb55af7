/*
 * Implements SqlConnection over the MySQL C API. The constructor sets the latin1 character set,
 * the TCP protocol and a 15-second connect timeout before connecting. Execute sends one statement
 * and copies the whole result into a SqlResult, and QuoteLiteral escapes through the connection.
 * The MYSQL handle is owned by the object and closed in its destructor.
 */
#include "db/MysqlDriver.h"

#include <mysql.h>

#include "db/DatabaseError.h"

namespace vadoveru::bde {

namespace {

constexpr unsigned ConnectTimeoutSeconds = 15;

// Frees the stored result on every exit from Execute, including when copying rows throws.
struct ResultDeleter {
    void operator()(MYSQL_RES* r) const { mysql_free_result(r); }
};

class MysqlConnection : public SqlConnection {
public:
    explicit MysqlConnection(const MysqlLogin& login) : db_(mysql_init(nullptr)) {
        if (!db_)
            throw EDatabaseError("MySQL client: out of memory");
        // MariaDB's latin1 is Windows-1252, the program's text.
        mysql_options(db_, MYSQL_SET_CHARSET_NAME, "latin1");
        // TCP is forced so that "localhost" is not reached through a local socket or pipe.
        const unsigned protocol = MYSQL_PROTOCOL_TCP;
        mysql_options(db_, MYSQL_OPT_PROTOCOL, &protocol);
        mysql_options(db_, MYSQL_OPT_CONNECT_TIMEOUT, &ConnectTimeoutSeconds);
        // An empty host or database is passed as nullptr, giving the client's default host and no
        // default schema; port 0 gives the default port.
        if (!mysql_real_connect(db_, login.host.empty() ? nullptr : login.host.c_str(),
                                login.userName.c_str(), login.password.c_str(),
                                login.database.empty() ? nullptr : login.database.c_str(), login.port,
                                nullptr, 0)) {
            // The message is copied first because the text belongs to the handle that is closed
            // next; the destructor does not run for a throwing constructor.
            const std::string message = mysql_error(db_);
            mysql_close(db_);
            throw EDatabaseError(message);
        }
    }
    ~MysqlConnection() override { mysql_close(db_); }
    MysqlConnection(const MysqlConnection&) = delete;
    MysqlConnection& operator=(const MysqlConnection&) = delete;

    SqlResult Execute(const std::string& sql) override {
        if (mysql_real_query(db_, sql.data(), static_cast<unsigned long>(sql.size())) != 0)
            throw EDatabaseError(mysql_error(db_));
        // store_result reads every row to the client at once.
        std::unique_ptr<MYSQL_RES, ResultDeleter> res(mysql_store_result(db_));
        SqlResult result;
        if (!res) {
            // A null result with a nonzero field count means reading the rows failed; with zero it
            // is a statement without rows, giving an empty result.
            if (mysql_field_count(db_) != 0)
                throw EDatabaseError(mysql_error(db_));
            return result;
        }
        const unsigned count = mysql_num_fields(res.get());
        const MYSQL_FIELD* fields = mysql_fetch_fields(res.get());
        for (unsigned i = 0; i < count; ++i)
            result.columns.emplace_back(fields[i].name, fields[i].name_length);
        while (MYSQL_ROW row = mysql_fetch_row(res.get())) {
            // Lengths are used so values containing zero bytes keep their full size; a null row[i]
            // is SQL NULL.
            const unsigned long* lengths = mysql_fetch_lengths(res.get());
            auto& values = result.rows.emplace_back();
            for (unsigned i = 0; i < count; ++i) {
                if (row[i])
                    values.emplace_back(std::string(row[i], lengths[i]));
                else
                    values.emplace_back();
            }
        }
        return result;
    }

    std::string QuoteLiteral(std::string_view value) override {
        // The connection knows whether the server takes backslash escapes.
        std::string escaped(value.size() * 2 + 1, '\0');
        escaped.resize(mysql_real_escape_string(db_, escaped.data(), value.data(),
                                                static_cast<unsigned long>(value.size())));
        return "'" + escaped + "'";
    }

private:
    MYSQL* db_;
};

} // namespace

std::unique_ptr<SqlConnection> ConnectMysql(const MysqlLogin& login) {
    return std::make_unique<MysqlConnection>(login);
}

} // namespace vadoveru::bde
