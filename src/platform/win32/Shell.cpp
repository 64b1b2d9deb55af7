// Shell open through the system: the address goes to ShellExecute with the "open" verb.
#include "platform/Shell.h"

#include <windows.h>

#include <shellapi.h>

#include "core/Exception.h"

namespace vadoveru::platform {
namespace {
std::function<void(const std::string&)>& Hook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}
} // namespace

void ShellOpen(const std::string& address) {
    if (Hook()) {
        Hook()(address);
        return;
    }
    // The result is a handle only by name: above 32 means success.
    const auto result = reinterpret_cast<INT_PTR>(
        ::ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result <= 32)
        throw Exception("Cannot open " + address);
}

void SetShellOpenHook(std::function<void(const std::string&)> hook) {
    Hook() = std::move(hook);
}

} // namespace vadoveru::platform
