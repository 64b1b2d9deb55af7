/*
 * Manages one attachment through the runtime-loaded client. Open builds a parameter buffer from
 * Params and attaches, and Close rolls back the transactions registered as active, then detaches.
 * CreateDatabase and DropDatabase make or remove the database itself. Each successful connect or
 * disconnect bumps serial_, so dependants can tell a later connection from the one they used.
 * Transactions report themselves through TransactionStarted and TransactionEnded, and engine
 * failures are raised as EIBError by CheckStatus.
 */
#include "db/IBDatabase.h"

#include <algorithm>
#include <cctype>

#include "db/IBError.h"
#include "db/IBLibrary.h"
#include "db/IBTransaction.h"

namespace vadoveru::db {

namespace {

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The database parameter buffer for the "name=value" lines.
std::string BuildDpb(const std::vector<std::string>& params) {
    // After the version byte, each parameter is a code byte, a length byte and the value bytes.
    // The single length byte is why values over 255 bytes raise. Example: user_name=ana adds the
    // code, 3, then "ana".
    std::string dpb(1, static_cast<char>(isc_dpb_version1));
    for (const std::string& line : params) {
        // Blank lines are skipped. A line without '=' gives its whole text as the name and an
        // empty value.
        if (line.empty())
            continue;
        const std::size_t eq = line.find('=');
        // Names match in any letter case; values keep theirs.
        const std::string name = Lower(line.substr(0, eq));
        const std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
        char code;
        if (name == "user_name")
            code = isc_dpb_user_name;
        else if (name == "password")
            code = isc_dpb_password;
        else if (name == "lc_ctype")
            code = isc_dpb_lc_ctype;
        else if (name == "user_role" || name == "sql_role_name")
            code = isc_dpb_sql_role_name;
        else
            throw EIBClientError("Unknown database parameter " + name);
        if (value.size() > 255)
            throw EIBClientError("Database parameter " + name + " is too long");
        dpb += code;
        dpb += static_cast<char>(value.size());
        dpb += value;
    }
    return dpb;
}

// Doubles each single quote inside the text: it's becomes 'it''s'.
std::string QuotedLiteral(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c;
        if (c == '\'')
            quoted += '\'';
    }
    return quoted + "'";
}

} // namespace

TIBDatabase::~TIBDatabase() {
    // Close can raise, and the exception must not leave the destructor.
    try {
        Close();
    } catch (const Exception&) {
        // a connection that cannot be detached cleanly is dropped with the process
    }
}

isc_db_handle* TIBDatabase::Handle() {
    if (!Connected())
        throw EIBClientError("Database not connected");
    return &handle_;
}

void TIBDatabase::Open() {
    if (Connected())
        return;
    const std::string dpb = BuildDpb(Params);
    ISC_STATUS_ARRAY status;
    IBClient().attach_database(status, 0, DatabaseName.c_str(), &handle_, static_cast<short>(dpb.size()),
                               dpb.data());
    // A failed attach clears the handle, so Connected reports false afterwards.
    if (status[0] == 1 && status[1] != 0)
        handle_ = 0;
    CheckStatus(status);
    ++serial_;
}

void TIBDatabase::RollbackActive() noexcept {
    // Iterates over a copy, so entries leaving active_ during a rollback do not disturb the loop.
    for (TIBTransaction* t : std::vector<TIBTransaction*>(active_))
        t->RollbackQuietly();
}

void TIBDatabase::Close() {
    if (!Connected())
        return;
    RollbackActive();
    ISC_STATUS_ARRAY status;
    IBClient().detach_database(status, &handle_);
    // If the detach fails, this raises before handle_ is cleared, so the connection still counts
    // as open.
    CheckStatus(status);
    handle_ = 0;
    ++serial_;
}

void TIBDatabase::CreateDatabase(const std::vector<std::string>& clauses) {
    if (Connected())
        throw EIBClientError("Database already connected");
    // Example: DatabaseName /data/x.fdb with the clause PAGE_SIZE 4096 gives CREATE DATABASE
    // '/data/x.fdb' PAGE_SIZE 4096.
    std::string sql = "CREATE DATABASE " + QuotedLiteral(DatabaseName);
    for (const std::string& clause : clauses)
        sql += " " + clause;
    ISC_STATUS_ARRAY status;
    // The statement runs with no transaction. On success the engine fills handle_, which is how
    // the object stays connected to the new database.
    isc_tr_handle transaction = 0;
    IBClient().dsql_execute_immediate(status, &handle_, &transaction, 0, sql.c_str(),
                                      static_cast<unsigned short>(SQLDialect), nullptr);
    if (status[0] == 1 && status[1] != 0)
        handle_ = 0;
    CheckStatus(status);
    ++serial_;
}

void TIBDatabase::DropDatabase() {
    // Called only for its check, which raises when the database is not connected.
    Handle();
    RollbackActive();
    ISC_STATUS_ARRAY status;
    IBClient().drop_database(status, &handle_);
    CheckStatus(status);
    handle_ = 0;
    ++serial_;
}

int TIBDatabase::DBSQLDialect() {
    const char items[] = {isc_info_db_sql_dialect, isc_info_end};
    char reply[32] = {};
    ISC_STATUS_ARRAY status;
    IBClient().database_info(status, Handle(), sizeof items, items, sizeof reply, reply);
    CheckStatus(status);
    // The reply is the item code, a two-byte length, then the value, and vax_integer reads both
    // little-endian. Example: bytes code, 1, 0, 3 give length 1 and dialect 3.
    if (reply[0] != isc_info_db_sql_dialect)
        return 1; // databases from before dialects were introduced do not answer: they are dialect 1
    const short length = static_cast<short>(IBClient().vax_integer(reply + 1, 2));
    return static_cast<int>(IBClient().vax_integer(reply + 3, length));
}

void TIBDatabase::ExecuteImmediate(TIBTransaction& transaction, const std::string& sql) {
    // The transaction must be running before its handle is passed to the engine.
    transaction.StartIfNeeded();
    ISC_STATUS_ARRAY status;
    IBClient().dsql_execute_immediate(status, Handle(), transaction.Handle(), 0, sql.c_str(),
                                      static_cast<unsigned short>(SQLDialect), nullptr);
    CheckStatus(status);
}

void TIBDatabase::TransactionStarted(TIBTransaction* transaction) {
    active_.push_back(transaction);
}

void TIBDatabase::TransactionEnded(TIBTransaction* transaction) {
    // Removes every occurrence of the pointer.
    active_.erase(std::remove(active_.begin(), active_.end(), transaction), active_.end());
}

} // namespace vadoveru::db
