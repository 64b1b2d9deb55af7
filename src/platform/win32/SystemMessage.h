#pragma once

#include <cstdint>
#include <string>

namespace vadoveru::platform::win32 {

// The system's text for an error code (FormatMessage, in the system's language and code page),
// without the line break and the full stop that the system puts at its end.
std::string SystemMessage(std::uint32_t code);

} // namespace vadoveru::platform::win32
