#pragma once

// A real FTP server (pyftpdlib under /usr/bin/python3) on 127.0.0.1, serving one folder to one user.
// It starts in the constructor, on a port the system chooses, and is stopped in the destructor.
// A server that cannot start raises std::runtime_error: a missing server fails the test.

#include <string>
#include <sys/types.h>

namespace vadoveru::test {

class FtpServer {
public:
    FtpServer(const std::string& root, const std::string& user, const std::string& password);
    ~FtpServer();
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    int Port() const { return port_; }

private:
    void Stop();
    pid_t pid_ = -1;
    int lifeline_ = -1; // the write end of the server's standard input
    int port_ = 0;
};

} // namespace vadoveru::test
