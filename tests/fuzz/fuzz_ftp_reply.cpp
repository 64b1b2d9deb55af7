// Replies read over a real TCP connection on 127.0.0.1: a server thread sends the input as it stands
// and closes its side; the client opens a session as the update run does (greeting, USER/PASS, TYPE,
// SYST), enters the folder and asks sizes until the replies run out. The first input bytes choose the
// client's MaxLineLength (every value from 1 to 70000), MaxLineAction and receive block size.
#include <fuzzer/FuzzedDataProvider.h>

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "core/Exception.h"
#include "ftp/DataAddress.h"
#include "ftp/IdFTP.h"

namespace {

int listener = -1;
int listenerPort = 0;

// The server's half: send everything, close the sending side, then read until the client closes.
void Serve(const std::string& replies) {
    const int peer = ::accept(listener, nullptr, nullptr);
    if (peer < 0)
        return;
    for (std::size_t sent = 0; sent < replies.size();) {
        const ssize_t n = ::send(peer, replies.data() + sent, replies.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break; // the client gave up early
        sent += static_cast<std::size_t>(n);
    }
    ::shutdown(peer, SHUT_WR);
    char sink[4096];
    while (::recv(peer, sink, sizeof sink, 0) > 0) {
    }
    ::close(peer);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 4) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        __builtin_trap();
    listenerPort = ntohs(address.sin_port);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vadoveru;
    FuzzedDataProvider input(data, size);
    ftp::TIdFTP client;
    client.MaxLineLength = input.ConsumeIntegralInRange<int>(1, 70000);
    client.MaxLineAction = input.ConsumeBool() ? ftp::maSplit : ftp::maException;
    client.RecvBufferSize = input.ConsumeBool() ? 32768 : input.ConsumeIntegralInRange<int>(1, 64);
    client.ReadTimeout = 10000; // only a broken harness waits that long
    client.Host = "127.0.0.1";
    client.Port = listenerPort;
    client.Username = "lumbrano";
    client.Password = "secret";
    const std::string replies = input.ConsumeRemainingBytesAsString();

    std::thread server(Serve, replies);
    try {
        client.OpenSession(true, 10000);
        client.EnterFolder("Lumbrano");
        for (int i = 0; i < 64; ++i) {
            (void)client.QuerySize("Lumbrano.rar");
            const ftp::TIdRFCReply& reply = client.LastReply();
            try {
                (void)ftp::ParsePasvReply(reply.Text.empty() ? std::string() : reply.Text.front());
            } catch (const Exception&) {
            }
        }
    } catch (const Exception&) {
        // Every failure the client reports is an Exception with its message.
    }
    client.CloseSession();
    server.join();
    return 0;
}
