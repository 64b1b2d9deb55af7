#pragma once

#include <ibase.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vadoveru::db {

class TIBTransaction;

// A connection to one InterBase/Firebird database. A plain file path opens the embedded engine; a
// "host:path" or "host/port:path" name goes through a server. The name is passed on unchanged.
class TIBDatabase {
public:
    TIBDatabase() = default;
    ~TIBDatabase();
    TIBDatabase(const TIBDatabase&) = delete;
    TIBDatabase& operator=(const TIBDatabase&) = delete;

    std::string DatabaseName;
    // "name=value" lines: user_name, password, lc_ctype, user_role (or sql_role_name).
    std::vector<std::string> Params;
    int SQLDialect = 3;
    bool LoginPrompt = false; // there is no login dialog: the parameters are always used as they are
    TIBTransaction* DefaultTransaction = nullptr;

    // Opening an open connection does nothing. Raises EIBError with the engine's message on failure.
    void Open();
    // Rolls back every active transaction on this connection, then detaches.
    void Close();
    bool Connected() const { return handle_ != 0; }

    // Creates the database DatabaseName in SQLDialect and stays connected to it. Each clause is one
    // piece of the CREATE DATABASE statement ("USER 'ROOT'", "PAGE_SIZE 4096").
    void CreateDatabase(const std::vector<std::string>& clauses = {});
    // Drops the connected database and closes the connection.
    void DropDatabase();
    // The dialect the database itself was created with.
    int DBSQLDialect();

    // Runs one statement that returns no rows, in the given transaction (started when not active).
    void ExecuteImmediate(TIBTransaction& transaction, const std::string& sql);

    // For the layer's own objects.
    isc_db_handle* Handle();
    std::uint64_t Serial() const { return serial_; } // changes on every connect and disconnect
    void TransactionStarted(TIBTransaction* transaction);
    void TransactionEnded(TIBTransaction* transaction);

private:
    void RollbackActive() noexcept;

    isc_db_handle handle_ = 0;
    std::uint64_t serial_ = 0;
    std::vector<TIBTransaction*> active_;
};

} // namespace vadoveru::db
