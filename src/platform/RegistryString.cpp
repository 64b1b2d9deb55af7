// Registry values read as strings, the same on every platform.
#include <string>

#include "platform/Registry.h"

namespace vadoveru::platform {

std::string RegistryValueAsString(const RegistryValue& value) {
    if (const auto* text = std::get_if<std::string>(&value))
        return *text;
    if (const auto* number = std::get_if<std::uint32_t>(&value))
        return std::to_string(*number);
    throw Exception("Invalid variant type conversion");
}

std::string ReadRegistryString(RootKey root, std::string_view keyPath, std::string_view valueName) {
    return RegistryValueAsString(ReadRegistryValue(root, keyPath, valueName));
}

} // namespace vadoveru::platform
