// Process start on POSIX: the Windows command line is split by the Windows rules (an unquoted program
// path with blanks is found as Windows finds it), the program path mapped like any file path, and the
// program started detached in the current working folder.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/Exception.h"
#include "platform/Files.h"
#include "platform/Process.h"

namespace vadoveru::platform::detail {

void StartProcessWithSystem(std::string_view commandLine) {
    std::vector<std::string> args = SplitCommandLineFindingProgram(
        commandLine, [](const std::string& program) { return FileExists(program); });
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

} // namespace vadoveru::platform::detail
