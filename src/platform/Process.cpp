// The process services every platform shares: command-line splitting, the test hooks, Sleep, Halt.
#include "platform/Process.h"

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace vadoveru::platform {
namespace {

// A function-local static, so it is built on first use and does not depend on static
// initialisation order; while it is empty, StartProcess uses the system start.
std::function<std::optional<int>(const std::string&)>& ProcessHook() {
    static std::function<std::optional<int>(const std::string&)> hook;
    return hook;
}

// Empty by default; when set, Halt calls it after the cleanups and before std::exit.
std::function<void(int)>& HaltHookRef() {
    static std::function<void(int)> hook;
    return hook;
}

// HaltCleanup objects in the order they were made: constructors append and destructors remove, and
// Halt walks the list from the back.
std::vector<HaltCleanup*>& LiveCleanups() {
    static std::vector<HaltCleanup*> cleanups;
    return cleanups;
}

// What a recorded start gives: a program that has ended with the recorded code, or that runs on.
class RecordedProcess : public StartedProcess {
public:
    // Keeps the recorder's answer and gives the same value on every ExitCode call; no real program
    // stands behind it.
    explicit RecordedProcess(std::optional<int> exitCode) : exitCode_(exitCode) {}
    std::optional<int> ExitCode() override { return exitCode_; }

private:
    std::optional<int> exitCode_;
};

// Only space and tab separate words; any other character, a newline included, belongs to the
// argument.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

// Each pass skips blanks and then builds one argument until it meets a blank outside quotes. For
// example, x\\"y z" w gives x\y z and w: the two backslashes before the quote become one, the
// quote turns quoting on, and the later quote turns it off.
std::vector<std::string> SplitArguments(std::string_view s) {
    std::vector<std::string> args;
    std::size_t i = 0;
    for (;;) {
        while (i < s.size() && IsBlank(s[i]))
            ++i;
        if (i >= s.size())
            break;
        std::string arg;
        bool quoted = false;
        while (i < s.size() && (quoted || !IsBlank(s[i]))) {
            if (s[i] == '\\') {
                // A run of backslashes is counted first, because its meaning depends on whether a
                // quote follows it.
                std::size_t n = 0;
                while (i < s.size() && s[i] == '\\')
                    ++n, ++i;
                // Before a quote, pairs collapse to one backslash each. An odd run's last
                // backslash makes the quote literal and consumes it; after an even run the quote
                // is left for the next pass to toggle quoting.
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
                // Inside quotes, "" gives one literal quote and quoting stays on, so "a""b" gives
                // a"b.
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
        // Pushed even when empty, so "" on its own is an empty argument and is not lost.
        args.push_back(arg);
    }
    return args;
}

// The program name is taken raw, with backslashes kept. A quoted name runs to the next quote, or
// to the end if none follows, and the arguments may start right after it: "a b"c gives a b and c.
// A line of blanks gives no entries.
std::vector<std::string> SplitCommandLine(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    if (i >= s.size())
        return {};
    // Program name: no backslash processing.
    std::string program;
    if (s[i] == '"') {
        const auto close = s.find('"', i + 1);
        program = std::string(
            s.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1));
        // With no closing quote the whole rest of the line is the program name, and no arguments
        // follow.
        i = close == std::string_view::npos ? s.size() : close + 1;
    } else {
        while (i < s.size() && !IsBlank(s[i]))
            program.push_back(s[i++]);
    }
    std::vector<std::string> args{program};
    for (std::string& arg : SplitArguments(s.substr(i)))
        args.push_back(std::move(arg));
    return args;
}

// Tries ends from the longest to the shortest. A quoted start, or no accepted prefix, leads to
// SplitCommandLine.
std::vector<std::string>
SplitCommandLineFindingProgram(std::string_view s, const std::function<bool(const std::string&)>& isProgram) {
    std::size_t start = 0;
    while (start < s.size() && IsBlank(s[start]))
        ++start;
    if (start < s.size() && s[start] != '"') {
        // Every place where a word ends is a possible end of the program path; the longest wins.
        for (std::size_t end = s.size(); end > start; --end) {
            // A candidate ends at the end of the line or at a blank that follows a non-blank. For
            // C:\Program Files\x.exe a the candidates are the whole line, then C:\Program
            // Files\x.exe, then C:\Program.
            if (end < s.size() && !(IsBlank(s[end]) && !IsBlank(s[end - 1])))
                continue;
            const std::string program(s.substr(start, end - start));
            // isProgram is asked only about prefixes that contain a blank, because a one-word
            // prefix would be split the same way by SplitCommandLine.
            if (program.find_first_of(" \t") != std::string::npos && isProgram(program)) {
                std::vector<std::string> args{program};
                for (std::string& arg : SplitArguments(s.substr(end)))
                    args.push_back(std::move(arg));
                return args;
            }
        }
    }
    return SplitCommandLine(s);
}

void SetProcessStartHook(std::function<std::optional<int>(const std::string&)> hook) {
    ProcessHook() = std::move(hook);
}

// The recorder receives its own string copy of the command line, and its answer is wrapped in a
// RecordedProcess.
std::unique_ptr<StartedProcess> StartProcess(std::string_view commandLine) {
    if (!ProcessHook())
        return detail::StartProcessWithSystem(commandLine);
    return std::make_unique<RecordedProcess>(ProcessHook()(std::string(commandLine)));
}

void Sleep(unsigned milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SetHaltHook(std::function<void(int)> hook) {
    HaltHookRef() = std::move(hook);
}

// The object's address is what gets registered, which is why copying is deleted.
HaltCleanup::HaltCleanup(std::function<void()> work) : work_(std::move(work)) {
    LiveCleanups().push_back(this);
}

HaltCleanup::~HaltCleanup() {
    std::erase(LiveCleanups(), this);
}

// Works on a copy of the list, so cleanups that create or destroy HaltCleanup objects do not
// disturb the loop.
void Halt(int exitCode) {
    const std::vector<HaltCleanup*> cleanups = LiveCleanups();
    for (auto it = cleanups.rbegin(); it != cleanups.rend(); ++it) {
        try {
            (*it)->work_();
        } catch (...) {
            // The program ends anyway; the other cleanups still run.
        }
    }
    // A hook that throws, as tests install, leaves Halt before std::exit is reached.
    if (HaltHookRef())
        HaltHookRef()(exitCode);
    std::exit(exitCode);
}

} // namespace vadoveru::platform
