#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/IBField.h"
#include "db/IBStatement.h"

namespace vadoveru::db {

class TIBDatabase;
class TIBTransaction;

// A statement text run on a connection in a transaction: a select opened and read row by row, or a
// statement without rows executed. The transaction starts when needed; ending it closes the query.
// The database and the transaction must outlive the query.
class TIBQuery {
public:
    TIBDatabase* Database = nullptr;
    TIBTransaction* Transaction = nullptr; // the database's default transaction when not set
    std::vector<std::string> SQL;          // lines, sent joined by CR LF

    void Open(); // positions on the first row (Eof when there is none)
    void Close();
    bool Active() const;
    bool Eof() const { return eof_; }
    void Next();
    void ExecSQL();
    // The column of that name (letter case ignored) in the current row.
    const TIBField& FieldByName(std::string_view name);
    const TIBField& Fields(std::size_t index);

private:
    TIBTransaction& UsedTransaction();
    void Prepare();

    IBStatement statement_;
    bool open_ = false;
    bool eof_ = true;
    std::uint64_t transactionSerial_ = 0;
    TIBTransaction* openedIn_ = nullptr;
};

} // namespace vadoveru::db
