#pragma once

// The system calls under the sockets of Socket.cpp, one small pair: POSIX (SocketCalls.cpp) and
// Winsock (win32/SocketCalls.cpp). Everything else about a socket (its ownership, the connect in two
// steps, the waits, what an error means to the FTP client) is Socket.cpp's, the same on every system.
//
// A socket is held as an int (-1: none). Calls that can fail return the system's error number, 0 on
// success; nothing here throws.

#include <cstddef>
#include <string>

namespace vadoveru::platform::socket_calls {

// Starts and ends the system's socket layer (Winsock needs it; POSIX has nothing to do). Start
// returns 0 or the error.
int StartLayer();
void EndLayer();

// The error numbers the socket logic raises by itself.
int InvalidArgumentError(); // a port outside 0..65535
int HostNotFoundError();    // an address that is not a dotted IPv4 address

// What an error number means where the logic must tell errors apart.
bool IsInterrupted(int error);   // the call was interrupted: try again
bool PeerGoneOnSend(int error);  // a send found the peer gone
bool ClosedOnReceive(int error); // a receive found the connection shut down or aborted
enum class Known {
    Other,
    HostNotFound,
    Refused,
    TimedOut,
    Reset,
    Aborted,
    HostUnreachable,
    NetworkUnreachable,
    AddressInUse,
    AddressNotAvailable
};
Known Classify(int error);
std::string SystemText(int error); // the system's own text for an error, without a final full stop

bool IsDottedAddress(const std::string& host);
// The dotted address of a host name, into *address.
int Resolve(const std::string& host, std::string* address);

// A new blocking TCP socket (IPv4), not inherited by child processes, into *fd.
int Open(int* fd);
void Close(int fd);
void SetBlocking(int fd, bool blocking);
void SetNoDelay(int fd);

// Starts a connect on a non-blocking socket; a connect in progress (or interrupted, which goes on by
// itself) is success.
int StartConnect(int fd, const std::string& address, int port);
// Waits up to waitMs (< 0: without limit) until a connect started on fd has ended, well or not;
// *ended says whether it did.
int WaitConnect(int fd, int waitMs, bool* ended);
// The outcome of a connect that has ended: 0 or the error that ended it.
int ConnectError(int fd);
// Waits up to waitMs (< 0: without limit) until a receive would not block (or, on a listening
// socket, a connection waits); *ready says whether it came.
int WaitReadable(int fd, int waitMs, bool* ready);

int Listen(int fd, const std::string& address, int port, int backlog);
int Accept(int fd, int* accepted);
int LocalName(int fd, std::string* address, int* port);

// One send or receive call; *done is the number of bytes it moved (0 received: the peer closed).
int Send(int fd, const char* data, std::size_t size, std::size_t* done);
int Receive(int fd, char* buffer, std::size_t size, std::size_t* done);

} // namespace vadoveru::platform::socket_calls
