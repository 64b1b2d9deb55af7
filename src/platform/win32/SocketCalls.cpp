// The socket system calls over Winsock.
#include "platform/SocketCalls.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/win32/SystemMessage.h"

namespace vadoveru::platform::socket_calls {
namespace {

// The socket is kept in an int: Windows handles, sockets included, fit in 32 bits and are
// sign-extended back, as the system documents for handles shared with 32-bit code.
SOCKET Handle(int fd) {
    // Sign-extends through intptr_t, so the -1 used for "no socket" maps back to INVALID_SOCKET.
    return static_cast<SOCKET>(static_cast<std::intptr_t>(fd));
}

// The calls below return 0 on success or the Winsock error code. Callers sort these codes with
// helpers such as IsInterrupted and Classify.
int Result(bool ok) {
    return ok ? 0 : ::WSAGetLastError();
}

sockaddr_in Address(const std::string& address, int port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = ::htons(static_cast<u_short>(port));
    ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    return sa;
}

// Winsock lengths are int. A larger buffer is handled over repeated calls, at most INT_MAX bytes
// each.
int ClampedSize(std::size_t size) {
    return static_cast<int>(std::min<std::size_t>(size, INT_MAX));
}

// select() on one socket: for reading, or for a connect's end (writable: made; exception: failed).
int Select(int fd, bool forConnect, int waitMs, bool* ready) {
    fd_set ready_set, failed_set;
    FD_ZERO(&ready_set);
    FD_ZERO(&failed_set);
    FD_SET(Handle(fd), &ready_set);
    FD_SET(Handle(fd), &failed_set);
    // e.g. 1500 ms becomes 1 s and 500000 µs. A negative waitMs passes no limit and blocks.
    timeval limit{waitMs / 1000, waitMs % 1000 * 1000};
    const int n = ::select(0, forConnect ? nullptr : &ready_set, forConnect ? &ready_set : nullptr,
                           forConnect ? &failed_set : nullptr, waitMs < 0 ? nullptr : &limit);
    // On a select error, *ready is left untouched and the error code is returned.
    if (n == SOCKET_ERROR)
        return ::WSAGetLastError();
    *ready = n > 0;
    // *ready was set false when the limit passed with nothing ready.
    return 0;
}

} // namespace

// Asks for Winsock 2.2 and returns its error code, 0 on success. Each successful start is paired
// with one EndLayer.
int StartLayer() {
    WSADATA data{};
    return ::WSAStartup(MAKEWORD(2, 2), &data);
}

void EndLayer() {
    ::WSACleanup();
}

int InvalidArgumentError() {
    return WSAEINVAL;
}

int HostNotFoundError() {
    return WSAHOST_NOT_FOUND;
}

bool IsInterrupted(int error) {
    return error == WSAEINTR;
}

bool PeerGoneOnSend(int error) {
    return error == WSAECONNRESET || error == WSAECONNABORTED || error == WSAESHUTDOWN;
}

// WSAECONNRESET is not in this set, so a reset seen by recv stays an error, while PeerGoneOnSend
// counts it as the peer gone.
bool ClosedOnReceive(int error) {
    return error == WSAESHUTDOWN || error == WSAECONNABORTED;
}

// Sorts the codes that have their own wording into Known. Three different codes all mean the host
// was not found.
Known Classify(int error) {
    switch (error) {
    case WSAHOST_NOT_FOUND:
    case WSANO_DATA:
    case WSANO_RECOVERY:
        return Known::HostNotFound;
    case WSAECONNREFUSED:
        return Known::Refused;
    case WSAETIMEDOUT:
        return Known::TimedOut;
    case WSAECONNRESET:
        return Known::Reset;
    case WSAECONNABORTED:
        return Known::Aborted;
    case WSAEHOSTUNREACH:
        return Known::HostUnreachable;
    case WSAENETUNREACH:
        return Known::NetworkUnreachable;
    case WSAEADDRINUSE:
        return Known::AddressInUse;
    case WSAEADDRNOTAVAIL:
        return Known::AddressNotAvailable;
    default:
        return Known::Other;
    }
}

std::string SystemText(int error) {
    return win32::SystemMessage(static_cast<std::uint32_t>(error));
}

bool IsDottedAddress(const std::string& host) {
    in_addr a{};
    return ::inet_pton(AF_INET, host.c_str(), &a) == 1;
}

// Asks only for IPv4 stream addresses. On success, the first one found is written as dotted text;
// on failure, *address is left as it was.
int Resolve(const std::string& host, std::string* address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found); rc != 0)
        return rc;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof text);
    ::freeaddrinfo(found);
    *address = text;
    return 0;
}

// Winsock sockets are not inherited by the processes the program starts (it passes no handles).
int Open(int* fd) {
    // On failure, *fd is -1 and Result supplies the error code.
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    *fd = s == INVALID_SOCKET ? -1 : static_cast<int>(s);
    return Result(s != INVALID_SOCKET);
}

void Close(int fd) {
    ::closesocket(Handle(fd));
}

void SetBlocking(int fd, bool blocking) {
    u_long nonBlocking = blocking ? 0 : 1;
    ::ioctlsocket(Handle(fd), FIONBIO, &nonBlocking);
}

void SetNoDelay(int fd) {
    const BOOL one = TRUE;
    ::setsockopt(Handle(fd), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
}

// A non-blocking connect reports WSAEWOULDBLOCK while it is under way, which counts here as
// started. WaitConnect then waits for its end.
int StartConnect(int fd, const std::string& address, int port) {
    const sockaddr_in sa = Address(address, port);
    if (::connect(Handle(fd), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0)
        return 0;
    const int error = ::WSAGetLastError();
    return error == WSAEWOULDBLOCK ? 0 : error;
}

// *ended becomes true when the connect either finished or failed; ConnectError tells which.
int WaitConnect(int fd, int waitMs, bool* ended) {
    return Select(fd, true, waitMs, ended);
}

// A connect that failed is in select()'s exception set; its error is the socket's SO_ERROR.
int ConnectError(int fd) {
    int error = 0;
    int length = sizeof error;
    ::getsockopt(Handle(fd), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
    // A zero SO_ERROR alone does not settle it, so the exception set is polled without waiting. A
    // socket found there is reported as refused.
    if (error != 0)
        return error;
    fd_set failed;
    FD_ZERO(&failed);
    FD_SET(Handle(fd), &failed);
    timeval now{0, 0};
    return ::select(0, nullptr, nullptr, &failed, &now) > 0 ? WSAECONNREFUSED : 0;
}

int WaitReadable(int fd, int waitMs, bool* ready) {
    return Select(fd, false, waitMs, ready);
}

// If bind fails, listen is not tried. Result then returns the last error, which comes from
// whichever call failed.
int Listen(int fd, const std::string& address, int port, int backlog) {
    const sockaddr_in sa = Address(address, port);
    return Result(::bind(Handle(fd), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0 &&
                  ::listen(Handle(fd), backlog) == 0);
}

// *accepted is -1 on failure.
int Accept(int fd, int* accepted) {
    const SOCKET s = ::accept(Handle(fd), nullptr, nullptr);
    *accepted = s == INVALID_SOCKET ? -1 : static_cast<int>(s);
    return Result(s != INVALID_SOCKET);
}

// Writes the bound address as dotted text and the port in host byte order. Both outputs stay
// untouched if getsockname fails.
int LocalName(int fd, std::string* address, int* port) {
    sockaddr_in sa{};
    int length = sizeof sa;
    if (::getsockname(Handle(fd), reinterpret_cast<sockaddr*>(&sa), &length) != 0)
        return ::WSAGetLastError();
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &sa.sin_addr, text, sizeof text);
    *address = text;
    *port = ::ntohs(sa.sin_port);
    return 0;
}

// Makes one send call. *done may be less than size, so the caller loops over the rest; on error,
// *done is 0.
int Send(int fd, const char* data, std::size_t size, std::size_t* done) {
    const int n = ::send(Handle(fd), data, ClampedSize(size), 0);
    *done = n > 0 ? static_cast<std::size_t>(n) : 0;
    return Result(n != SOCKET_ERROR);
}

// A result of 0 with *done of 0 means the peer closed the connection. On error, *done is also 0.
int Receive(int fd, char* buffer, std::size_t size, std::size_t* done) {
    const int n = ::recv(Handle(fd), buffer, ClampedSize(size), 0);
    *done = n > 0 ? static_cast<std::size_t>(n) : 0;
    return Result(n != SOCKET_ERROR);
}

} // namespace vadoveru::platform::socket_calls
