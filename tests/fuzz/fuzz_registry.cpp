// A REGEDIT4 registry file read as the program reads it (the file named by VADOVERU_REGISTRY, the
// program files folder's value), and a lookup of the first key and value the text names, so that
// every value type is reached.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ScratchFile.h"
#include "core/Text1252.h"
#include "platform/Registry.h"

namespace {

std::string_view Between(std::string_view text, char open, std::string_view close) {
    const std::size_t start = text.find(open);
    if (start == std::string_view::npos)
        return {};
    const std::size_t end = text.find(close, start + 1);
    return end == std::string_view::npos ? std::string_view() : text.substr(start + 1, end - start - 1);
}

// Reads one value from the text, or with fromFile as the program does, from the registry file.
void Read(bool fromFile, std::string_view text, vadoveru::platform::RootKey root, std::string_view key,
          std::string_view name) {
    try {
        const vadoveru::platform::RegistryValue value =
            fromFile ? vadoveru::platform::ReadRegistryValue(root, key, name)
                     : vadoveru::platform::ReadRegistryValueFrom(text, root, key, name);
        if (const auto* s = std::get_if<std::string>(&value))
            (void)vadoveru::Utf8FromCp1252(*s);
    } catch (const vadoveru::platform::ERegistryException&) {
        // Missing keys and values of other types are the registry's own errors.
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("VADOVERU_REGISTRY", vadoveru::fuzz::ScratchFile::PathFor(".reg").c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vadoveru::platform::RootKey;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const vadoveru::fuzz::ScratchFile file(".reg", data, size);
    Read(true, text, RootKey::LocalMachine, "\\Software\\Microsoft\\Windows\\CurrentVersion",
         "ProgramFilesDir");

    std::string_view key = Between(text, '[', "]");
    RootKey root = RootKey::LocalMachine;
    for (const auto& [prefix, r] : {std::pair{std::string_view("HKEY_CLASSES_ROOT"), RootKey::ClassesRoot},
                                    {"HKEY_CURRENT_USER", RootKey::CurrentUser},
                                    {"HKEY_LOCAL_MACHINE", RootKey::LocalMachine},
                                    {"HKEY_USERS", RootKey::Users}})
        if (key.substr(0, prefix.size()) == prefix)
            key.remove_prefix(prefix.size()), root = r;
    Read(false, text, root, key, Between(text, '"', "\"="));
    Read(false, text, root, key, ""); // the key's default value
    return 0;
}
