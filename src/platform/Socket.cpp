#include "platform/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vadoveru::platform {
namespace {

std::mutex layerLock;
int layerUsers = 0;

sockaddr_in MakeAddress(const std::string& address, int port) {
    if (port < 0 || port > 65535)
        throw EIdSocketError(EINVAL);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1)
        throw EIdSocketError(EAI_NONAME);
    return sa;
}

int NewSocket() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw EIdSocketError(errno);
    return fd;
}

void SetBlocking(int fd, bool blocking) {
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
}

// Waits for the events; false when the limit passed first. timeoutMs < 0 waits without limit.
bool WaitFor(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, timeoutMs);
        if (n > 0)
            return true;
        if (n == 0)
            return false;
        if (errno != EINTR)
            throw EIdSocketError(errno);
    }
}

sockaddr_in LocalName(int fd) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        throw EIdSocketError(errno);
    return sa;
}

} // namespace

EIdSocketError::EIdSocketError(int error) : EIdSocketError(error, SocketErrorText(error)) {}

EIdSocketError::EIdSocketError(int error, const std::string& text)
    : Exception("Socket Error # " + std::to_string(error) + "\r\n" + text), lastError_(error) {}

std::string SocketErrorText(int error) {
    switch (error) {
    case EAI_NONAME:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
    case EAI_FAIL:
        return "Host not found.";
    case ECONNREFUSED:
        return "Connection refused.";
    case ETIMEDOUT:
        return "Connection timed out.";
    case ECONNRESET:
        return "Connection reset by peer.";
    case ECONNABORTED:
        return "Software caused connection abort.";
    case EHOSTUNREACH:
        return "No route to host.";
    case ENETUNREACH:
        return "Network is unreachable.";
    case EADDRINUSE:
        return "Address already in use.";
    case EADDRNOTAVAIL:
        return "Cannot assign requested address.";
    default:
        return std::string(error < 0 ? ::gai_strerror(error) : std::strerror(error)) + ".";
    }
}

bool IsNumericAddress(std::string_view host) {
    in_addr a{};
    return ::inet_pton(AF_INET, std::string(host).c_str(), &a) == 1;
}

std::string ResolveHost(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0)
        throw EIdSocketError(rc == EAI_SYSTEM ? errno : rc);
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof text);
    ::freeaddrinfo(found);
    return text;
}

SocketLayerUse::SocketLayerUse() {
    std::lock_guard<std::mutex> guard(layerLock);
    ++layerUsers;
}

SocketLayerUse::~SocketLayerUse() {
    std::lock_guard<std::mutex> guard(layerLock);
    --layerUsers;
}

int SocketLayerUsers() {
    std::lock_guard<std::mutex> guard(layerLock);
    return layerUsers;
}

Socket::~Socket() {
    Close();
}

Socket::Socket(Socket&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void Socket::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

Socket Socket::Connect(const std::string& address, int port, int timeoutMs) {
    Socket s = BeginConnect(address, port);
    if (!s.FinishConnect(timeoutMs > 0 ? timeoutMs : -1))
        throw EIdConnectTimeout();
    return s;
}

Socket Socket::BeginConnect(const std::string& address, int port) {
    const sockaddr_in sa = MakeAddress(address, port);
    Socket s(NewSocket());
    SetBlocking(s.fd_, false);
    // A connect interrupted by a signal goes on by itself, like one in progress.
    if (::connect(s.fd_, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 && errno != EINPROGRESS &&
        errno != EINTR)
        throw EIdSocketError(errno);
    return s;
}

bool Socket::FinishConnect(int waitMs) {
    if (!WaitFor(fd_, POLLOUT, waitMs))
        return false;
    int error = 0;
    socklen_t len = sizeof error;
    ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &len);
    if (error != 0)
        throw EIdSocketError(error);
    SetBlocking(fd_, true);
    const int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return true;
}

Socket Socket::Listen(const std::string& address, int port, int backlog) {
    const sockaddr_in sa = MakeAddress(address, port);
    Socket s(NewSocket());
    if (::bind(s.fd_, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 ||
        ::listen(s.fd_, backlog) != 0)
        throw EIdSocketError(errno);
    return s;
}

Socket Socket::Accept() const {
    for (;;) {
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            return Socket(fd);
        if (errno != EINTR)
            throw EIdSocketError(errno);
    }
}

std::string Socket::LocalAddress() const {
    const sockaddr_in sa = LocalName(fd_);
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &sa.sin_addr, text, sizeof text);
    return text;
}

int Socket::LocalPort() const {
    return ntohs(LocalName(fd_).sin_port);
}

void Socket::Send(std::string_view data) const {
    while (!data.empty()) {
        const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EPIPE || errno == ECONNRESET)
                throw EIdConnClosedGracefully();
            throw EIdSocketError(errno);
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::size_t Socket::Receive(char* buffer, std::size_t size, int timeoutMs) const {
    if (timeoutMs > 0 && !WaitFor(fd_, POLLIN, timeoutMs))
        throw EIdReadTimeout();
    for (;;) {
        const ssize_t n = ::recv(fd_, buffer, size, 0);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        // A connection the peer shut down or aborted ends like a closed one.
        if (errno == ESHUTDOWN || errno == ECONNABORTED)
            return 0;
        if (errno != EINTR)
            throw EIdSocketError(errno);
    }
}

bool Socket::WaitReadable(int waitMs) const {
    return WaitFor(fd_, POLLIN, waitMs);
}

} // namespace vadoveru::platform
