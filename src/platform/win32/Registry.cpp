// The registry through the system's wide API: read-only, the values by their registry type, texts
// converted to Windows-1252. The program reads through its natural view: as a 32-bit program on 64-bit
// Windows it sees the 32-bit view (HKLM\Software\WOW6432Node), where ProgramFilesDir names
// "C:\Program Files (x86)".
#include "platform/Registry.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/win32/SystemMessage.h"
#include "platform/win32/WideText.h"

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
    // view: 0 for the program's natural view, or KEY_WOW64_64KEY / KEY_WOW64_32KEY.
    OpenKey(RootKey root, std::string_view path, REGSAM view = 0) {
        // A path that begins with "\" starts at the root key.
        while (!path.empty() && path.front() == '\\')
            path.remove_prefix(1);
        rc_ =
            ::RegOpenKeyExW(RootHandle(root), win32::WideFromCp1252(path).c_str(), 0, KEY_READ | view, &key_);
        if (rc_ != ERROR_SUCCESS)
            key_ = nullptr;
    }
    ~OpenKey() {
        if (key_)
            ::RegCloseKey(key_);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    HKEY Handle() const { return key_; }
    LONG Result() const { return rc_; }

private:
    HKEY key_ = nullptr;
    LONG rc_ = ERROR_SUCCESS;
};

struct RawValue {
    DWORD type = REG_NONE;
    std::vector<std::uint8_t> data; // as much as was read
    bool whole = true;              // the second read gave as many bytes as the first asked for
};

std::optional<RawValue> Query(const OpenKey& key, std::string_view valueName) {
    const std::wstring name = win32::WideFromCp1252(valueName);
    RawValue value;
    DWORD size = 0;
    if (::RegQueryValueExW(key.Handle(), name.c_str(), nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    value.data.resize(size);
    DWORD read = size;
    if (::RegQueryValueExW(key.Handle(), name.c_str(), nullptr, &value.type, value.data.data(), &read) !=
        ERROR_SUCCESS)
        return std::nullopt;
    value.whole = read == size;
    value.data.resize(read);
    return value;
}

// A REG_SZ or REG_EXPAND_SZ value's UTF-16 text, up to its terminating zero.
std::string Text(const RawValue& value) {
    std::wstring text(value.data.size() / sizeof(wchar_t), L'\0');
    std::copy_n(value.data.data(), text.size() * sizeof(wchar_t),
                reinterpret_cast<std::uint8_t*>(text.data()));
    return win32::Cp1252FromWide(text.substr(0, text.find(L'\0')));
}

// ProgramFilesDir (or another text value of CurrentVersion) through one registry view; empty when the
// value is missing or no text.
std::optional<std::string> CurrentVersionText(REGSAM view, std::string_view name) {
    const OpenKey key(RootKey::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion", view);
    if (!key.Handle())
        return std::nullopt;
    const auto value = Query(key, name);
    if (!value || (value->type != REG_SZ && value->type != REG_EXPAND_SZ))
        return std::nullopt;
    std::string text = Text(*value);
    if (text.empty())
        return std::nullopt;
    return text;
}

bool SameFolder(const std::string& a, const std::string& b) {
    const std::wstring x = win32::WideFromCp1252(a), y = win32::WideFromCp1252(b);
    return ::CompareStringOrdinal(x.c_str(), static_cast<int>(x.size()), y.c_str(),
                                  static_cast<int>(y.size()), TRUE) == CSTR_EQUAL;
}

} // namespace

std::string SystemErrorMessage(std::uint32_t code) {
    return win32::SystemMessage(code);
}

RegistryValue ReadRegistryValue(RootKey root, std::string_view keyPath, std::string_view valueName) {
    const OpenKey key(root, keyPath);
    if (!key.Handle())
        Fail(static_cast<std::uint32_t>(key.Result()));
    // A value that is missing has no type that can be read.
    const auto value = Query(key, valueName);
    if (!value)
        Fail(ERROR_CANTREAD);
    switch (value->type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        return Text(*value);
    case REG_DWORD: {
        const auto& d = value->data;
        if (d.size() != 4)
            Fail(ERROR_CANTREAD);
        return static_cast<std::uint32_t>(d[0] | d[1] << 8 | d[2] << 16 |
                                          static_cast<std::uint32_t>(d[3]) << 24);
    }
    case REG_BINARY:
        if (!value->whole)
            Fail(ERROR_CANTREAD);
        return value->data;
    default:
        Fail(ERROR_CANTREAD);
    }
}

std::optional<std::string> ReadOtherProgramFilesDir() {
    const auto own = CurrentVersionText(0, "ProgramFilesDir");
    const std::pair<REGSAM, const char*> candidates[] = {
        {KEY_WOW64_64KEY, "ProgramFilesDir"}, // a 32-bit program on 64-bit Windows: "C:\Program Files"
        {KEY_WOW64_32KEY, "ProgramFilesDir"}, // a 64-bit program: "C:\Program Files (x86)"
        {0, "ProgramW6432Dir"},
        {0, "ProgramFilesDir (x86)"},
    };
    for (const auto& [view, name] : candidates) {
        const auto other = CurrentVersionText(view, name);
        if (other && (!own || !SameFolder(*other, *own)))
            return other;
    }
    return std::nullopt; // 32-bit Windows: one folder
}

} // namespace vadoveru::platform
