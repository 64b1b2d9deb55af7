#pragma once

// A fake FTP server on 127.0.0.1 that plays one scripted conversation, for tests that need an exact
// or broken reply sequence no real server sends. The script runs on its own thread against one
// control connection; every line the client sends is recorded. Waits are limited to a few seconds,
// so a client that stalls makes the script fail instead of hanging the test.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vadoveru::test {
namespace loopback {
class SocketLayer;
}

class ScriptedFtpServer {
public:
    // What a script can do on the one connection it serves.
    class Session {
    public:
        void Send(std::string_view line);     // the line and CR LF
        void SendRaw(std::string_view bytes); // exactly these bytes
        // The next line the client sent, without CR LF; "<EOF>" once the client has closed.
        std::string Receive();
        // Receives a line and answers it with reply (a line); returns the line received.
        std::string Answer(std::string_view reply);
        // Whole lines that have arrived and not been taken by Receive yet, without waiting for more:
        // after a Receive, the lines that came in the same read as it.
        std::size_t LinesWaiting() const;
        // Passes the conversation on to a real server on 127.0.0.1 and its replies back, until the
        // client closes, recording every line the client sends. Lines that arrive together go on
        // together. The data connections go straight between the client and that server.
        void Relay(int serverPort);
        // Opens a data listener on a loopback address and sends "227 Entering Passive Mode
        // (h1,h2,h3,h4,p1,p2)" with its port and namedAddress (default: the listener's own address).
        // The address named is only written, never contacted by the server.
        void Passive(const std::string& listenAddress = "127.0.0.1", const std::string& namedAddress = "");
        // Takes the address of a received "PORT h1,h2,h3,h4,p1,p2" line for the next data connection
        // (closing a listener an earlier Passive opened).
        void Active(const std::string& portLine);
        // Opens the data connection (accepts it in passive mode, connects in active mode), sends the
        // bytes and closes it; with reset the close is abortive (RST).
        void SendData(std::string_view bytes, bool reset = false);
        // Opens the data connection and sends the bytes, then keeps it open and silent until the
        // client closes it.
        void StallData(std::string_view bytes);
        void Close(); // closes the control connection

    private:
        friend class ScriptedFtpServer;
        int OpenDataConnection();
        explicit Session(ScriptedFtpServer& server) : server_(server) {}
        ScriptedFtpServer& server_;
        int control_ = -1;
        int dataListener_ = -1;
        std::string activeAddress_;
        int activePort_ = 0;
        std::string pending_;
        bool eof_ = false;
    };

    explicit ScriptedFtpServer(std::function<void(Session&)> script);
    ~ScriptedFtpServer();
    ScriptedFtpServer(const ScriptedFtpServer&) = delete;
    ScriptedFtpServer& operator=(const ScriptedFtpServer&) = delete;

    int Port() const { return port_; }
    // Waits for the script to end and returns every line received ("<EOF>" for the client's close).
    // Raises std::runtime_error when the script failed (a wait ran out, a socket call failed).
    std::vector<std::string> Finish();

private:
    void Run(std::function<void(Session&)> script);
    void Record(const std::string& line);
    // Waits until fd is readable, giving up (runtime_error) after the time limit or on Finish.
    void Wait(int fd);

    std::unique_ptr<loopback::SocketLayer> socketLayer_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex lock_;
    std::vector<std::string> received_;
    std::string failure_;
    std::thread thread_;
};

} // namespace vadoveru::test
