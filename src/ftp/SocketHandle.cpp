/*
 * Starts a connect that does not wait for completion, resolving a host name first and reporting
 * each stage through the status event.
 */
#include "ftp/SocketHandle.h"

namespace vadoveru::ftp {

void SocketHandle::BeginConnect(const std::string& host, int port) {
    std::string address = host;
    if (!platform::IsNumericAddress(host)) {
        RaiseStatus(hsResolving, host);
        address = platform::ResolveHost(host);
    }
    RaiseStatus(hsConnecting, address);
    Socket = platform::Socket::BeginConnect(address, port);
    Address = address;
}

} // namespace vadoveru::ftp
