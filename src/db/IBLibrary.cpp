/*
 * Binds each client entry point the layer calls from a library loaded at run time and keeps one
 * instance for the program. Binding raises on the first absent symbol, so a constructed IBLibrary
 * has all its pointers set.
 */
#include "db/IBLibrary.h"

#include "db/IBError.h"

namespace vadoveru::db {

namespace {

// Casts the untyped address to the member's own function-pointer type. The message names the entry
// point and the file that lacks it.
template <typename F> void Bind(const DynamicLibrary& library, const char* name, F& entry) {
    void* symbol = library.Symbol(name);
    if (!symbol)
        throw EIBClientError("Entry point " + std::string(name) + " not found in " + library.FileName());
    entry = reinterpret_cast<F>(symbol);
}

} // namespace

// Delegates so both constructors share the binding; a load failure is raised by DynamicLibrary
// before any binding.
IBLibrary::IBLibrary(const std::string& fileName) : IBLibrary(std::make_unique<DynamicLibrary>(fileName)) {}

// library_ owns the loaded library, so the bound addresses stay valid for this object's lifetime.
IBLibrary::IBLibrary(std::unique_ptr<DynamicLibrary> library) : library_(std::move(library)) {
    const DynamicLibrary& l = *library_;
    Bind(l, "isc_attach_database", attach_database);
    Bind(l, "isc_detach_database", detach_database);
    Bind(l, "isc_drop_database", drop_database);
    Bind(l, "isc_database_info", database_info);
    Bind(l, "isc_start_multiple", start_multiple);
    Bind(l, "isc_commit_transaction", commit_transaction);
    Bind(l, "isc_rollback_transaction", rollback_transaction);
    Bind(l, "isc_commit_retaining", commit_retaining);
    Bind(l, "isc_rollback_retaining", rollback_retaining);
    Bind(l, "isc_dsql_allocate_statement", dsql_allocate_statement);
    Bind(l, "isc_dsql_prepare", dsql_prepare);
    Bind(l, "isc_dsql_describe", dsql_describe);
    Bind(l, "isc_dsql_sql_info", dsql_sql_info);
    Bind(l, "isc_dsql_execute", dsql_execute);
    Bind(l, "isc_dsql_execute2", dsql_execute2);
    Bind(l, "isc_dsql_execute_immediate", dsql_execute_immediate);
    Bind(l, "isc_dsql_fetch", dsql_fetch);
    Bind(l, "isc_dsql_free_statement", dsql_free_statement);
    Bind(l, "isc_vax_integer", vax_integer);
    Bind(l, "fb_interpret", interpret);
}

IBLibrary::~IBLibrary() = default;

IBLibrary& IBClient() {
    // The library is loaded on the first call. If loading raises, client stays empty and the next
    // call tries again.
    static std::unique_ptr<IBLibrary> client;
    if (!client)
        client = std::make_unique<IBLibrary>(LoadFirebirdClient());
    return *client;
}

} // namespace vadoveru::db
