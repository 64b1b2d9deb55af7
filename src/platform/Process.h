#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vadoveru::platform {

// Splits a Windows command line by the rules of the Windows C runtime: the program name ends at the
// next quote (when quoted) or blank; in arguments, 2n backslashes before a quote give n backslashes
// and toggle quoting, 2n+1 give n backslashes and a literal quote, and "" inside quotes is a quote.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);
// The arguments after a program name, split by the same rules.
std::vector<std::string> SplitArguments(std::string_view arguments);
// As SplitCommandLine, but an unquoted program path with blanks in it ("C:\Program Files\x.exe a")
// runs as far as it names a program, as Windows finds it: of the prefixes that end where a word
// ends, the longest one that isProgram accepts. With none, the program name ends at the first blank.
std::vector<std::string>
SplitCommandLineFindingProgram(std::string_view commandLine,
                               const std::function<bool(const std::string&)>& isProgram);

// A program started without waiting for it. Whether it has ended can be asked at any time without
// blocking; the program goes on when this object goes away.
class StartedProcess {
public:
    virtual ~StartedProcess() = default;
    // The program's exit code once it has ended; empty while it runs.
    virtual std::optional<int> ExitCode() = 0;
};

// Starts the command line's program in its own session, in the current working folder, in a normal
// window, without waiting for it. The program path is mapped like any file path. Raises Exception
// when the program cannot be started.
std::unique_ptr<StartedProcess> StartProcess(std::string_view commandLine);

// Tests replace the real start by a recorder; an empty function restores it. The recorder returns the
// recorded program's exit code, as if it had already ended, or nothing for a program that runs on.
void SetProcessStartHook(std::function<std::optional<int>(const std::string& commandLine)> hook);

// Pauses the calling thread.
void Sleep(unsigned milliseconds);

// Ends the program at once with the exit code, after the work of every live HaltCleanup. Tests install
// a hook that throws instead.
[[noreturn]] void Halt(int exitCode);
void SetHaltHook(std::function<void(int exitCode)> hook);

// Work that must be done however the program ends, Halt included (a lock released, say). Halt runs the
// work of every live object, the most recent first, before the program ends.
class HaltCleanup {
public:
    explicit HaltCleanup(std::function<void()> work);
    ~HaltCleanup();
    HaltCleanup(const HaltCleanup&) = delete;
    HaltCleanup& operator=(const HaltCleanup&) = delete;

private:
    friend void Halt(int exitCode);
    std::function<void()> work_;
};

namespace detail {
// The platform's own start of a process, behind StartProcess and its test hook.
std::unique_ptr<StartedProcess> StartProcessWithSystem(std::string_view commandLine);
} // namespace detail

} // namespace vadoveru::platform
