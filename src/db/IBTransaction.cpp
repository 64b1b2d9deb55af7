/*
 * Manages one transaction handle. StartTransaction builds a parameter block from the named Params
 * and starts the transaction on DefaultDatabase; Commit and Rollback end it, while the Retaining
 * variants keep the same handle active. Ending zeroes the handle, increments serial_ so holders of
 * the old serial can tell it ended, and notifies the database it started on. The destructor rolls
 * back quietly.
 */
#include "db/IBTransaction.h"

#include <cctype>
#include <utility>

#include "db/IBDatabase.h"
#include "db/IBError.h"
#include "db/IBLibrary.h"

namespace vadoveru::db {

namespace {

// "no_savepoint" has the same code as "no_auto_undo", so listing both puts that byte in the block
// twice.
const std::pair<const char*, char> kTpbItems[] = {
    {"consistency", isc_tpb_consistency},
    {"concurrency", isc_tpb_concurrency},
    {"shared", isc_tpb_shared},
    {"protected", isc_tpb_protected},
    {"exclusive", isc_tpb_exclusive},
    {"wait", isc_tpb_wait},
    {"nowait", isc_tpb_nowait},
    {"read", isc_tpb_read},
    {"write", isc_tpb_write},
    {"read_committed", isc_tpb_read_committed},
    {"rec_version", isc_tpb_rec_version},
    {"no_rec_version", isc_tpb_no_rec_version},
    {"ignore_limbo", isc_tpb_ignore_limbo},
    {"autocommit", isc_tpb_autocommit},
    {"restart_requests", isc_tpb_restart_requests},
    {"no_auto_undo", isc_tpb_no_auto_undo},
    // Firebird has no separate savepoint switch: without the undo log no statement savepoints are kept.
    {"no_savepoint", isc_tpb_no_auto_undo},
};

// Each line loses all whitespace and is lowercased: " NoWait " becomes "nowait", while "read
// committed" becomes "readcommitted" and is rejected; blank lines are skipped, and the order and
// any repeats are kept.
std::string BuildTpb(const std::vector<std::string>& params) {
    std::string tpb;
    for (const std::string& line : params) {
        std::string name;
        for (char c : line)
            if (!std::isspace(static_cast<unsigned char>(c)))
                name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name.empty())
            continue;
        bool known = false;
        for (const auto& [itemName, code] : kTpbItems)
            if (name == itemName) {
                tpb += code;
                known = true;
            }
        if (!known)
            throw EIBClientError("Unknown transaction parameter " + name);
    }
    // The version byte is prepended only when some item was added; with no params the block stays
    // empty and is passed with length 0.
    if (!tpb.empty())
        tpb.insert(tpb.begin(), static_cast<char>(isc_tpb_version3));
    return tpb;
}

// One entry of the vector isc_start_multiple takes.
struct TransactionElement {
    isc_db_handle* database;
    ISC_LONG tpbLength;
    const char* tpb;
};

} // namespace

TIBTransaction::~TIBTransaction() {
    RollbackQuietly();
}

void TIBTransaction::StartTransaction() {
    if (InTransaction())
        throw EIBClientError("Transaction is already active");
    if (!DefaultDatabase)
        throw EIBClientError("Transaction has no database");
    const std::string tpb = BuildTpb(Params);
    // tpb stays alive as a local until start_multiple has returned.
    TransactionElement element{DefaultDatabase->Handle(), static_cast<ISC_LONG>(tpb.size()), tpb.data()};
    ISC_STATUS_ARRAY status;
    IBClient().start_multiple(status, &handle_, 1, &element);
    // On an error status the handle is forced back to 0 so InTransaction() stays false when
    // CheckStatus throws.
    if (status[0] == 1 && status[1] != 0)
        handle_ = 0;
    CheckStatus(status);
    // The database is remembered so Ended notifies the one started on, even if DefaultDatabase is
    // changed later.
    startedOn_ = DefaultDatabase;
    startedOn_->TransactionStarted(this);
}

void TIBTransaction::StartIfNeeded() {
    if (!InTransaction())
        StartTransaction();
}

void TIBTransaction::Commit() {
    if (!InTransaction())
        throw EIBClientError("Transaction is not active");
    ISC_STATUS_ARRAY status;
    IBClient().commit_transaction(status, &handle_);
    // If the commit fails, CheckStatus throws before Ended, so the transaction stays active and
    // can still be rolled back.
    CheckStatus(status);
    Ended();
}

void TIBTransaction::Rollback() {
    if (!InTransaction())
        throw EIBClientError("Transaction is not active");
    ISC_STATUS_ARRAY status;
    IBClient().rollback_transaction(status, &handle_);
    CheckStatus(status);
    Ended();
}

void TIBTransaction::CommitRetaining() {
    if (!InTransaction())
        throw EIBClientError("Transaction is not active");
    ISC_STATUS_ARRAY status;
    // The handle stays the same and serial_ is not changed, so queries opened in this transaction
    // are not seen as ended.
    IBClient().commit_retaining(status, &handle_);
    CheckStatus(status);
}

void TIBTransaction::RollbackRetaining() {
    if (!InTransaction())
        throw EIBClientError("Transaction is not active");
    ISC_STATUS_ARRAY status;
    IBClient().rollback_retaining(status, &handle_);
    CheckStatus(status);
}

void TIBTransaction::Ended() noexcept {
    handle_ = 0;
    ++serial_;
    if (startedOn_)
        startedOn_->TransactionEnded(this);
    startedOn_ = nullptr;
}

void TIBTransaction::RollbackQuietly() noexcept {
    if (!InTransaction())
        return;
    ISC_STATUS_ARRAY status;
    // The status is ignored and Ended runs anyway, so the handle is cleared even when the rollback
    // failed.
    IBClient().rollback_transaction(status, &handle_);
    Ended();
}

} // namespace vadoveru::db
