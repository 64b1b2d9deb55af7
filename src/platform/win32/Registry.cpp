// The registry through the system's API: read-only, the values by their registry type.
#include "platform/Registry.h"

#include <windows.h>

#include "platform/win32/SystemMessage.h"

namespace vadoveru::platform {
namespace {

HKEY RootHandle(RootKey root) {
    switch (root) {
    case RootKey::ClassesRoot:
        return HKEY_CLASSES_ROOT;
    case RootKey::CurrentUser:
        return HKEY_CURRENT_USER;
    case RootKey::Users:
        return HKEY_USERS;
    case RootKey::LocalMachine:
        break;
    }
    return HKEY_LOCAL_MACHINE;
}

[[noreturn]] void Fail(std::uint32_t code) {
    throw ERegistryException(code, SystemErrorMessage(code));
}

class OpenKey {
public:
    OpenKey(RootKey root, std::string_view path) {
        // A path that begins with "\" starts at the root key.
        while (!path.empty() && path.front() == '\\')
            path.remove_prefix(1);
        const LONG rc = ::RegOpenKeyExA(RootHandle(root), std::string(path).c_str(), 0, KEY_READ, &key_);
        if (rc != ERROR_SUCCESS)
            Fail(static_cast<std::uint32_t>(rc));
    }
    ~OpenKey() { ::RegCloseKey(key_); }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    HKEY Handle() const { return key_; }

private:
    HKEY key_ = nullptr;
};

} // namespace

std::string SystemErrorMessage(std::uint32_t code) {
    return win32::SystemMessage(code);
}

RegistryValue ReadRegistryValue(RootKey root, std::string_view keyPath, std::string_view valueName) {
    const OpenKey key(root, keyPath);
    const std::string name(valueName);
    DWORD type = REG_NONE, size = 0;
    // A value that is missing has no type that can be read.
    if (::RegQueryValueExA(key.Handle(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        Fail(ERROR_CANTREAD);
    std::vector<std::uint8_t> data(size);
    DWORD read = size;
    if (::RegQueryValueExA(key.Handle(), name.c_str(), nullptr, &type, data.data(), &read) != ERROR_SUCCESS)
        Fail(ERROR_CANTREAD);
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
        // The size asked first may be that of the stored UTF-16 text, larger than the ANSI text read.
        std::string text(data.begin(), data.begin() + read);
        return text.substr(0, text.find('\0'));
    }
    case REG_DWORD:
        if (read != 4)
            Fail(ERROR_CANTREAD);
        return static_cast<std::uint32_t>(data[0] | data[1] << 8 | data[2] << 16 |
                                          static_cast<std::uint32_t>(data[3]) << 24);
    case REG_BINARY:
        if (read != size) // not read whole
            Fail(ERROR_CANTREAD);
        return data;
    default:
        Fail(ERROR_CANTREAD);
    }
}

} // namespace vadoveru::platform
