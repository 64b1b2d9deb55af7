/*
 * Wraps one DSQL statement handle of the InterBase/Firebird client. Prepare allocates or reuses
 * the handle, prepares the text in the connection's dialect and builds an XSQLDA output area whose
 * column slots point into the TIBField buffers. Execute runs the statement, and for a select it
 * leaves a cursor open that Fetch reads row by row into those same buffers. The handle is tied to
 * the database serial recorded at prepare time, so a handle from an earlier session is only
 * forgotten, never sent to the server.
 */
#include "db/IBStatement.h"

#include <algorithm>
#include <cctype>

#include "db/IBDatabase.h"
#include "db/IBError.h"
#include "db/IBLibrary.h"
#include "db/IBTransaction.h"

namespace vadoveru::db {

namespace {

// The sizes are compared first because the three-iterator std::equal reads b only as far as a's
// length; the unsigned char cast keeps toupper defined for bytes above 127.
bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

} // namespace

void IBStatement::Free() noexcept {
    // The drop is sent only while the same connection object is still connected in the session
    // that allocated the handle; otherwise the handle is stale and is merely zeroed.
    if (handle_ && database_ && database_->Connected() && database_->Serial() == databaseSerial_) {
        ISC_STATUS_ARRAY status;
        IBClient().dsql_free_statement(status, &handle_, DSQL_drop);
    }
    handle_ = 0;
    cursorOpen_ = false;
    fields_.clear();
    outputArea_.clear();
}

void IBStatement::Describe(short count) {
    // XSQLDA_LENGTH(n) sizes the header plus n XSQLVAR slots, with at least one slot even for zero
    // columns; the buffer is reallocated, so every sqldata/sqlind pointer set before this call
    // becomes invalid.
    outputArea_.assign(XSQLDA_LENGTH(std::max<short>(count, 1)), 0);
    XSQLDA* area = OutputArea();
    area->version = SQLDA_VERSION1;
    area->sqln = count;
}

void IBStatement::Prepare(TIBDatabase& database, TIBTransaction& transaction, const std::string& sql) {
    ISC_STATUS_ARRAY status;
    // A handle is reused only for the same database object, still connected, in the same session
    // serial.
    const bool reusable =
        handle_ && database_ == &database && database.Connected() && database.Serial() == databaseSerial_;
    if (reusable) {
        // Preparing again on the same handle saves a round of allocate and drop per statement.
        if (cursorOpen_)
            IBClient().dsql_free_statement(status, &handle_, DSQL_close); // may be closed already
        fields_.clear();
    } else {
        Free();
    }
    cursorOpen_ = false;
    database_ = &database;
    transaction_ = &transaction;
    databaseSerial_ = database.Serial();
    // Preparing needs a transaction handle, so an inactive transaction is started here.
    transaction.StartIfNeeded();
    const auto dialect = static_cast<unsigned short>(database.SQLDialect);
    if (!reusable) {
        IBClient().dsql_allocate_statement(status, database.Handle(), &handle_);
        CheckStatus(status);
    }
    try {
        // Room for 8 columns is tried first; with 12 columns the client reports sqld=12 > sqln=8,
        // so the area is enlarged to 12 and described again.
        Describe(8);
        IBClient().dsql_prepare(status, transaction.Handle(), &handle_, 0, sql.c_str(), dialect,
                                OutputArea());
        CheckStatus(status);
        if (OutputArea()->sqld > OutputArea()->sqln) {
            Describe(OutputArea()->sqld);
            IBClient().dsql_describe(status, &handle_, dialect, OutputArea());
            CheckStatus(status);
        }
        type_ = 0; // a statement without output columns is neither a select nor a call with results
        if (OutputArea()->sqld > 0) {
            // The reply holds the item code, then a 2-byte length at reply[1], then the value at
            // reply[3]; vax_integer reads both as little-endian integers.
            const char items[] = {isc_info_sql_stmt_type};
            char reply[16] = {};
            IBClient().dsql_sql_info(status, &handle_, sizeof items, items, sizeof reply, reply);
            CheckStatus(status);
            const short length = static_cast<short>(IBClient().vax_integer(reply + 1, 2));
            type_ = static_cast<int>(IBClient().vax_integer(reply + 3, length));
        }

        XSQLDA* area = OutputArea();
        fields_.reserve(static_cast<std::size_t>(area->sqld));
        for (short i = 0; i < area->sqld; ++i) {
            const XSQLVAR& var = area->sqlvar[i];
            fields_.emplace_back(std::string(var.aliasname, static_cast<std::size_t>(var.aliasname_length)),
                                 var.sqltype, var.sqlscale, var.sqllen);
        }
        // The client writes each fetched value into sqldata and its null flag into sqlind, so
        // these pointers stay valid only while fields_ is not rebuilt, which happens only in the
        // next Prepare or Free.
        for (short i = 0; i < area->sqld; ++i) {
            area->sqlvar[i].sqldata = fields_[static_cast<std::size_t>(i)].Data();
            area->sqlvar[i].sqlind = fields_[static_cast<std::size_t>(i)].Indicator();
        }
    } catch (...) {
        // A failure anywhere in preparing drops the handle, so Prepared() turns false and a
        // half-described statement is never executed.
        Free();
        throw;
    }
}

bool IBStatement::IsSelect() const {
    return type_ == isc_info_sql_stmt_select || type_ == isc_info_sql_stmt_select_for_upd;
}

void IBStatement::Execute() {
    if (!Prepared())
        throw EIBClientError("Statement not prepared");
    transaction_->StartIfNeeded();
    const auto dialect = static_cast<unsigned short>(database_->SQLDialect);
    ISC_STATUS_ARRAY status;
    for (TIBField& field : fields_)
        field.SetNull(false);
    // The cursor of a previous run must be closed before executing again; its status is
    // overwritten by the execute call below.
    if (cursorOpen_) {
        IBClient().dsql_free_statement(status, &handle_, DSQL_close); // may be closed already
        cursorOpen_ = false;
    }
    // A procedure call with outputs returns its single row directly into the output area, without
    // a cursor.
    if (type_ == isc_info_sql_stmt_exec_procedure && !fields_.empty())
        IBClient().dsql_execute2(status, transaction_->Handle(), &handle_, dialect, nullptr, OutputArea());
    else
        IBClient().dsql_execute(status, transaction_->Handle(), &handle_, dialect, nullptr);
    CheckStatus(status);
    // Only a select leaves a cursor for Fetch; type_ is 0 for statements without output columns,
    // so those never do.
    cursorOpen_ = IsSelect();
}

bool IBStatement::Fetch() {
    if (!Prepared())
        throw EIBClientError("Statement not prepared");
    ISC_STATUS_ARRAY status;
    const ISC_STATUS result = IBClient().dsql_fetch(
        status, &handle_, static_cast<unsigned short>(database_->SQLDialect), OutputArea());
    // The client returns 100 at the end of the cursor; this is checked before CheckStatus so
    // running out of rows is not an error.
    if (result == 100)
        return false;
    CheckStatus(status);
    return true;
}

// Fields are searched in column order, so with duplicate names the first one wins; nullptr when
// none matches.
TIBField* IBStatement::FindField(std::string_view name) {
    for (TIBField& field : fields_)
        if (SameNameIgnoringCase(field.FieldName(), name))
            return &field;
    return nullptr;
}

} // namespace vadoveru::db
