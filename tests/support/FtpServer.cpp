/*
 * Starts a real FTP server as a child python3 process running the embedded pyftpdlib script, and
 * learns which port it chose. The constructor makes two close-on-exec pipes. The child's standard
 * output goes to one of them, and its first line is read as the port. The child's standard input
 * comes from the other, whose write end is kept as lifeline_ so the child's watcher thread exits
 * once that end closes. Stop closes the lifeline, sends SIGTERM and reaps the child, and the
 * destructor calls it.
 */
#include "support/FtpServer.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// Declared so posix_spawn can hand the test's own environment to the child unchanged.
extern char** environ;

namespace vadoveru::test {
namespace {

// Prints the port it listens on, then serves until stopped. A wrong password is answered at once.
// Standard input is a pipe from the test: when the test ends, even by a crash, the server ends too.
constexpr const char* kServerScript = R"(
import logging, os, sys, threading
def watch_parent():
    sys.stdin.buffer.read()
    os._exit(0)
threading.Thread(target=watch_parent, daemon=True).start()
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.log import config_logging
from pyftpdlib.servers import FTPServer
root, user, password = sys.argv[1:4]
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmw")
FTPHandler.authorizer = authorizer
FTPHandler.auth_failed_timeout = 0
config_logging(level=logging.WARNING)
server = FTPServer(("127.0.0.1", 0), FTPHandler)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever()
)";

// Used both as the program path and as argv[0]; posix_spawn does not search PATH, so it must be
// absolute.
constexpr const char* kPython = "/usr/bin/python3";

} // namespace

FtpServer::FtpServer(const std::string& root, const std::string& user, const std::string& password) {
    int out[2], in[2];
    // O_CLOEXEC keeps every pipe end out of the child, except the two copies that dup2 places on
    // descriptors 0 and 1, which do not inherit the flag.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    lifeline_ = in[1];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    // With -c, sys.argv[0] is "-c", so the script's sys.argv[1:4] are exactly root, user and
    // password.
    const char* argv[] = {kPython,          "-c",   kServerScript, root.c_str(), user.c_str(),
                          password.c_str(), nullptr};
    const int rc = ::posix_spawn(&pid_, kPython, &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(in[0]);
    if (rc != 0) {
        ::close(out[0]);
        ::close(lifeline_);
        throw std::runtime_error(std::string("cannot start ") + kPython + ": " + std::strerror(rc));
    }

    // The parent has closed its copy of out[1], so read returns 0 as soon as the child exits
    // instead of blocking.
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    // Reads until a newline arrives. Each poll waits up to 10 s, so a silent child is given up on
    // after 10 s, and EOF or a read error stops the loop at once.
    while (line.find('\n') == std::string::npos && ::poll(&p, 1, 10000) > 0) {
        char buffer[64];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        line.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    // "2121\n" gives 2121. Empty or non-numeric text gives 0, which counts as a failed start.
    port_ = std::atoi(line.c_str());
    if (port_ <= 0) {
        // Kills and reaps the child so that a failed start leaves no process running.
        Stop();
        throw std::runtime_error("the FTP server (pyftpdlib under /usr/bin/python3) did not start");
    }
}

FtpServer::~FtpServer() {
    Stop();
}

void FtpServer::Stop() {
    ::close(lifeline_);
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

} // namespace vadoveru::test
