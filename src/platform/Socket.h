#pragma once

// Blocking TCP sockets (IPv4) for the FTP client, and the socket-level error classes it raises.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/Exception.h"

namespace vadoveru::platform {

// A socket operation failed: "Socket Error # <number>" CR LF <text>, the number being the system's.
class EIdSocketError : public Exception {
public:
    explicit EIdSocketError(int error);
    EIdSocketError(int error, const std::string& text);
    int LastError() const { return lastError_; }

private:
    int lastError_;
};

// The peer closed the connection and nothing it sent is left to read.
class EIdConnClosedGracefully : public Exception {
public:
    EIdConnClosedGracefully() : Exception("Connection Closed Gracefully.") {}
};

class EIdNotConnected : public Exception {
public:
    EIdNotConnected() : Exception("Not Connected") {}
};

class EIdReadTimeout : public Exception {
public:
    EIdReadTimeout() : Exception("Read Timeout") {}
};

class EIdConnectTimeout : public Exception {
public:
    EIdConnectTimeout() : Exception("Connect timed out.") {}
};

// The server did not open the data connection it was asked for (active mode) in time.
class EIdAcceptTimeout : public Exception {
public:
    EIdAcceptTimeout() : Exception("Accept timed out.") {}
};

// The text that goes with a system error number ("Connection refused.", ...).
std::string SocketErrorText(int error);

// True for a dotted numeric address such as "192.168.0.5".
bool IsNumericAddress(std::string_view host);
// The dotted address of a host name. Raises EIdSocketError ("Host not found.") when it has none.
std::string ResolveHost(const std::string& host);

// The socket layer is set up while at least one user holds it; the count is process-wide and
// guarded by one lock. On POSIX systems there is nothing to set up, but the count is kept so a
// platform that needs start-up and clean-up has its place.
class SocketLayerUse {
public:
    SocketLayerUse();
    ~SocketLayerUse();
    SocketLayerUse(const SocketLayerUse&) : SocketLayerUse() {}
    SocketLayerUse& operator=(const SocketLayerUse&) { return *this; }
};
int SocketLayerUsers();

// One blocking TCP socket, closed when the object goes away.
class Socket {
public:
    Socket() = default;
    ~Socket();
    Socket(Socket&& other) noexcept;
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // Connects to a dotted address. timeoutMs <= 0 waits for the system's own answer; a positive
    // limit raises EIdConnectTimeout when the connection is not made in time.
    static Socket Connect(const std::string& address, int port, int timeoutMs);
    // A connect in two steps, so the caller can wait in slices: BeginConnect starts it without
    // waiting; FinishConnect waits up to waitMs (< 0: without limit) and says whether the connection
    // is made. A refused or failed connection raises EIdSocketError.
    static Socket BeginConnect(const std::string& address, int port);
    bool FinishConnect(int waitMs);
    // Listens on a dotted address; port 0 lets the system choose.
    static Socket Listen(const std::string& address, int port, int backlog);
    // Waits without limit for one incoming connection.
    Socket Accept() const;

    bool IsOpen() const { return fd_ >= 0; }
    void Close();

    std::string LocalAddress() const;
    int LocalPort() const;

    // Sends every byte. A peer that has gone raises EIdConnClosedGracefully.
    void Send(std::string_view data) const;
    // Waits for data (timeoutMs 0: without limit; otherwise EIdReadTimeout) and reads up to size
    // bytes. Returns 0 when the peer closed or shut down the connection.
    std::size_t Receive(char* buffer, std::size_t size, int timeoutMs) const;
    // True when a Receive would not block (data or the peer's close is waiting).
    bool Readable() const { return WaitReadable(0); }
    // Waits up to waitMs (< 0: without limit) until a Receive would not block, or, on a listening
    // socket, until a connection waits to be accepted; false when the time passed first.
    bool WaitReadable(int waitMs) const;

private:
    explicit Socket(int fd) : fd_(fd) {}
    int fd_ = -1;
};

} // namespace vadoveru::platform
