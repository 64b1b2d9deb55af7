// Process start through the system: the command line goes to Windows as given, which finds the
// program and splits the arguments itself.
#include <windows.h>

#include "core/Exception.h"
#include "platform/Process.h"
#include "platform/win32/SystemMessage.h"

namespace vadoveru::platform::detail {

void StartProcessWithSystem(std::string_view commandLine) {
    std::string line(commandLine); // the system may write into the buffer
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &started))
        throw Exception("Cannot start " + std::string(commandLine) + ": " +
                        win32::SystemMessage(::GetLastError()));
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
}

} // namespace vadoveru::platform::detail
