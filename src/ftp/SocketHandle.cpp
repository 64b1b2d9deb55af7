#include "ftp/SocketHandle.h"

namespace vadoveru::ftp {

void SocketHandle::Connect(const std::string& host, int port, int timeoutMs) {
    std::string address = host;
    if (!platform::IsNumericAddress(host)) {
        RaiseStatus(hsResolving, host);
        address = platform::ResolveHost(host);
    }
    RaiseStatus(hsConnecting, address);
    Socket = platform::Socket::Connect(address, port, timeoutMs);
    Address = address;
}

} // namespace vadoveru::ftp
