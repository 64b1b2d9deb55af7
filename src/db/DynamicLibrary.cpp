#include "db/DynamicLibrary.h"

#include <dlfcn.h>

#include "db/IBError.h"

namespace vadoveru::db {

DynamicLibrary::DynamicLibrary(const std::string& fileName) : fileName_(fileName) {
    // RTLD_NODELETE: the engine keeps threads and exit handlers of its own, so the code stays mapped.
    handle_ = ::dlopen(fileName.c_str(), RTLD_NOW | RTLD_NODELETE);
    if (!handle_) {
        const char* reason = ::dlerror();
        throw EIBClientError("Unable to load the client library " + fileName +
                             (reason ? std::string(": ") + reason : std::string()));
    }
}

DynamicLibrary::~DynamicLibrary() {
    ::dlclose(handle_);
}

void* DynamicLibrary::Symbol(const char* name) const {
    return ::dlsym(handle_, name);
}

} // namespace vadoveru::db
