// The scripted FTP server's socket calls on Winsock.
#include "support/LoopbackSockets.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <stdexcept>

namespace vadoveru::test::loopback {
namespace {

// The shared server code keeps sockets as ints. Handle and Fd convert between those ints and
// Winsock's SOCKET, and Fd maps INVALID_SOCKET to -1 so callers can test fd < 0 as on POSIX.
SOCKET Handle(int fd) {
    return static_cast<SOCKET>(fd);
}

int Fd(SOCKET s) {
    return s == INVALID_SOCKET ? -1 : static_cast<int>(s); // Winsock's handles fit an int
}

sockaddr_in LoopbackAddress(const std::string& address, int port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<u_short>(port));
    if (::inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1 || (ntohl(sa.sin_addr.s_addr) >> 24) != 127)
        throw std::runtime_error("not a loopback address: " + address);
    return sa;
}

} // namespace

// Winsock 2.2 is started for as long as this object lives, and the destructor releases it.
SocketLayer::SocketLayer() {
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0)
        throw std::runtime_error("WSAStartup failed");
}

SocketLayer::~SocketLayer() {
    ::WSACleanup();
}

int Listen(const std::string& address, int& port) {
    // Port 0 lets the system choose a free port, and getsockname then reads the chosen one back
    // into port.
    sockaddr_in sa = LoopbackAddress(address, 0);
    const int fd = Fd(::socket(AF_INET, SOCK_STREAM, 0));
    int len = sizeof sa;
    if (fd < 0 || ::bind(Handle(fd), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        ::listen(Handle(fd), 4) != 0 ||
        ::getsockname(Handle(fd), reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        throw std::runtime_error(LastError("listen"));
    port = ntohs(sa.sin_port);
    return fd;
}

int Accept(int listener) {
    return Fd(::accept(Handle(listener), nullptr, nullptr));
}

int Connect(const std::string& address, int port) {
    const sockaddr_in sa = LoopbackAddress(address, port);
    const int fd = Fd(::socket(AF_INET, SOCK_STREAM, 0));
    // A failed connect closes the new socket and returns -1, as a failed socket() does through Fd.
    if (fd >= 0 && ::connect(Handle(fd), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
        ::closesocket(Handle(fd));
        return -1;
    }
    return fd;
}

void SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // send may take only part of the bytes, so the loop drops what was sent. It stops quietly
        // on zero or error, and each call is capped at INT_MAX because its length is an int.
        const int n = ::send(Handle(fd), bytes.data(),
                             static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX)), 0);
        if (n <= 0)
            return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

long Receive(int fd, char* buffer, std::size_t size) {
    return ::recv(Handle(fd), buffer, static_cast<int>(std::min<std::size_t>(size, INT_MAX)), 0);
}

bool Readable(int fd, int timeoutMs) {
    // True when data or a closed peer is waiting within timeoutMs. False on timeout or on error.
    WSAPOLLFD p{Handle(fd), POLLIN, 0};
    return ::WSAPoll(&p, 1, timeoutMs) > 0;
}

void Close(int fd, bool reset) {
    if (reset) {
        // A linger time of zero makes closesocket reset the connection, discarding unsent data,
        // instead of closing it gracefully.
        const linger abortive{1, 0};
        ::setsockopt(Handle(fd), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abortive),
                     sizeof abortive);
    }
    ::closesocket(Handle(fd));
}

std::string LastError(const char* what) {
    return std::string(what) + ": Winsock error " + std::to_string(::WSAGetLastError());
}

} // namespace vadoveru::test::loopback
