#include "db/DynamicLibrary.h"

#include <windows.h>

#include "core/Text1252.h"
#include "db/IBError.h"
#include "db/win32/LibraryWidth.h"
#include "platform/win32/SystemMessage.h"
#include "platform/win32/WideText.h"

namespace vadoveru::db {

DynamicLibrary::DynamicLibrary(const std::string& fileName) : fileName_(fileName) {
    const std::wstring name = platform::win32::WideFromCp1252(fileName);
    // The system's search order: the program's folder, the system folders, the current folder, PATH.
    handle_ = ::LoadLibraryW(name.c_str());
    if (!handle_) {
        const DWORD code = ::GetLastError();
        std::string reason;
        if (const auto other = win32::FindOtherWidthLibrary(fileName))
            reason = other->path + W(" é uma biblioteca de ") + std::to_string(other->bits) +
                     W(" bits, não de ") + std::to_string(win32::ProgramBits()) + " bits";
        else
            reason = platform::win32::SystemMessage(code, fileName);
        throw EIBClientError(W("Não foi possível carregar a biblioteca ") + fileName + ": " + reason);
    }
    // Pinned: the client keeps threads and exit handlers of its own, so its code stays mapped until
    // the process ends.
    HMODULE pinned = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, name.c_str(), &pinned);
}

DynamicLibrary::~DynamicLibrary() {
    ::FreeLibrary(static_cast<HMODULE>(handle_));
}

void* DynamicLibrary::Symbol(const char* name) const {
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name));
}

} // namespace vadoveru::db
