// Winsock under the socket layer: start-up and clean-up by the user count, and its error numbers.
#include <gtest/gtest.h>

#include <winsock2.h>

#include <string>
#include <vector>

#include "ftp/IdFTP.h"
#include "platform/Socket.h"

using namespace vadoveru;
using namespace vadoveru::ftp;
using platform::Socket;

// SocketLayerUse and TIdFTP each count as one user; Winsock starts with the first user and is
// cleaned up after the last.
TEST(Sockets, WinsockRunsFromTheFirstUserToTheLast) {
    // No earlier test may leave a user behind.
    ASSERT_EQ(platform::SocketLayerUsers(), 0);
    {
        platform::SocketLayerUse layer;
        {
            TIdFTP ftp;
            // The scoped layer plus the FTP client make two.
            EXPECT_EQ(platform::SocketLayerUsers(), 2);
        }
        EXPECT_NO_THROW(Socket::Listen("127.0.0.1", 0, 1)); // still started
    }
    // With the last user gone, Winsock is cleaned up, so the next socket call must fail with
    // WSANOTINITIALISED.
    EXPECT_EQ(platform::SocketLayerUsers(), 0);
    try {
        Socket::Listen("127.0.0.1", 0, 1);
        ADD_FAILURE() << "a socket without Winsock";
    } catch (const platform::EIdSocketError& e) {
        EXPECT_EQ(e.LastError(), WSANOTINITIALISED);
    }
}

TEST(Sockets, ConnectFailuresCarryWinsockNumbersAndTexts) {
    platform::SocketLayerUse layer;
    // Port 0 lets the system pick a port; closing the listener leaves a port where nothing
    // listens, so a connect is refused.
    int freePort = 0;
    {
        const Socket probe = Socket::Listen("127.0.0.1", 0, 1);
        freePort = probe.LocalPort();
    }
    TIdFTP ftp;
    ftp.Host = "127.0.0.1";
    ftp.Port = freePort;
    std::vector<std::string> statuses;
    ftp.OnStatus = [&](TIdComponent*, TIdStatus, const std::string& text) { statuses.push_back(text); };
    try {
        ftp.OpenSession(true, -1);
        FAIL() << "connected to a closed port";
    } catch (const platform::EIdSocketError& e) {
        EXPECT_EQ(e.LastError(), WSAECONNREFUSED);
        EXPECT_EQ(e.Message(), "Socket Error # 10061\r\nConnection refused.");
    }
    // The status texts come in this order even when the connect fails.
    EXPECT_EQ(statuses,
              (std::vector<std::string>{"Connecting to 127.0.0.1.", "Disconnecting.", "Disconnected."}));
    EXPECT_FALSE(ftp.IsConnected());

    // A listener whose queue is full leaves a connect unanswered.
    const Socket full = Socket::Listen("127.0.0.1", 0, 0);
    std::vector<Socket> waiting;
    try {
        // Connects of 200 ms each fill the queue; the first one that times out ends the loop.
        for (int i = 0; i < 8; ++i)
            waiting.push_back(Socket::Connect("127.0.0.1", full.LocalPort(), 200));
    } catch (const platform::EIdConnectTimeout&) {
    }
    ftp.Port = full.LocalPort();
    ftp.ReadTimeout = 1000;
    // With the queue full, the session's 200 ms connect must time out.
    EXPECT_THROW(ftp.OpenSession(true, 200), platform::EIdConnectTimeout);
}

TEST(Sockets, DataThenTheClose) {
    platform::SocketLayerUse layer;
    const Socket listener = Socket::Listen("127.0.0.1", 0, 1);
    const Socket client = Socket::Connect("127.0.0.1", listener.LocalPort(), 0);
    Socket server = listener.Accept();
    EXPECT_EQ(client.LocalAddress(), "127.0.0.1");
    char buffer[16];
    EXPECT_FALSE(client.Readable());
    // Nothing has been sent yet, so a receive with a 100 ms limit must time out.
    EXPECT_THROW(client.Receive(buffer, sizeof buffer, 100), platform::EIdReadTimeout);
    server.Send("abc");
    server.Close();
    std::string received;
    // Receive returns 0 only at the close, after all the data has come in.
    for (std::size_t n; (n = client.Receive(buffer, sizeof buffer, 5000)) > 0;)
        received.append(buffer, n);
    EXPECT_EQ(received, "abc");
    EXPECT_TRUE(client.Readable()); // the close waits to be read again
}
