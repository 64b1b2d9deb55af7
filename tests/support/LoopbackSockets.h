#pragma once

// The few socket calls of the scripted FTP server, on loopback addresses only: POSIX sockets here
// (LoopbackSockets.cpp), Winsock in the Windows build (tests/windows/support/). Sockets are ints,
// -1 being none. Failures that the script cannot go on from raise std::runtime_error.

#include <cstddef>
#include <string>
#include <string_view>

namespace vadoveru::test::loopback {

// Held while a server lives: the socket layer is started with the first holder (Winsock needs it).
class SocketLayer {
public:
    SocketLayer();
    ~SocketLayer();
    SocketLayer(const SocketLayer&) = delete;
    SocketLayer& operator=(const SocketLayer&) = delete;
};

// Listens on a 127.0.0.0/8 address and a port the system chooses, which goes to port.
int Listen(const std::string& address, int& port);
int Accept(int listener);                          // -1 when it fails
int Connect(const std::string& address, int port); // -1 when it fails
// Sends every byte, or stops quietly when the peer has gone (the script then sees its close).
void SendAll(int fd, std::string_view bytes);
// Up to size bytes; 0 when the peer closed, below 0 on a failure.
long Receive(int fd, char* buffer, std::size_t size);
// Whether a Receive or Accept would not block, waiting up to timeoutMs.
bool Readable(int fd, int timeoutMs);
// Closes the socket; with reset the close is abortive (RST).
void Close(int fd, bool reset = false);
// "what: " and the system's last socket error.
std::string LastError(const char* what);

} // namespace vadoveru::test::loopback
