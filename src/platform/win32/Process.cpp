// Process start through the system: the command line goes to Windows as given, which finds the
// program and splits the arguments itself.
#include "platform/Process.h"

#include <cstdlib>
#include <windows.h>

#include "core/Exception.h"
#include "platform/win32/SystemMessage.h"

namespace vadoveru::platform {
namespace {

std::function<void(const std::string&)>& ProcessHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

std::function<void(int)>& HaltHookRef() {
    static std::function<void(int)> hook;
    return hook;
}

} // namespace

void SetProcessStartHook(std::function<void(const std::string&)> hook) {
    ProcessHook() = std::move(hook);
}

void StartProcess(std::string_view commandLine) {
    if (ProcessHook()) {
        ProcessHook()(std::string(commandLine));
        return;
    }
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

void Sleep(unsigned milliseconds) {
    ::Sleep(milliseconds);
}

void SetHaltHook(std::function<void(int)> hook) {
    HaltHookRef() = std::move(hook);
}

void Halt(int exitCode) {
    if (HaltHookRef())
        HaltHookRef()(exitCode);
    std::exit(exitCode);
}

} // namespace vadoveru::platform
