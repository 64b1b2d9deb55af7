// Process start through the system: the command line goes to Windows as given, which finds the
// program and splits the arguments itself. The process handle is kept to ask for its end.
#include <windows.h>

#include "core/Exception.h"
#include "platform/Process.h"
#include "platform/win32/SystemMessage.h"
#include "platform/win32/WideText.h"

namespace vadoveru::platform::detail {
namespace {

class Win32Process : public StartedProcess {
public:
    explicit Win32Process(HANDLE process) : process_(process) {}
    ~Win32Process() override { ::CloseHandle(process_); }
    Win32Process(const Win32Process&) = delete;
    Win32Process& operator=(const Win32Process&) = delete;

    std::optional<int> ExitCode() override {
        if (::WaitForSingleObject(process_, 0) != WAIT_OBJECT_0)
            return std::nullopt;
        DWORD code = 0;
        ::GetExitCodeProcess(process_, &code);
        return static_cast<int>(code);
    }

private:
    HANDLE process_;
};

} // namespace

std::unique_ptr<StartedProcess> StartProcessWithSystem(std::string_view commandLine) {
    std::wstring line = win32::WideFromCp1252(commandLine); // the system may write into the buffer
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &started))
        throw Exception("Cannot start " + std::string(commandLine) + ": " +
                        win32::SystemMessage(::GetLastError()));
    ::CloseHandle(started.hThread);
    return std::make_unique<Win32Process>(started.hProcess);
}

} // namespace vadoveru::platform::detail
