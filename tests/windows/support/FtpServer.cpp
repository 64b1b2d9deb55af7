// The real FTP server of the tests, started from a Windows program: pyftpdlib under the Python that
// VADOVERU_PYTHON names (scripts/test-windows gives Debian's /usr/bin/python3, which Wine starts as a
// Linux process), else "python" from the PATH.
#include "support/FtpServer.h"

#include <winsock2.h>

#include <windows.h>

#include <cstdlib>
#include <stdexcept>

#include "platform/win32/WideText.h"

namespace vadoveru::test {
namespace {

// Connects to the test's lifeline port (argv[4]), sends the port it listens on over that connection,
// then serves until stopped. A wrong password is answered at once. When the test closes the lifeline,
// or ends, even by a crash, the server ends too. (A socket rather than standard input and output: Wine
// hands no pipe to a Linux program.)
constexpr const char* kServerScript = "import logging, os, socket, sys, threading\n"
                                      "lifeline = socket.create_connection(('127.0.0.1', int(sys.argv[4])))\n"
                                      "def watch_test():\n"
                                      "    while lifeline.recv(1):\n"
                                      "        pass\n"
                                      "    os._exit(0)\n"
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
                                      "lifeline.sendall(b'%d\\n' % server.socket.getsockname()[1])\n"
                                      "threading.Thread(target=watch_test, daemon=True).start()\n"
                                      "server.serve_forever()\n";

constexpr DWORD kReadLimitMs = 10000;

std::string Python() {
    const char* python = std::getenv("VADOVERU_PYTHON");
    return python && *python ? python : "python";
}

// A Linux Python under Wine sees the served folder by its Linux name, which Wine tells.
std::string ServedFolder(const std::string& root) {
    using UnixName = char* (*)(const wchar_t*);
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName || Python().front() != '/')
        return root;
    const std::wstring wide = vadoveru::platform::win32::WideFromCp1252(root);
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
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0)
        throw std::runtime_error("WSAStartup failed");
    const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    if (listener == INVALID_SOCKET ||
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::closesocket(listener);
        ::WSACleanup();
        throw std::runtime_error("cannot open the FTP server's lifeline");
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::string command = Quoted(Python()) + " -c " + Quoted(kServerScript) + " " +
                          Quoted(ServedFolder(root)) + " " + Quoted(user) + " " + Quoted(password) + " " +
                          std::to_string(ntohs(address.sin_port));
    std::wstring wideCommand = vadoveru::platform::win32::WideFromCp1252(command);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, wideCommand.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                          nullptr, &startup, &process)) {
        const DWORD error = ::GetLastError();
        ::closesocket(listener);
        ::WSACleanup();
        throw std::runtime_error("cannot start " + Python() + " (error " + std::to_string(error) + ")");
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    pid_ = static_cast<pid_t>(process.dwProcessId);

    // The server connects within seconds and sends its port; one that cannot start never does.
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(listener, &ready);
    timeval limit{10, 0};
    SOCKET lifeline = INVALID_SOCKET;
    if (::select(0, &ready, nullptr, nullptr, &limit) == 1)
        lifeline = ::accept(listener, nullptr, nullptr);
    ::closesocket(listener);
    std::string line;
    if (lifeline != INVALID_SOCKET) {
        lifeline_ = static_cast<int>(lifeline);
        ::setsockopt(lifeline, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&kReadLimitMs),
                     sizeof kReadLimitMs);
        char buffer[64];
        int n = 0;
        while (line.find('\n') == std::string::npos && (n = ::recv(lifeline, buffer, sizeof buffer, 0)) > 0)
            line.append(buffer, static_cast<std::size_t>(n));
    }
    port_ = std::atoi(line.c_str());
    if (port_ <= 0) {
        Stop();
        throw std::runtime_error("the FTP server (pyftpdlib under " + Python() + ") did not start");
    }
}

FtpServer::~FtpServer() {
    Stop();
}

// Closing the lifeline ends the server.
void FtpServer::Stop() {
    if (lifeline_ >= 0)
        ::closesocket(static_cast<SOCKET>(lifeline_));
    lifeline_ = -1;
    ::WSACleanup();
}

} // namespace vadoveru::test
