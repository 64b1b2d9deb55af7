#include "support/LoopbackSockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace vadoveru::test::loopback {
namespace {

sockaddr_in LoopbackAddress(const std::string& address, int port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1 || (ntohl(sa.sin_addr.s_addr) >> 24) != 127)
        throw std::runtime_error("not a loopback address: " + address);
    return sa;
}

} // namespace

SocketLayer::SocketLayer() = default;
SocketLayer::~SocketLayer() = default;

int Listen(const std::string& address, int& port) {
    // Port 0 lets the system pick a free port, and getsockname then reads the chosen one back into
    // sa.
    sockaddr_in sa = LoopbackAddress(address, 0);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    socklen_t len = sizeof sa;
    // Any failing step throws with the errno text; the backlog of 4 is enough for the few
    // connections a script makes.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        throw std::runtime_error(LastError("listen"));
    port = ntohs(sa.sin_port);
    return fd;
}

int Accept(int listener) {
    return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

int Connect(const std::string& address, int port) {
    const sockaddr_in sa = LoopbackAddress(address, port);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // If socket itself failed, fd is already -1 and is returned as is. A failed connect closes the
    // socket and returns -1.
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a send to a vanished peer into an error return instead of SIGPIPE,
        // which ends the loop quietly.
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

long Receive(int fd, char* buffer, std::size_t size) {
    return static_cast<long>(::recv(fd, buffer, size, 0));
}

bool Readable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

void Close(int fd, bool reset) {
    if (reset) {
        // Linger on with a zero timeout makes close drop unsent data and send RST instead of FIN.
        const linger abortive{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    }
    ::close(fd);
}

std::string LastError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

} // namespace vadoveru::test::loopback
