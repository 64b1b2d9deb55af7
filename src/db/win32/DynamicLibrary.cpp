#include "db/DynamicLibrary.h"

#include <windows.h>

#include "core/Text1252.h"
#include "db/IBError.h"
#include "platform/win32/SystemMessage.h"

namespace vadoveru::db {

DynamicLibrary::DynamicLibrary(const std::string& fileName) : fileName_(fileName) {
    // The system's search order: the program's folder, the system folders, the current folder, PATH.
    handle_ = ::LoadLibraryA(fileName.c_str());
    if (!handle_) {
        const DWORD code = ::GetLastError();
        throw EIBClientError(W("Não foi possível carregar a biblioteca ") + fileName + ": " +
                             platform::win32::SystemMessage(code));
    }
    // Pinned: the client keeps threads and exit handlers of its own, so its code stays mapped until
    // the process ends.
    HMODULE pinned = nullptr;
    ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN, fileName.c_str(), &pinned);
}

DynamicLibrary::~DynamicLibrary() {
    ::FreeLibrary(static_cast<HMODULE>(handle_));
}

void* DynamicLibrary::Symbol(const char* name) const {
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name));
}

} // namespace vadoveru::db
