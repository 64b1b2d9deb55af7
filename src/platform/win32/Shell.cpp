// Shell open through the system: the address goes to ShellExecute with the "open" verb.
#include <windows.h>

#include <shellapi.h>

#include "core/Exception.h"
#include "platform/Shell.h"
#include "platform/win32/WideText.h"

namespace vadoveru::platform::detail {

void OpenWithSystem(const std::string& address) {
    // The result is a handle only by name: above 32 means success.
    const auto result = reinterpret_cast<INT_PTR>(::ShellExecuteW(
        nullptr, L"open", win32::WideFromCp1252(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result <= 32)
        throw Exception("Cannot open " + address);
}

} // namespace vadoveru::platform::detail
