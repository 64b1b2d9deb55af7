// The real FTP server of the tests, started from a Windows program: pyftpdlib under the Python that
// VADOVERU_PYTHON names (scripts/test-windows gives Debian's /usr/bin/python3, which Wine starts as a
// Linux process), else "python" from the PATH.
#include "support/FtpServer.h"

#include <windows.h>

#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <stdexcept>

namespace vadoveru::test {
namespace {

// Prints the port it listens on, then serves until stopped. A wrong password is answered at once.
// Standard input is a pipe from the test: when the test ends, even by a crash, the server ends too.
constexpr const char* kServerScript = "import logging, os, sys, threading\n"
                                      "def watch_parent():\n"
                                      "    sys.stdin.buffer.read()\n"
                                      "    os._exit(0)\n"
                                      "threading.Thread(target=watch_parent, daemon=True).start()\n"
                                      "from pyftpdlib.authorizers import DummyAuthorizer\n"
                                      "from pyftpdlib.handlers import FTPHandler\n"
                                      "from pyftpdlib.log import config_logging\n"
                                      "from pyftpdlib.servers import FTPServer\n"
                                      "root, user, password = sys.argv[1:4]\n"
                                      "authorizer = DummyAuthorizer()\n"
                                      "authorizer.add_user(user, password, root, perm='elradfmw')\n"
                                      "FTPHandler.authorizer = authorizer\n"
                                      "FTPHandler.auth_failed_timeout = 0\n"
                                      "config_logging(level=logging.WARNING)\n"
                                      "server = FTPServer(('127.0.0.1', 0), FTPHandler)\n"
                                      "print(server.socket.getsockname()[1], flush=True)\n"
                                      "server.serve_forever()\n";

std::string Python() {
    const char* python = std::getenv("VADOVERU_PYTHON");
    return python && *python ? python : "python";
}

// A Linux Python under Wine sees the served folder by its Linux name, which Wine tells.
std::string ServedFolder(const std::string& root) {
    using UnixName = char* (*)(const wchar_t*);
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName || Python().front() != '/')
        return root;
    std::wstring wide(root.begin(), root.end());
    char* name = unixName(wide.c_str());
    if (!name)
        return root;
    std::string result(name);
    ::HeapFree(::GetProcessHeap(), 0, name);
    return result;
}

// One argument quoted by the rules that Windows programs (and Wine, for a Linux program) split by.
std::string Quoted(const std::string& argument) {
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

} // namespace

FtpServer::FtpServer(const std::string& root, const std::string& user, const std::string& password) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, inRead = nullptr, inWrite = nullptr;
    if (!::CreatePipe(&outRead, &outWrite, &inherit, 0) || !::CreatePipe(&inRead, &inWrite, &inherit, 0))
        throw std::runtime_error("CreatePipe failed");
    ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inRead;
    startup.hStdOutput = outWrite;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    std::string command = Quoted(Python()) + " -c " + Quoted(kServerScript) + " " +
                          Quoted(ServedFolder(root)) + " " + Quoted(user) + " " + Quoted(password);
    PROCESS_INFORMATION process{};
    const BOOL started = ::CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                          nullptr, nullptr, &startup, &process);
    const DWORD error = ::GetLastError();
    ::CloseHandle(outWrite);
    ::CloseHandle(inRead);
    if (!started) {
        ::CloseHandle(outRead);
        ::CloseHandle(inWrite);
        throw std::runtime_error("cannot start " + Python() + " (error " + std::to_string(error) + ")");
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    pid_ = static_cast<pid_t>(process.dwProcessId);
    lifeline_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(inWrite), _O_WRONLY);

    // The port line; a server that cannot start closes its output.
    std::string line;
    char buffer[64];
    DWORD n = 0;
    while (line.find('\n') == std::string::npos && ::ReadFile(outRead, buffer, sizeof buffer, &n, nullptr) &&
           n > 0)
        line.append(buffer, n);
    ::CloseHandle(outRead);
    port_ = std::atoi(line.c_str());
    if (port_ <= 0) {
        Stop();
        throw std::runtime_error("the FTP server (pyftpdlib under " + Python() + ") did not start");
    }
}

FtpServer::~FtpServer() {
    Stop();
}

// Closing its standard input ends the server; it is ended by force if it lingers.
void FtpServer::Stop() {
    if (lifeline_ >= 0)
        ::_close(lifeline_);
    lifeline_ = -1;
    if (HANDLE process = ::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid_))) {
        if (::WaitForSingleObject(process, 5000) != WAIT_OBJECT_0)
            ::TerminateProcess(process, 1);
        ::CloseHandle(process);
    }
}

} // namespace vadoveru::test
