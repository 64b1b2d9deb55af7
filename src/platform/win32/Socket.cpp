// Blocking TCP sockets over Winsock. Winsock is started by the first user of the socket layer and
// cleaned up by the last one.
#include "platform/Socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <mutex>

#include "platform/win32/SystemMessage.h"

namespace vadoveru::platform {
namespace {

// Guards layerUsers. SocketLayerUse's constructor and destructor and SocketLayerUsers all take it,
// so the count and the WSAStartup and WSACleanup calls stay in step across threads.
std::mutex layerLock;
// Counts the live SocketLayerUse objects: Winsock is started when this leaves 0 and cleaned up
// when it returns to 0.
int layerUsers = 0;

// The object keeps the socket in an int: Windows handles, sockets included, fit in 32 bits and are
// sign-extended back, as the system documents for handles shared with 32-bit code.
SOCKET Handle(int fd) {
    // Going through intptr_t sign-extends, so the int -1 becomes the all-ones value INVALID_SOCKET
    // again.
    return static_cast<SOCKET>(static_cast<std::intptr_t>(fd));
}

int LastError() {
    return ::WSAGetLastError();
}

sockaddr_in MakeAddress(const std::string& address, int port) {
    // Checked here because the u_short cast below would otherwise wrap, e.g. 65536 would become
    // port 0.
    if (port < 0 || port > 65535)
        throw EIdSocketError(WSAEINVAL);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = ::htons(static_cast<u_short>(port));
    // Only dotted IPv4 text is accepted. A host name fails with WSAHOST_NOT_FOUND, so names go
    // through ResolveHost first.
    if (::inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1)
        throw EIdSocketError(WSAHOST_NOT_FOUND);
    return sa;
}

int NewSocket() {
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        throw EIdSocketError(LastError());
    return static_cast<int>(s);
}

void SetBlocking(int fd, bool blocking) {
    u_long nonBlocking = blocking ? 0 : 1;
    ::ioctlsocket(Handle(fd), FIONBIO, &nonBlocking);
}

// Waits until the socket is readable (or, for a connect, writable or failed); false when the limit
// passed first. timeoutMs < 0 waits without limit. A failed connect is reported through *failed.
bool WaitFor(int fd, bool forConnect, int timeoutMs, bool* failed = nullptr) {
    fd_set ready, errors;
    FD_ZERO(&ready);
    FD_ZERO(&errors);
    FD_SET(Handle(fd), &ready);
    FD_SET(Handle(fd), &errors);
    // e.g. 2500 ms becomes 2 s and 500000 µs. The limit is not passed when timeoutMs is negative.
    timeval limit{timeoutMs / 1000, timeoutMs % 1000 * 1000};
    // Winsock ignores the first argument. For a connect, writable means it finished and the
    // exception set means it failed; otherwise only readability is watched.
    const int n = ::select(0, forConnect ? nullptr : &ready, forConnect ? &ready : nullptr,
                           forConnect ? &errors : nullptr, timeoutMs < 0 ? nullptr : &limit);
    if (n == SOCKET_ERROR)
        throw EIdSocketError(LastError());
    // This is meaningful only for a connect, since the exception set reaches select only then.
    if (failed)
        *failed = FD_ISSET(Handle(fd), &errors);
    return n > 0;
}

sockaddr_in LocalName(int fd) {
    sockaddr_in sa{};
    int length = sizeof sa;
    if (::getsockname(Handle(fd), reinterpret_cast<sockaddr*>(&sa), &length) != 0)
        throw EIdSocketError(LastError());
    return sa;
}

} // namespace

// Delegates so the message joins the number with SocketErrorText's wording, e.g. "Socket Error #
// 10061\r\nConnection refused."
EIdSocketError::EIdSocketError(int error) : EIdSocketError(error, SocketErrorText(error)) {}

EIdSocketError::EIdSocketError(int error, const std::string& text)
    : Exception("Socket Error # " + std::to_string(error) + "\r\n" + text), lastError_(error) {}

// Common connect and resolve errors get fixed texts. Any other code falls back to the system's
// message with a full stop added.
std::string SocketErrorText(int error) {
    switch (error) {
    case WSAHOST_NOT_FOUND:
    case WSANO_DATA:
    case WSANO_RECOVERY:
        return "Host not found.";
    case WSAECONNREFUSED:
        return "Connection refused.";
    case WSAETIMEDOUT:
        return "Connection timed out.";
    case WSAECONNRESET:
        return "Connection reset by peer.";
    case WSAECONNABORTED:
        return "Software caused connection abort.";
    case WSAEHOSTUNREACH:
        return "No route to host.";
    case WSAENETUNREACH:
        return "Network is unreachable.";
    case WSAEADDRINUSE:
        return "Address already in use.";
    case WSAEADDRNOTAVAIL:
        return "Cannot assign requested address.";
    default:
        return win32::SystemMessage(static_cast<std::uint32_t>(error)) + ".";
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
    // Only IPv4 stream addresses are asked for. A non-zero rc is thrown as the exception's error
    // number.
    const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0)
        throw EIdSocketError(rc);
    // Only the first address in the result list is used.
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof text);
    ::freeaddrinfo(found);
    return text;
}

SocketLayerUse::SocketLayerUse() {
    std::lock_guard<std::mutex> guard(layerLock);
    // Only the first user starts Winsock, asking for version 2.2. A failed start throws before the
    // count rises, so no cleanup is owed for it.
    if (layerUsers == 0) {
        WSADATA data{};
        if (const int rc = ::WSAStartup(MAKEWORD(2, 2), &data); rc != 0)
            throw EIdSocketError(rc);
    }
    ++layerUsers;
}

SocketLayerUse::~SocketLayerUse() {
    std::lock_guard<std::mutex> guard(layerLock);
    if (--layerUsers == 0)
        ::WSACleanup();
}

int SocketLayerUsers() {
    std::lock_guard<std::mutex> guard(layerLock);
    return layerUsers;
}

Socket::~Socket() {
    Close();
}

// The moved-from object gets -1, so its destructor closes nothing.
Socket::Socket(Socket&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

Socket& Socket::operator=(Socket&& other) noexcept {
    // A self-move is skipped, since Close would otherwise drop the very socket being kept.
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

// fd_ is -1 afterwards, so a second Close or the destructor does nothing.
void Socket::Close() {
    if (fd_ >= 0)
        ::closesocket(Handle(fd_));
    fd_ = -1;
}

// A timeoutMs of 0 or less waits without limit. On timeout, the socket is closed by s's destructor
// as the exception leaves.
Socket Socket::Connect(const std::string& address, int port, int timeoutMs) {
    Socket s = BeginConnect(address, port);
    if (!s.FinishConnect(timeoutMs > 0 ? timeoutMs : -1))
        throw EIdConnectTimeout();
    return s;
}

Socket Socket::BeginConnect(const std::string& address, int port) {
    const sockaddr_in sa = MakeAddress(address, port);
    Socket s(NewSocket());
    // The socket is made non-blocking so that connect returns at once and FinishConnect can bound
    // the wait with select.
    SetBlocking(s.fd_, false);
    // WSAEWOULDBLOCK means the connect is under way, not that it failed.
    if (::connect(Handle(s.fd_), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 &&
        LastError() != WSAEWOULDBLOCK)
        throw EIdSocketError(LastError());
    return s;
}

// Returns false while the connect is still pending, so the caller can wait again. Success puts the
// socket back into blocking mode.
bool Socket::FinishConnect(int waitMs) {
    bool failed = false;
    if (!WaitFor(fd_, true, waitMs, &failed))
        return false;
    if (failed) {
        int error = 0;
        int length = sizeof error;
        ::getsockopt(Handle(fd_), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
        // A failed connect whose SO_ERROR reads 0 is reported as refused.
        throw EIdSocketError(error != 0 ? error : WSAECONNREFUSED);
    }
    SetBlocking(fd_, true);
    const BOOL one = TRUE;
    ::setsockopt(Handle(fd_), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    return true;
}

Socket Socket::Listen(const std::string& address, int port, int backlog) {
    const sockaddr_in sa = MakeAddress(address, port);
    Socket s(NewSocket());
    // If bind fails, listen is not tried. The failing call's error is thrown, and s closes the
    // socket on the way out.
    if (::bind(Handle(s.fd_), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 ||
        ::listen(Handle(s.fd_), backlog) != 0)
        throw EIdSocketError(LastError());
    return s;
}

Socket Socket::Accept() const {
    // Only WSAEINTR is retried; any other failure throws.
    for (;;) {
        const SOCKET accepted = ::accept(Handle(fd_), nullptr, nullptr);
        if (accepted != INVALID_SOCKET)
            return Socket(static_cast<int>(accepted));
        if (LastError() != WSAEINTR)
            throw EIdSocketError(LastError());
    }
}

std::string Socket::LocalAddress() const {
    const sockaddr_in sa = LocalName(fd_);
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &sa.sin_addr, text, sizeof text);
    return text;
}

int Socket::LocalPort() const {
    return ::ntohs(LocalName(fd_).sin_port);
}

void Socket::Send(std::string_view data) const {
    while (!data.empty()) {
        // Each send may take only part of the data, and its length is capped at INT_MAX. The loop
        // sends whatever is left.
        const int n = ::send(Handle(fd_), data.data(),
                             static_cast<int>(std::min<std::size_t>(data.size(), INT_MAX)), 0);
        if (n == SOCKET_ERROR) {
            const int error = LastError();
            if (error == WSAEINTR)
                continue;
            // A reset, an abort or a shut-down socket counts as the peer closing, not as a socket
            // error.
            if (error == WSAECONNRESET || error == WSAECONNABORTED || error == WSAESHUTDOWN)
                throw EIdConnClosedGracefully();
            throw EIdSocketError(error);
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::size_t Socket::Receive(char* buffer, std::size_t size, int timeoutMs) const {
    // With a positive limit, the wait comes first, so recv runs only once data or a close is
    // pending. A limit of 0 or less blocks in recv.
    if (timeoutMs > 0 && !WaitFor(fd_, false, timeoutMs))
        throw EIdReadTimeout();
    for (;;) {
        const int n = ::recv(Handle(fd_), buffer, static_cast<int>(std::min<std::size_t>(size, INT_MAX)), 0);
        // A result of 0 means the peer closed the connection in order.
        if (n >= 0)
            return static_cast<std::size_t>(n);
        const int error = LastError();
        // A connection the peer shut down or aborted ends like a closed one.
        if (error == WSAESHUTDOWN || error == WSAECONNABORTED)
            return 0;
        if (error != WSAEINTR)
            throw EIdSocketError(error);
    }
}

// A negative waitMs waits without limit. The result is false when the limit passed with nothing to
// read.
bool Socket::WaitReadable(int waitMs) const {
    return WaitFor(fd_, false, waitMs);
}

} // namespace vadoveru::platform
