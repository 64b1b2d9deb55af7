#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/Exception.h"

namespace vadoveru::platform {

// Read-only registry. On this machine it is a REGEDIT4 text file named by VADOVERU_REGISTRY
// (default $XDG_CONFIG_HOME/vadoveru/registry.reg, or ~/.config/...). With no file, the key
// HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion holds ProgramFilesDir = "/opt".
enum class RootKey { ClassesRoot, CurrentUser, LocalMachine, Users };

constexpr std::uint32_t REG_NONE = 0, REG_SZ = 1, REG_EXPAND_SZ = 2, REG_BINARY = 3, REG_DWORD = 4;

// Text for REG_SZ and REG_EXPAND_SZ, a number for REG_DWORD, bytes for REG_BINARY.
using RegistryValue = std::variant<std::string, std::uint32_t, std::vector<std::uint8_t>>;

class ERegistryException : public Exception {
public:
    ERegistryException(std::uint32_t code, const std::string& message) : Exception(message), code_(code) {}
    std::uint32_t Code() const { return code_; }

private:
    std::uint32_t code_;
};

// The system's message for an error code, as the registry errors carry it.
std::string SystemErrorMessage(std::uint32_t code);

// Opens keyPath under root read-only and reads valueName by its type. A key that cannot be opened
// raises the system's message for the failure (code 2 when missing); any value type other than the
// three above, a missing value included, raises the message for code 1012.
RegistryValue ReadRegistryValue(RootKey root, std::string_view keyPath, std::string_view valueName);

// A value read as a string, as the program reads ProgramFilesDir: text as it is, a number as its
// decimal digits ("42"). Bytes have no string form and raise Exception "Invalid variant type conversion".
std::string RegistryValueAsString(const RegistryValue& value);
// ReadRegistryValue, then RegistryValueAsString.
std::string ReadRegistryString(RootKey root, std::string_view keyPath, std::string_view valueName);

// The same over a registry file's text, for tests and tools.
RegistryValue ReadRegistryValueFrom(std::string_view regFileText, RootKey root, std::string_view keyPath,
                                    std::string_view valueName);

// Where the registry file is looked for.
std::string RegistryFilePath();

// The other Program Files folder, where a program of the other width is installed (WinRAR of 64 bits
// when this program reads the 32-bit folder): empty when the machine has only one. On Windows, the
// program reads the registry through its natural view; a 32-bit program on 64-bit Windows reads
// ProgramFilesDir as "C:\Program Files (x86)", and the other folder is ProgramFilesDir of the 64-bit
// view ("C:\Program Files"), else of the 32-bit view, else ProgramW6432Dir or "ProgramFilesDir (x86)",
// the first that differs from ProgramFilesDir. Here the registry file may name it in the same key as
// ProgramW6432Dir or "ProgramFilesDir (x86)".
std::optional<std::string> ReadOtherProgramFilesDir();

} // namespace vadoveru::platform
