#include "platform/win32/SystemMessage.h"

#include <windows.h>

namespace vadoveru::platform::win32 {

std::string SystemMessage(std::uint32_t code) {
    char buffer[1024];
    DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                    0, buffer, sizeof buffer, nullptr);
    while (length > 0 && (static_cast<unsigned char>(buffer[length - 1]) <= ' ' || buffer[length - 1] == '.'))
        --length;
    if (length == 0)
        return "System Error.  Code: " + std::to_string(code);
    return std::string(buffer, length);
}

} // namespace vadoveru::platform::win32
