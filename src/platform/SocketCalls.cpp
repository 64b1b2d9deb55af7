// The socket system calls over POSIX.
#include "platform/SocketCalls.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vadoveru::platform::socket_calls {
namespace {

// Applies the shared convention: 0, or errno from the call that just failed. It must run before
// anything else can change errno.
int Result(bool ok) {
    return ok ? 0 : errno;
}

sockaddr_in Address(const std::string& address, int port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    // NewSocketFor's range check keeps this cast from wrapping.
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    return sa;
}

// Retries when a signal interrupts the wait. n of 0 means the time passed. A positive n means the
// event came, or an error or hang-up, which poll always reports; that is how a failed connect also
// ends WaitConnect.
int Poll(int fd, short events, int waitMs, bool* ready) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, waitMs);
        if (n >= 0) {
            *ready = n > 0;
            return 0;
        }
        if (errno != EINTR)
            return errno;
    }
}

} // namespace

// POSIX needs no layer set-up, so start always succeeds and end does nothing.
int StartLayer() {
    return 0;
}

void EndLayer() {}

int InvalidArgumentError() {
    return EINVAL;
}

int HostNotFoundError() {
    // A getaddrinfo code, so SystemText gives gai_strerror's text and Classify calls it
    // HostNotFound.
    return EAI_NONAME;
}

bool IsInterrupted(int error) {
    return error == EINTR;
}

bool PeerGoneOnSend(int error) {
    // EPIPE arrives as an error, not a signal, because Send passes MSG_NOSIGNAL.
    return error == EPIPE || error == ECONNRESET;
}

bool ClosedOnReceive(int error) {
    return error == ESHUTDOWN || error == ECONNABORTED;
}

Known Classify(int error) {
    switch (error) {
    case EAI_NONAME:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
    case EAI_FAIL:
        return Known::HostNotFound;
    case ECONNREFUSED:
        return Known::Refused;
    case ETIMEDOUT:
        return Known::TimedOut;
    case ECONNRESET:
        return Known::Reset;
    case ECONNABORTED:
        return Known::Aborted;
    case EHOSTUNREACH:
        return Known::HostUnreachable;
    case ENETUNREACH:
        return Known::NetworkUnreachable;
    case EADDRINUSE:
        return Known::AddressInUse;
    case EADDRNOTAVAIL:
        return Known::AddressNotAvailable;
    default:
        return Known::Other;
    }
}

// Name resolution errors (EAI_*) are negative, system errors positive.
std::string SystemText(int error) {
    return error < 0 ? ::gai_strerror(error) : std::strerror(error);
}

bool IsDottedAddress(const std::string& host) {
    in_addr a{};
    return ::inet_pton(AF_INET, host.c_str(), &a) == 1;
}

int Resolve(const std::string& host, std::string* address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // Only the first IPv4 result is used. EAI_SYSTEM means the real failure is in errno, which is
    // returned so it reads as a system error.
    if (const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found); rc != 0)
        return rc == EAI_SYSTEM ? errno : rc;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof text);
    ::freeaddrinfo(found);
    *address = text;
    return 0;
}

int Open(int* fd) {
    *fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return Result(*fd >= 0);
}

void Close(int fd) {
    ::close(fd);
}

void SetBlocking(int fd, bool blocking) {
    // Reads the flags first so that only O_NONBLOCK changes.
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
}

void SetNoDelay(int fd) {
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

int StartConnect(int fd, const std::string& address, int port) {
    const sockaddr_in sa = Address(address, port);
    // EINPROGRESS is the normal answer of a non-blocking connect, and an interrupted connect goes
    // on by itself, so both count as started.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0 || errno == EINPROGRESS ||
        errno == EINTR)
        return 0;
    return errno;
}

int WaitConnect(int fd, int waitMs, bool* ended) {
    return Poll(fd, POLLOUT, waitMs, ended);
}

int ConnectError(int fd) {
    int error = 0;
    socklen_t length = sizeof error;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
    return error;
}

int WaitReadable(int fd, int waitMs, bool* ready) {
    return Poll(fd, POLLIN, waitMs, ready);
}

int Listen(int fd, const std::string& address, int port, int backlog) {
    const sockaddr_in sa = Address(address, port);
    // The && stops at the first failure, so errno comes from whichever of bind or listen failed.
    return Result(::bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0 &&
                  ::listen(fd, backlog) == 0);
}

int Accept(int fd, int* accepted) {
    *accepted = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    return Result(*accepted >= 0);
}

int LocalName(int fd, std::string* address, int* port) {
    sockaddr_in sa{};
    socklen_t length = sizeof sa;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &length) != 0)
        return errno;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &sa.sin_addr, text, sizeof text);
    *address = text;
    *port = ntohs(sa.sin_port);
    return 0;
}

int Send(int fd, const char* data, std::size_t size, std::size_t* done) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    *done = n > 0 ? static_cast<std::size_t>(n) : 0;
    return Result(n >= 0);
}

int Receive(int fd, char* buffer, std::size_t size, std::size_t* done) {
    const ssize_t n = ::recv(fd, buffer, size, 0);
    *done = n > 0 ? static_cast<std::size_t>(n) : 0;
    return Result(n >= 0);
}

} // namespace vadoveru::platform::socket_calls
