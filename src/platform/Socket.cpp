// Blocking TCP sockets, the same on every system; the system calls are behind SocketCalls.h.
#include "platform/Socket.h"

#include <mutex>

#include "platform/SocketCalls.h"

namespace vadoveru::platform {
namespace calls = socket_calls;
namespace {

// Counts the SocketLayerUse objects alive across all threads. The first one starts the system
// layer and the last one ends it, always under layerLock.
std::mutex layerLock;
int layerUsers = 0;

// Turns a socket_calls result into an exception: 0 passes, and any other number raises
// EIdSocketError with its text.
void Check(int error) {
    if (error != 0)
        throw EIdSocketError(error);
}

// A new socket for a dotted IPv4 address and a port; an address or port that cannot be one raises
// EIdSocketError before any socket is made.
int NewSocketFor(const std::string& address, int port) {
    // Checked here so a port that does not fit 16 bits never reaches the conversion to network
    // order. For example, 70000 raises the invalid-argument error.
    if (port < 0 || port > 65535)
        throw EIdSocketError(calls::InvalidArgumentError());
    // Only dotted IPv4 text is accepted. A host name must go through ResolveHost first, or the
    // host-not-found error is raised.
    if (!calls::IsDottedAddress(address))
        throw EIdSocketError(calls::HostNotFoundError());
    int fd = -1;
    Check(calls::Open(&fd));
    return fd;
}

} // namespace

// Takes the text from SocketErrorText. A refused connect gives "Socket Error # <number>", CR LF,
// then "Connection refused.".
EIdSocketError::EIdSocketError(int error) : EIdSocketError(error, SocketErrorText(error)) {}

EIdSocketError::EIdSocketError(int error, const std::string& text)
    : Exception("Socket Error # " + std::to_string(error) + "\r\n" + text), lastError_(error) {}

std::string SocketErrorText(int error) {
    // Known errors get fixed texts whatever the system's language. Any other error falls back to
    // the system text with a full stop added, since SystemText leaves it off.
    switch (calls::Classify(error)) {
    case calls::Known::HostNotFound:
        return "Host not found.";
    case calls::Known::Refused:
        return "Connection refused.";
    case calls::Known::TimedOut:
        return "Connection timed out.";
    case calls::Known::Reset:
        return "Connection reset by peer.";
    case calls::Known::Aborted:
        return "Software caused connection abort.";
    case calls::Known::HostUnreachable:
        return "No route to host.";
    case calls::Known::NetworkUnreachable:
        return "Network is unreachable.";
    case calls::Known::AddressInUse:
        return "Address already in use.";
    case calls::Known::AddressNotAvailable:
        return "Cannot assign requested address.";
    case calls::Known::Other:
        break;
    }
    return calls::SystemText(error) + ".";
}

bool IsNumericAddress(std::string_view host) {
    return calls::IsDottedAddress(std::string(host));
}

std::string ResolveHost(const std::string& host) {
    std::string address;
    Check(calls::Resolve(host, &address));
    return address;
}

SocketLayerUse::SocketLayerUse() {
    std::lock_guard<std::mutex> guard(layerLock);
    // The check and the increment share the lock, so two first users cannot both start the layer.
    // A failed start throws before the count rises, and no destructor runs for it.
    if (layerUsers == 0)
        Check(calls::StartLayer());
    ++layerUsers;
}

SocketLayerUse::~SocketLayerUse() {
    std::lock_guard<std::mutex> guard(layerLock);
    if (--layerUsers == 0)
        calls::EndLayer();
}

int SocketLayerUsers() {
    std::lock_guard<std::mutex> guard(layerLock);
    return layerUsers;
}

Socket::~Socket() {
    Close();
}

// The moved-from socket is left at -1, so its destructor closes nothing.
Socket::Socket(Socket&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

Socket& Socket::operator=(Socket&& other) noexcept {
    // Without the self-move check, Close would shut the descriptor about to be kept.
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

// Close can be called more than once: fd_ goes back to -1, so a later Close or the destructor does
// nothing.
void Socket::Close() {
    if (fd_ >= 0)
        calls::Close(fd_);
    fd_ = -1;
}

Socket Socket::Connect(const std::string& address, int port, int timeoutMs) {
    Socket s = BeginConnect(address, port);
    // A timeout of zero or less becomes -1, an unlimited wait. FinishConnect then returns only
    // with the connect's own outcome, and the timeout exception comes only from a positive limit.
    if (!s.FinishConnect(timeoutMs > 0 ? timeoutMs : -1))
        throw EIdConnectTimeout();
    return s;
}

Socket Socket::BeginConnect(const std::string& address, int port) {
    // The socket is non-blocking only while connecting, so the wait can have a limit. If
    // StartConnect fails, s's destructor closes the descriptor.
    Socket s(NewSocketFor(address, port));
    calls::SetBlocking(s.fd_, false);
    Check(calls::StartConnect(s.fd_, address, port));
    return s;
}

bool Socket::FinishConnect(int waitMs) {
    bool ended = false;
    Check(calls::WaitConnect(fd_, waitMs, &ended));
    if (!ended)
        return false;
    // An ended connect may still have failed, for example refused, so its outcome is raised first.
    // Then blocking is restored and Nagle's delay is turned off so short commands leave at once.
    Check(calls::ConnectError(fd_));
    calls::SetBlocking(fd_, true);
    calls::SetNoDelay(fd_);
    return true;
}

Socket Socket::Listen(const std::string& address, int port, int backlog) {
    Socket s(NewSocketFor(address, port));
    Check(calls::Listen(s.fd_, address, port, backlog));
    return s;
}

Socket Socket::Accept() const {
    for (;;) {
        int accepted = -1;
        // An interrupted accept is retried; any other failure raises.
        const int error = calls::Accept(fd_, &accepted);
        if (error == 0)
            return Socket(accepted);
        if (!calls::IsInterrupted(error))
            throw EIdSocketError(error);
    }
}

std::string Socket::LocalAddress() const {
    std::string address;
    int port = 0;
    // LocalName is asked afresh each time. After Listen with port 0, LocalPort gives the port the
    // system chose.
    Check(calls::LocalName(fd_, &address, &port));
    return address;
}

int Socket::LocalPort() const {
    std::string address;
    int port = 0;
    Check(calls::LocalName(fd_, &address, &port));
    return port;
}

void Socket::Send(std::string_view data) const {
    // A send may move only part of the data, so the loop sends the rest from where it stopped.
    // With 10 bytes and 4 sent, 6 remain.
    while (!data.empty()) {
        std::size_t sent = 0;
        if (const int error = calls::Send(fd_, data.data(), data.size(), &sent); error != 0) {
            if (calls::IsInterrupted(error))
                continue;
            if (calls::PeerGoneOnSend(error))
                throw EIdConnClosedGracefully();
            throw EIdSocketError(error);
        }
        data.remove_prefix(sent);
    }
}

std::size_t Socket::Receive(char* buffer, std::size_t size, int timeoutMs) const {
    // A positive timeout waits for data first. Zero or less goes straight to the blocking receive.
    if (timeoutMs > 0 && !WaitReadable(timeoutMs))
        throw EIdReadTimeout();
    for (;;) {
        std::size_t received = 0;
        const int error = calls::Receive(fd_, buffer, size, &received);
        if (error == 0)
            return received;
        // A connection the peer shut down or aborted ends like a closed one.
        if (calls::ClosedOnReceive(error))
            return 0;
        if (!calls::IsInterrupted(error))
            throw EIdSocketError(error);
    }
}

bool Socket::WaitReadable(int waitMs) const {
    bool ready = false;
    Check(calls::WaitReadable(fd_, waitMs, &ready));
    return ready;
}

} // namespace vadoveru::platform
