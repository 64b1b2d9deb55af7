/*
 * Implements SqlConnection over SQLite. The constructor opens an existing file read-write, sets a
 * 5-second busy timeout and reads the schema once to verify the file. Execute prepares exactly one
 * statement and steps through all its rows into a SqlResult, and QuoteLiteral doubles single
 * quotes. The sqlite3 handle is owned and closed in the destructor.
 */
#include "db/SqliteDriver.h"

#include <sqlite3.h>

#include "db/DatabaseError.h"
#include "platform/Files.h"

namespace vadoveru::bde {

namespace {

constexpr int BusyTimeoutMs = 5000;

struct StatementDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

// Blobs are read as blobs and other types as text, which SQLite converts; the size is asked after
// the pointer so it matches the converted value, and a null pointer gives an empty string.
std::string ColumnBytes(sqlite3_stmt* stmt, int i) {
    const void* data = sqlite3_column_type(stmt, i) == SQLITE_BLOB ? sqlite3_column_blob(stmt, i)
                                                                   : sqlite3_column_text(stmt, i);
    const int size = sqlite3_column_bytes(stmt, i);
    return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string();
}

class SqliteConnection : public SqlConnection {
public:
    explicit SqliteConnection(const std::string& path) {
        if (path.empty()) // SQLite would open a private temporary database instead
            throw EDatabaseError("No DATABASE NAME given for the SQLite database");
        const std::string file = platform::ResolvePath(path);
        // Without SQLITE_OPEN_CREATE a missing file fails here instead of being created.
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            // open_v2 can fail and still return a handle, which must be closed; db_ stays null
            // only when out of memory.
            const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw EDatabaseError(message + ": " + path);
        }
        // Waits up to 5000 ms for locks held by other connections before failing as busy.
        sqlite3_busy_timeout(db_, BusyTimeoutMs);
        // SQLite reads the file only at the first statement: reading the schema now makes a file that
        // is no database fail at the connection, as a server login would.
        if (sqlite3_exec(db_, "select count(*) from sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
            const std::string message = sqlite3_errmsg(db_);
            sqlite3_close(db_);
            throw EDatabaseError(message + ": " + path);
        }
    }
    ~SqliteConnection() override { sqlite3_close(db_); }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    SqlResult Execute(const std::string& sql) override {
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        // tail points just past the first statement, so anything left in the text besides blanks
        // and semicolons is a second statement.
        if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &raw, &tail) != SQLITE_OK)
            throw EDatabaseError(sqlite3_errmsg(db_));
        std::unique_ptr<sqlite3_stmt, StatementDeleter> stmt(raw);
        // One statement only, as the other driver: text after it is refused, never silently dropped.
        if (std::string_view(tail, sql.data() + sql.size() - tail).find_first_not_of(" \t\r\n;") !=
            std::string_view::npos)
            throw EDatabaseError("More than one statement in: " + sql);
        // The statement is null when the text holds only whitespace or comments.
        if (!stmt)
            throw EDatabaseError("No statement in: " + sql);

        SqlResult result;
        // Statements without rows have no columns, so they give an empty result like the MySQL
        // driver.
        const int count = sqlite3_column_count(stmt.get());
        for (int i = 0; i < count; ++i)
            result.columns.emplace_back(sqlite3_column_name(stmt.get(), i));
        for (;;) {
            const int rc = sqlite3_step(stmt.get());
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW)
                throw EDatabaseError(sqlite3_errmsg(db_));
            auto& values = result.rows.emplace_back();
            for (int i = 0; i < count; ++i) {
                // NULL is tested by type before reading, so an empty string and NULL stay
                // distinct.
                if (sqlite3_column_type(stmt.get(), i) == SQLITE_NULL)
                    values.emplace_back();
                else
                    values.emplace_back(ColumnBytes(stmt.get(), i));
            }
        }
        return result;
    }

    std::string QuoteLiteral(std::string_view value) override {
        // Each quote is doubled and nothing else is escaped: O'Neil becomes 'O''Neil'.
        std::string quoted = "'";
        for (const char c : value) {
            if (c == '\'')
                quoted += '\'';
            quoted += c;
        }
        return quoted + "'";
    }

private:
    sqlite3* db_ = nullptr;
};

} // namespace

std::unique_ptr<SqlConnection> OpenSqlite(const std::string& path) {
    return std::make_unique<SqliteConnection>(path);
}

} // namespace vadoveru::bde
