#pragma once

// The socket object of a connection. It resolves and connects, raising hsResolving and
// hsConnecting as their sender, with the status handler its connection hands over.

#include <string>
#include <utility>

#include "ftp/Events.h"
#include "platform/Socket.h"

namespace vadoveru::ftp {

class SocketHandle : public TIdComponent {
public:
    SocketHandle() = default;
    explicit SocketHandle(platform::Socket socket) : Socket(std::move(socket)) {}

    // Resolves host unless it is a dotted address, then starts the connect without waiting for it
    // (Socket.FinishConnect completes it).
    void BeginConnect(const std::string& host, int port);

    platform::Socket Socket;
    std::string Address; // the dotted address Connect reached (empty for an accepted socket)
};

} // namespace vadoveru::ftp
