#include "platform/Process.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "core/Exception.h"
#include "platform/Files.h"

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

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

std::vector<std::string> SplitCommandLine(std::string_view s) {
    std::vector<std::string> args;
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    if (i >= s.size())
        return args;
    // Program name: no backslash processing.
    std::string program;
    if (s[i] == '"') {
        const auto close = s.find('"', i + 1);
        program = std::string(
            s.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1));
        i = close == std::string_view::npos ? s.size() : close + 1;
    } else {
        while (i < s.size() && !IsBlank(s[i]))
            program.push_back(s[i++]);
    }
    args.push_back(program);

    for (;;) {
        while (i < s.size() && IsBlank(s[i]))
            ++i;
        if (i >= s.size())
            break;
        std::string arg;
        bool quoted = false;
        while (i < s.size() && (quoted || !IsBlank(s[i]))) {
            if (s[i] == '\\') {
                std::size_t n = 0;
                while (i < s.size() && s[i] == '\\')
                    ++n, ++i;
                if (i < s.size() && s[i] == '"') {
                    arg.append(n / 2, '\\');
                    if (n % 2 == 1) {
                        arg.push_back('"');
                        ++i;
                    }
                } else {
                    arg.append(n, '\\');
                }
            } else if (s[i] == '"') {
                if (quoted && i + 1 < s.size() && s[i + 1] == '"') {
                    arg.push_back('"');
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg.push_back(s[i++]);
            }
        }
        args.push_back(arg);
    }
    return args;
}

void SetProcessStartHook(std::function<void(const std::string&)> hook) {
    ProcessHook() = std::move(hook);
}

void StartProcess(std::string_view commandLine) {
    if (ProcessHook()) {
        ProcessHook()(std::string(commandLine));
        return;
    }
    std::vector<std::string> args = SplitCommandLine(commandLine);
    if (args.empty())
        throw Exception("Empty command line");
    args[0] = ResolvePath(args[0]);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0)
        throw Exception(std::string("Cannot start ") + args[0] + ": " + std::strerror(errno));
    // Double fork, so the program is not our child and nobody has to wait for it.
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        throw Exception(std::string("Cannot start ") + args[0] + ": " + std::strerror(errno));
    }
    if (child == 0) {
        ::setsid();
        if (::fork() == 0) {
            ::execv(argv[0], argv.data());
            const int err = errno; // tell the parent why exec failed
            (void)!::write(ready[1], &err, sizeof err);
            ::_exit(127);
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    int err = 0;
    const ssize_t n = ::read(ready[0], &err, sizeof err);
    ::close(ready[0]);
    if (n == static_cast<ssize_t>(sizeof err))
        throw Exception(std::string("Cannot start ") + args[0] + ": " + std::strerror(err));
}

void Sleep(unsigned milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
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
