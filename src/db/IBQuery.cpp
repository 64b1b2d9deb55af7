/*
 * Runs SQL through a prepared statement on a database and transaction chosen at call time. Open
 * prepares, executes and fetches the first row. Active then requires that the transaction opened
 * in is still running with the same serial, so a commit or rollback in between makes the query
 * count as closed. Next and the field accessors check Active first.
 */
#include "db/IBQuery.h"

#include "db/IBDatabase.h"
#include "db/IBError.h"
#include "db/IBTransaction.h"

namespace vadoveru::db {

TIBTransaction& TIBQuery::UsedTransaction() {
    if (!Database)
        throw EIBClientError("Query has no database");
    // The query's own Transaction comes before the database's default. A transaction with no
    // DefaultDatabase is given this query's database.
    TIBTransaction* transaction = Transaction ? Transaction : Database->DefaultTransaction;
    if (!transaction)
        throw EIBClientError("Query has no transaction");
    if (!transaction->DefaultDatabase)
        transaction->DefaultDatabase = Database;
    return *transaction;
}

void TIBQuery::Prepare() {
    Close();
    std::string text;
    for (std::size_t i = 0; i < SQL.size(); ++i)
        text += (i ? "\r\n" : "") + SQL[i];
    TIBTransaction& transaction = UsedTransaction();
    // Checked after UsedTransaction, which has already raised if Database is null.
    if (!Database->Connected())
        throw EIBClientError("Database not connected");
    statement_.Prepare(*Database, transaction, text);
}

void TIBQuery::Open() {
    Prepare();
    statement_.Execute();
    open_ = true;
    // The serial is read after Execute, so Active compares against the transaction as it stood at
    // open time.
    openedIn_ = &UsedTransaction();
    transactionSerial_ = openedIn_->Serial();
    // A statement that is not a select opens at eof, as does a select with no rows.
    eof_ = !statement_.IsSelect() || !statement_.Fetch();
}

void TIBQuery::Close() {
    // Prepare calls Close first, so reopening discards the previous statement and its row.
    statement_.Free();
    open_ = false;
    eof_ = true;
    openedIn_ = nullptr;
}

bool TIBQuery::Active() const {
    return open_ && openedIn_->InTransaction() && openedIn_->Serial() == transactionSerial_;
}

void TIBQuery::Next() {
    if (!Active())
        throw EIBClientError("Query is not open");
    // At the end, Next does nothing.
    if (!eof_)
        eof_ = !statement_.Fetch();
}

void TIBQuery::ExecSQL() {
    Prepare();
    statement_.Execute();
    // The statement is freed at once, so after ExecSQL the query is not open.
    statement_.Free();
}

const TIBField& TIBQuery::FieldByName(std::string_view name) {
    if (!Active())
        throw EIBClientError("Query is not open");
    const TIBField* field = statement_.FindField(name);
    if (!field)
        throw EIBClientError("Field '" + std::string(name) + "' not found");
    return *field;
}

const TIBField& TIBQuery::Fields(std::size_t index) {
    if (!Active())
        throw EIBClientError("Query is not open");
    if (index >= statement_.Fields().size())
        throw EIBClientError("Field index out of range");
    return statement_.Fields()[index];
}

} // namespace vadoveru::db
