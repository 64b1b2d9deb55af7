// Shell open with its test hook, on every platform.
#include "platform/Shell.h"

namespace vadoveru::platform {
namespace {
std::function<void(const std::string&)>& Hook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}
} // namespace

void ShellOpen(const std::string& address) {
    if (Hook())
        Hook()(address);
    else
        detail::OpenWithSystem(address);
}

void SetShellOpenHook(std::function<void(const std::string&)> hook) {
    Hook() = std::move(hook);
}

} // namespace vadoveru::platform
