// The other Program Files folder, named in the registry file beside ProgramFilesDir.
#include "platform/Registry.h"

namespace vadoveru::platform {

std::optional<std::string> ReadOtherProgramFilesDir() {
    constexpr const char* kKey = "\\Software\\Microsoft\\Windows\\CurrentVersion";
    std::string own;
    try {
        own = ReadRegistryString(RootKey::LocalMachine, kKey, "ProgramFilesDir");
    } catch (const Exception&) {
        // no folder of its own: any other one named is the other
    }
    for (const char* name : {"ProgramW6432Dir", "ProgramFilesDir (x86)"}) {
        try {
            std::string other = ReadRegistryString(RootKey::LocalMachine, kKey, name);
            if (!other.empty() && other != own)
                return other;
        } catch (const Exception&) {
            // not named, or not a text
        }
    }
    return std::nullopt;
}

} // namespace vadoveru::platform
