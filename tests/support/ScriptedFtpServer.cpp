#include "support/ScriptedFtpServer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "support/LoopbackSockets.h"

namespace vadoveru::test {
namespace {

// The limit applies to each Wait call separately, since every call takes a fresh deadline.
constexpr auto kTimeLimit = std::chrono::seconds(10);

} // namespace

ScriptedFtpServer::ScriptedFtpServer(std::function<void(Session&)> script)
    : socketLayer_(std::make_unique<loopback::SocketLayer>()) {
    // Listening happens before the thread starts, so Port() is valid as soon as the constructor
    // returns and a client can connect at once.
    listener_ = loopback::Listen("127.0.0.1", port_);
    // mutable lets the moved-in script be moved once more into Run.
    thread_ = std::thread([this, s = std::move(script)]() mutable { Run(std::move(s)); });
}

ScriptedFtpServer::~ScriptedFtpServer() {
    // Without Finish, a script still waiting sees stopping_ within one 50 ms poll and throws, so
    // the join does not wait out the ten seconds.
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
    // The listener is closed only after the join, because Run may still be waiting on or accepting
    // from it.
    loopback::Close(listener_);
}

// After this join the destructor's join is skipped, since the thread is no longer joinable.
// Returns a copy of the lines recorded.
std::vector<std::string> ScriptedFtpServer::Finish() {
    if (thread_.joinable())
        thread_.join();
    std::lock_guard<std::mutex> guard(lock_);
    if (!failure_.empty())
        throw std::runtime_error("scripted FTP server: " + failure_);
    return received_;
}

void ScriptedFtpServer::Record(const std::string& line) {
    std::lock_guard<std::mutex> guard(lock_);
    received_.push_back(line);
}

void ScriptedFtpServer::Wait(int fd) {
    const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
    // Polls in 50 ms slices so that a stop request is noticed between slices.
    while (!stopping_ && std::chrono::steady_clock::now() < deadline) {
        if (loopback::Readable(fd, 50))
            return;
    }
    throw std::runtime_error("the client kept the script waiting");
}

// The session lives on this thread. Its control socket and any leftover data listener are closed
// after the script, whether it succeeded or threw. Only std::exception types are stored as
// failures.
void ScriptedFtpServer::Run(std::function<void(Session&)> script) {
    Session session(*this);
    try {
        Wait(listener_);
        session.control_ = loopback::Accept(listener_);
        if (session.control_ < 0)
            throw std::runtime_error(loopback::LastError("accept"));
        script(session);
    } catch (const std::exception& e) {
        std::lock_guard<std::mutex> guard(lock_);
        failure_ = e.what();
    }
    session.Close();
    if (session.dataListener_ >= 0)
        loopback::Close(session.dataListener_);
}

void ScriptedFtpServer::Session::Send(std::string_view line) {
    SendRaw(std::string(line) + "\r\n");
}

void ScriptedFtpServer::Session::SendRaw(std::string_view bytes) {
    loopback::SendAll(control_, bytes);
}

std::string ScriptedFtpServer::Session::Receive() {
    for (;;) {
        const std::size_t lf = pending_.find('\n');
        if (lf != std::string::npos) {
            // A CR right before the LF is dropped: "USER a\r\n" and "USER a\n" both give "USER a".
            std::string line = pending_.substr(0, lf > 0 && pending_[lf - 1] == '\r' ? lf - 1 : lf);
            pending_.erase(0, lf + 1);
            server_.Record(line);
            return line;
        }
        // Once EOF has been seen, every later call returns "<EOF>" without recording it again.
        if (eof_)
            return "<EOF>";
        server_.Wait(control_);
        char buffer[4096];
        const long n = loopback::Receive(control_, buffer, sizeof buffer);
        if (n > 0) {
            pending_.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        // Both 0 (orderly close) and a negative result (error) are treated as the client's close.
        eof_ = true;
        if (!pending_.empty()) // a last line without its end
            server_.Record(pending_);
        pending_.clear();
        server_.Record("<EOF>");
    }
}

std::string ScriptedFtpServer::Session::Answer(std::string_view reply) {
    std::string line = Receive();
    Send(reply);
    return line;
}

std::size_t ScriptedFtpServer::Session::LinesWaiting() const {
    // Counts only what is already buffered in pending_; no socket is read.
    return static_cast<std::size_t>(std::count(pending_.begin(), pending_.end(), '\n'));
}

void ScriptedFtpServer::Session::Relay(int serverPort) {
    const int server = loopback::Connect("127.0.0.1", serverPort);
    if (server < 0)
        throw std::runtime_error(loopback::LastError("relay"));
    std::atomic<bool> done{false};
    // Forwards the real server's bytes to the client, polling in 20 ms slices so it can see done.
    // It stops early when the server closes or fails.
    std::thread replies([&] {
        char buffer[4096];
        while (!done) {
            if (!loopback::Readable(server, 20))
                continue;
            const long n = loopback::Receive(server, buffer, sizeof buffer);
            if (n <= 0)
                break;
            SendRaw(std::string_view(buffer, static_cast<std::size_t>(n)));
        }
    });
    try {
        // Lines from one read go on in one send: "USER a\r\nPASS b\r\n" arriving together is
        // forwarded together. Each line is ended with CR LF again, whatever ending it came with.
        for (std::string line = Receive(); line != "<EOF>"; line = Receive()) {
            std::string together = line + "\r\n";
            while (LinesWaiting() > 0)
                together += Receive() + "\r\n";
            loopback::SendAll(server, together);
        }
    } catch (...) {
        done = true;
        replies.join();
        loopback::Close(server);
        throw;
    }
    done = true;
    replies.join();
    loopback::Close(server);
}

void ScriptedFtpServer::Session::Passive(const std::string& listenAddress, const std::string& namedAddress) {
    int port = 0;
    if (dataListener_ >= 0)
        loopback::Close(dataListener_);
    dataListener_ = loopback::Listen(listenAddress, port);
    std::string fields = namedAddress.empty() ? listenAddress : namedAddress;
    for (char& c : fields)
        if (c == '.')
            c = ',';
    Send("227 Entering Passive Mode (" + fields + "," + std::to_string(port / 256) + "," +
         std::to_string(port % 256) + ")");
}

void ScriptedFtpServer::Session::Active(const std::string& portLine) {
    int h[4] = {}, p[2] = {};
    if (std::sscanf(portLine.c_str(), "PORT %d,%d,%d,%d,%d,%d", &h[0], &h[1], &h[2], &h[3], &p[0], &p[1]) !=
        6)
        throw std::runtime_error("not a PORT line: " + portLine);
    if (dataListener_ >= 0) { // the last of PASV and PORT decides, as on a real server
        loopback::Close(dataListener_);
        dataListener_ = -1;
    }
    activeAddress_ = std::to_string(h[0]) + "." + std::to_string(h[1]) + "." + std::to_string(h[2]) + "." +
                     std::to_string(h[3]);
    activePort_ = p[0] * 256 + p[1];
}

int ScriptedFtpServer::Session::OpenDataConnection() {
    int fd = -1;
    // A passive listener serves one data connection and is then closed, so each passive transfer
    // needs its own Passive call.
    if (dataListener_ >= 0) {
        server_.Wait(dataListener_);
        fd = loopback::Accept(dataListener_);
        loopback::Close(dataListener_);
        dataListener_ = -1;
    } else {
        fd = loopback::Connect(activeAddress_, activePort_);
    }
    if (fd < 0)
        throw std::runtime_error(loopback::LastError("data connection"));
    return fd;
}

// After sending, reads and discards anything the client sends until it closes. A wait that runs
// out closes the data socket before the error is rethrown.
void ScriptedFtpServer::Session::StallData(std::string_view bytes) {
    const int fd = OpenDataConnection();
    loopback::SendAll(fd, bytes);
    char buffer[256];
    for (;;) {
        try {
            server_.Wait(fd);
        } catch (...) {
            loopback::Close(fd);
            throw;
        }
        if (loopback::Receive(fd, buffer, sizeof buffer) <= 0)
            break;
    }
    loopback::Close(fd);
}

void ScriptedFtpServer::Session::SendData(std::string_view bytes, bool reset) {
    const int fd = OpenDataConnection();
    loopback::SendAll(fd, bytes);
    // Default reset gives an orderly close, which the client sees as the end of the data.
    loopback::Close(fd, reset);
}

void ScriptedFtpServer::Session::Close() {
    if (control_ >= 0)
        loopback::Close(control_);
    // Marks the connection closed, so the call Run makes after a script that already closed it
    // does nothing.
    control_ = -1;
}

} // namespace vadoveru::test
