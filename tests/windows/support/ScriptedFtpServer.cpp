// The scripted FTP server of the tests as a Windows program, on Winsock.
#include "support/ScriptedFtpServer.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace vadoveru::test {
namespace {

// Bounds every Wait, so a silent client fails the script instead of hanging it.
constexpr auto kTimeLimit = std::chrono::seconds(10);

// Must be built right after the failing call, before another Winsock call replaces the last error.
std::runtime_error SystemError(const char* what) {
    return std::runtime_error(std::string(what) + ": Winsock error " + std::to_string(::WSAGetLastError()));
}

// Sockets are kept as int, as on POSIX systems; Winsock's handles fit.
int Socket() {
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, 0);
    // INVALID_SOCKET maps to -1, so every caller tests fd < 0.
    return s == INVALID_SOCKET ? -1 : static_cast<int>(s);
}

int Accept(int listener) {
    const SOCKET s = ::accept(static_cast<SOCKET>(listener), nullptr, nullptr);
    return s == INVALID_SOCKET ? -1 : static_cast<int>(s);
}

void CloseSocket(int fd) {
    ::closesocket(static_cast<SOCKET>(fd));
}

int ListenOnLoopback(int& port, const std::string& address = "127.0.0.1") {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    if (::inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1 || (ntohl(sa.sin_addr.s_addr) >> 24) != 127)
        throw std::runtime_error("not a loopback address: " + address);
    const int fd = Socket();
    int len = sizeof sa;
    const SOCKET s = static_cast<SOCKET>(fd);
    // sin_port is still zero from value-initialisation, so the system picks a free port, and
    // getsockname reads it back into sa.
    if (fd < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(s, 4) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        throw SystemError("listen");
    port = ntohs(sa.sin_port);
    return fd;
}

void SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const int n = ::send(static_cast<SOCKET>(fd), bytes.data(), static_cast<int>(bytes.size()), 0);
        if (n <= 0)
            return; // the client has gone; the script goes on and records its close
        // send may take only part of the buffer; the rest is sent on the next pass.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

} // namespace

ScriptedFtpServer::ScriptedFtpServer(std::function<void(Session&)> script) {
    WSADATA data;
    // Must come before any socket call; the destructor's WSACleanup balances it.
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0)
        throw std::runtime_error("WSAStartup failed");
    listener_ = ListenOnLoopback(port_);
    // The whole session runs on this thread, so the constructor returns as soon as it is
    // listening, with port_ already known.
    thread_ = std::thread([this, s = std::move(script)]() mutable { Run(std::move(s)); });
}

ScriptedFtpServer::~ScriptedFtpServer() {
    // Wait checks this flag between 50 ms polls, so the join below ends soon even if no client
    // ever connected.
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
    // Closed only after the join, because the thread may still be polling it.
    CloseSocket(listener_);
    ::WSACleanup();
}

std::vector<std::string> ScriptedFtpServer::Finish() {
    // After the join, received_ and failure_ are final, and the destructor later finds nothing to
    // join.
    if (thread_.joinable())
        thread_.join();
    std::lock_guard<std::mutex> guard(lock_);
    if (!failure_.empty())
        throw std::runtime_error("scripted FTP server: " + failure_);
    return received_;
}

void ScriptedFtpServer::Record(const std::string& line) {
    // Record runs on the server thread while Finish reads on the test's thread.
    std::lock_guard<std::mutex> guard(lock_);
    received_.push_back(line);
}

void ScriptedFtpServer::Wait(int fd, short events) {
    const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
    WSAPOLLFD p{static_cast<SOCKET>(fd), events, 0};
    // Any reported event ends the wait, including error or hang-up, so the caller's recv or accept
    // sees it.
    while (!stopping_ && std::chrono::steady_clock::now() < deadline) {
        p.revents = 0;
        if (::WSAPoll(&p, 1, 50) > 0)
            return;
    }
    // Reached both at the deadline and when stopping_ is set.
    throw std::runtime_error("the client kept the script waiting");
}

void ScriptedFtpServer::Run(std::function<void(Session&)> script) {
    // Built outside the try, so the cleanup after the catch runs whether or not the script threw.
    Session session(*this);
    try {
        // Exactly one control connection is accepted per server.
        Wait(listener_, POLLIN);
        session.control_ = Accept(listener_);
        if (session.control_ < 0)
            throw SystemError("accept");
        script(session);
    } catch (const std::exception& e) {
        std::lock_guard<std::mutex> guard(lock_);
        failure_ = e.what();
    }
    // Also frees a data listener that Passive opened but no transfer used.
    session.Close();
    if (session.dataListener_ >= 0)
        CloseSocket(session.dataListener_);
}

void ScriptedFtpServer::Session::Send(std::string_view line) {
    SendRaw(std::string(line) + "\r\n");
}

void ScriptedFtpServer::Session::SendRaw(std::string_view bytes) {
    SendAll(control_, bytes);
}

std::string ScriptedFtpServer::Session::Receive() {
    for (;;) {
        const std::size_t lf = pending_.find('\n');
        if (lf != std::string::npos) {
            // A CR is stripped only directly before the LF. With "USER x\r\nPASS" buffered, this
            // returns "USER x" and keeps "PASS" in pending_.
            std::string line = pending_.substr(0, lf > 0 && pending_[lf - 1] == '\r' ? lf - 1 : lf);
            pending_.erase(0, lf + 1);
            server_.Record(line);
            return line;
        }
        // After end of file, every call returns "<EOF>"; the marker is recorded only once, when
        // the end is first seen.
        if (eof_)
            return "<EOF>";
        server_.Wait(control_, POLLIN);
        char buffer[4096];
        // Zero is an orderly close and a negative value is an error; both are treated as end of
        // file.
        const int n = ::recv(static_cast<SOCKET>(control_), buffer, sizeof buffer, 0);
        if (n > 0) {
            pending_.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        eof_ = true;
        if (!pending_.empty()) // a last line without its end
            server_.Record(pending_);
        pending_.clear();
        server_.Record("<EOF>");
    }
}

// Reads the client's line before replying, so the reply always follows a command.
std::string ScriptedFtpServer::Session::Answer(std::string_view reply) {
    std::string line = Receive();
    Send(reply);
    return line;
}

void ScriptedFtpServer::Session::Passive(const std::string& listenAddress, const std::string& namedAddress) {
    int port = 0;
    // A second Passive replaces the earlier listener.
    if (dataListener_ >= 0)
        CloseSocket(dataListener_);
    dataListener_ = ListenOnLoopback(port, listenAddress);
    std::string fields = namedAddress.empty() ? listenAddress : namedAddress;
    for (char& c : fields)
        if (c == '.')
            c = ',';
    Send("227 Entering Passive Mode (" + fields + "," + std::to_string(port / 256) + "," +
         std::to_string(port % 256) + ")");
}

void ScriptedFtpServer::Session::Active(const std::string& portLine) {
    int h[4] = {}, p[2] = {};
    if (std::sscanf(portLine.c_str(), "PORT %d,%d,%d,%d,%d,%d", &h[0], &h[1], &h[2], &h[3], &p[0], &p[1]) !=
        6)
        throw std::runtime_error("not a PORT line: " + portLine);
    activeAddress_ = std::to_string(h[0]) + "." + std::to_string(h[1]) + "." + std::to_string(h[2]) + "." +
                     std::to_string(h[3]);
    activePort_ = p[0] * 256 + p[1];
}

int ScriptedFtpServer::Session::OpenDataConnection() {
    int fd = -1;
    // A pending Passive listener takes precedence. It accepts one connection and is then closed,
    // so each transfer needs its own Passive or Active.
    if (dataListener_ >= 0) {
        server_.Wait(dataListener_, POLLIN);
        fd = Accept(dataListener_);
        CloseSocket(dataListener_);
        dataListener_ = -1;
    } else {
        fd = Socket();
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(static_cast<std::uint16_t>(activePort_));
        ::inet_pton(AF_INET, activeAddress_.c_str(), &sa.sin_addr);
        if (fd >= 0 && ::connect(static_cast<SOCKET>(fd), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
            CloseSocket(fd);
            fd = -1;
        }
    }
    // Covers a failed accept, socket or connect alike.
    if (fd < 0)
        throw SystemError("data connection");
    return fd;
}

// After the bytes, keeps the connection open and discards whatever arrives until the client closes
// or errs, so the client never sees end of file from this side.
void ScriptedFtpServer::Session::StallData(std::string_view bytes) {
    const int fd = OpenDataConnection();
    SendAll(fd, bytes);
    char buffer[256];
    for (;;) {
        try {
            server_.Wait(fd, POLLIN);
        } catch (...) {
            // Closed before rethrowing, so a timeout leaves no open socket.
            CloseSocket(fd);
            throw;
        }
        if (::recv(static_cast<SOCKET>(fd), buffer, sizeof buffer, 0) <= 0)
            break;
    }
    CloseSocket(fd);
}

void ScriptedFtpServer::Session::SendData(std::string_view bytes, bool reset) {
    const int fd = OpenDataConnection();
    SendAll(fd, bytes);
    if (reset) {
        // Linger on with a zero timeout makes closesocket reset the connection instead of closing
        // it normally.
        const linger abortive{1, 0};
        ::setsockopt(static_cast<SOCKET>(fd), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abortive),
                     sizeof abortive);
    }
    CloseSocket(fd);
}

void ScriptedFtpServer::Session::Close() {
    if (control_ >= 0)
        CloseSocket(control_);
    // Set to -1, so a second Close does nothing.
    control_ = -1;
}

} // namespace vadoveru::test
