#include "db/IBLibrary.h"

#include <dlfcn.h>

#include <memory>

#include "db/IBError.h"

namespace vadoveru::db {

namespace {

template <typename F> void Bind(void* handle, const std::string& fileName, const char* name, F& entry) {
    void* symbol = ::dlsym(handle, name);
    if (!symbol)
        throw EIBClientError("Entry point " + std::string(name) + " not found in " + fileName);
    entry = reinterpret_cast<F>(symbol);
}

} // namespace

IBLibrary::IBLibrary(const std::string& fileName) {
    // RTLD_NODELETE: the engine keeps threads and exit handlers of its own, so the code stays mapped.
    handle_ = ::dlopen(fileName.c_str(), RTLD_NOW | RTLD_NODELETE);
    if (!handle_) {
        const char* reason = ::dlerror();
        throw EIBClientError("Unable to load the client library " + fileName +
                             (reason ? std::string(": ") + reason : std::string()));
    }
    try {
        Bind(handle_, fileName, "isc_attach_database", attach_database);
        Bind(handle_, fileName, "isc_detach_database", detach_database);
        Bind(handle_, fileName, "isc_drop_database", drop_database);
        Bind(handle_, fileName, "isc_database_info", database_info);
        Bind(handle_, fileName, "isc_start_multiple", start_multiple);
        Bind(handle_, fileName, "isc_commit_transaction", commit_transaction);
        Bind(handle_, fileName, "isc_rollback_transaction", rollback_transaction);
        Bind(handle_, fileName, "isc_commit_retaining", commit_retaining);
        Bind(handle_, fileName, "isc_rollback_retaining", rollback_retaining);
        Bind(handle_, fileName, "isc_dsql_allocate_statement", dsql_allocate_statement);
        Bind(handle_, fileName, "isc_dsql_prepare", dsql_prepare);
        Bind(handle_, fileName, "isc_dsql_describe", dsql_describe);
        Bind(handle_, fileName, "isc_dsql_sql_info", dsql_sql_info);
        Bind(handle_, fileName, "isc_dsql_execute", dsql_execute);
        Bind(handle_, fileName, "isc_dsql_execute2", dsql_execute2);
        Bind(handle_, fileName, "isc_dsql_execute_immediate", dsql_execute_immediate);
        Bind(handle_, fileName, "isc_dsql_fetch", dsql_fetch);
        Bind(handle_, fileName, "isc_dsql_free_statement", dsql_free_statement);
        Bind(handle_, fileName, "isc_vax_integer", vax_integer);
        Bind(handle_, fileName, "fb_interpret", interpret);
    } catch (...) {
        ::dlclose(handle_);
        throw;
    }
}

IBLibrary::~IBLibrary() {
    ::dlclose(handle_);
}

IBLibrary& IBClient() {
    static std::unique_ptr<IBLibrary> client;
    if (!client)
        client = std::make_unique<IBLibrary>("libfbclient.so.2");
    return *client;
}

} // namespace vadoveru::db
