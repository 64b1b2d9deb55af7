// Process start on POSIX: the Windows command line is split by the Windows rules (an unquoted program
// path with blanks is found as Windows finds it), the program path mapped like any file path, and the
// program started in a session of its own in the current working folder. It stays our child, so its
// end can be asked for without waiting.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/Exception.h"
#include "platform/Files.h"
#include "platform/Process.h"

namespace vadoveru::platform::detail {
namespace {

class PosixProcess : public StartedProcess {
public:
    explicit PosixProcess(pid_t pid) : pid_(pid) {}

    std::optional<int> ExitCode() override {
        if (!exitCode_) {
            int status = 0;
            pid_t done = 0;
            do
                done = ::waitpid(pid_, &status, WNOHANG);
            while (done < 0 && errno == EINTR);
            if (done == pid_)
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            else if (done < 0) // no longer ours to ask (reaped elsewhere): it has ended
                exitCode_ = -1;
        }
        return exitCode_;
    }

private:
    pid_t pid_;
    std::optional<int> exitCode_;
};

} // namespace

std::unique_ptr<StartedProcess> StartProcessWithSystem(std::string_view commandLine) {
    std::vector<std::string> args = SplitCommandLineFindingProgram(
        commandLine, [](const std::string& program) { return FileExists(program); });
    if (args.empty())
        throw Exception("Empty command line");
    args[0] = ResolvePath(args[0]);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // The child tells through this pipe why exec failed; a successful exec closes it unwritten.
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0)
        throw Exception(std::string("Cannot start ") + args[0] + ": " + std::strerror(errno));
    const pid_t child = ::fork();
    if (child < 0) {
        const int err = errno;
        ::close(ready[0]);
        ::close(ready[1]);
        throw Exception(std::string("Cannot start ") + args[0] + ": " + std::strerror(err));
    }
    if (child == 0) {
        ::setsid(); // its own session: it lives on when the updater ends
        ::execv(argv[0], argv.data());
        const int err = errno;
        (void)!::write(ready[1], &err, sizeof err);
        ::_exit(127);
    }
    ::close(ready[1]);
    int err = 0;
    ssize_t n = 0;
    do
        n = ::read(ready[0], &err, sizeof err);
    while (n < 0 && errno == EINTR);
    ::close(ready[0]);
    if (n == static_cast<ssize_t>(sizeof err)) {
        ::waitpid(child, nullptr, 0);
        throw Exception(std::string("Cannot start ") + args[0] + ": " + std::strerror(err));
    }
    return std::make_unique<PosixProcess>(child);
}

} // namespace vadoveru::platform::detail
