#pragma once

#include <ibase.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/IBField.h"

namespace vadoveru::db {

class TIBDatabase;
class TIBTransaction;

// One prepared statement on a connection, executed in a transaction; for a select, its open cursor.
// The connection must outlive the statement.
class IBStatement {
public:
    IBStatement() = default;
    ~IBStatement() { Free(); }
    IBStatement(const IBStatement&) = delete;
    IBStatement& operator=(const IBStatement&) = delete;

    // Closes the cursor of what was prepared before, starts the transaction when needed and prepares
    // the text in the connection's dialect.
    void Prepare(TIBDatabase& database, TIBTransaction& transaction, const std::string& sql);
    // A select opens its cursor; a procedure call receives its output values; anything else runs.
    void Execute();
    // Moves to the next row of an open cursor; false after the last one.
    bool Fetch();
    void Free() noexcept;

    bool Prepared() const { return handle_ != 0; }
    bool IsSelect() const;
    std::vector<TIBField>& Fields() { return fields_; }
    TIBField* FindField(std::string_view name);

private:
    XSQLDA* OutputArea() { return reinterpret_cast<XSQLDA*>(outputArea_.data()); }
    void Describe(short count);

    TIBDatabase* database_ = nullptr;
    TIBTransaction* transaction_ = nullptr;
    std::uint64_t databaseSerial_ = 0;
    isc_stmt_handle handle_ = 0;
    bool cursorOpen_ = false;
    int type_ = 0;
    std::vector<char> outputArea_;
    std::vector<TIBField> fields_;
};

} // namespace vadoveru::db
