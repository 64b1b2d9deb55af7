#include "platform/Shell.h"

#include <QDesktopServices>
#include <QUrl>

#include "core/Exception.h"
#include "platform/QtText.h"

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
    if (!QDesktopServices::openUrl(QUrl(ToQString(address))))
        throw Exception("Cannot open " + address);
}

void SetShellOpenHook(std::function<void(const std::string&)> hook) {
    Hook() = std::move(hook);
}

} // namespace vadoveru::platform
