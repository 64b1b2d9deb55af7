#pragma once

#include <ibase.h>

#include <memory>
#include <string>

#include "db/DynamicLibrary.h"

namespace vadoveru::db {

// The Firebird client library, loaded at run time. Holds the entry points the InterBase layer calls.
class IBLibrary {
public:
    // Loads the library of that name; raises EIBClientError naming it when it cannot be loaded or
    // lacks an entry point.
    explicit IBLibrary(const std::string& fileName);
    // Binds the entry points of a loaded library; raises EIBClientError when one is missing.
    explicit IBLibrary(std::unique_ptr<DynamicLibrary> library);
    ~IBLibrary();
    IBLibrary(const IBLibrary&) = delete;
    IBLibrary& operator=(const IBLibrary&) = delete;

    decltype(&::isc_attach_database) attach_database;
    decltype(&::isc_detach_database) detach_database;
    decltype(&::isc_drop_database) drop_database;
    decltype(&::isc_database_info) database_info;
    decltype(&::isc_start_multiple) start_multiple;
    decltype(&::isc_commit_transaction) commit_transaction;
    decltype(&::isc_rollback_transaction) rollback_transaction;
    decltype(&::isc_commit_retaining) commit_retaining;
    decltype(&::isc_rollback_retaining) rollback_retaining;
    decltype(&::isc_dsql_allocate_statement) dsql_allocate_statement;
    decltype(&::isc_dsql_prepare) dsql_prepare;
    decltype(&::isc_dsql_describe) dsql_describe;
    decltype(&::isc_dsql_sql_info) dsql_sql_info;
    decltype(&::isc_dsql_execute) dsql_execute;
    decltype(&::isc_dsql_execute2) dsql_execute2;
    decltype(&::isc_dsql_execute_immediate) dsql_execute_immediate;
    decltype(&::isc_dsql_fetch) dsql_fetch;
    decltype(&::isc_dsql_free_statement) dsql_free_statement;
    decltype(&::isc_vax_integer) vax_integer;
    decltype(&::fb_interpret) interpret;

private:
    std::unique_ptr<DynamicLibrary> library_;
};

// The program's client library (LoadFirebirdClient), loaded on first use.
IBLibrary& IBClient();

} // namespace vadoveru::db
