#pragma once

#include <ibase.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vadoveru::db {

class TIBDatabase;

// One transaction on one connection. It starts when StartTransaction is called or when a query or
// statement needs it, and ends only by an explicit commit or rollback (or a rollback when its
// connection closes): it never commits by itself.
class TIBTransaction {
public:
    explicit TIBTransaction(TIBDatabase* database = nullptr) : DefaultDatabase(database) {}
    ~TIBTransaction();
    TIBTransaction(const TIBTransaction&) = delete;
    TIBTransaction& operator=(const TIBTransaction&) = delete;

    TIBDatabase* DefaultDatabase;
    // Transaction parameters by name ("read_committed", "rec_version", "nowait", "no_savepoint", ...).
    // Empty: the engine's default, a snapshot (concurrency) that waits on lock conflicts.
    std::vector<std::string> Params;

    void StartTransaction();
    void Commit();
    void Rollback();
    void CommitRetaining();
    void RollbackRetaining();
    bool InTransaction() const { return handle_ != 0; }
    // Starts the transaction when it is not active.
    void StartIfNeeded();

    // For the layer's own objects.
    isc_tr_handle* Handle() { return &handle_; }
    std::uint64_t Serial() const { return serial_; } // changes whenever the transaction ends
    void RollbackQuietly() noexcept;                 // rolls back, ignoring any error

private:
    void Ended() noexcept;

    isc_tr_handle handle_ = 0;
    std::uint64_t serial_ = 0;
    TIBDatabase* startedOn_ = nullptr;
};

} // namespace vadoveru::db
