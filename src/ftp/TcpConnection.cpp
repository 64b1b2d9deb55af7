/*
 * Keeps one socket and a buffer of received bytes, and builds line reads, whole-stream reads into
 * a sink and writes on top of them. Every receive goes through ReadFromStack, which waits through
 * WaitInSlices and closes our side when the peer closes or resets. Connected, Write and
 * UnreadInputWaiting first take in what is already waiting, so a close by the peer is noticed
 * before a send fails. peerClosed_ then lets the errors tell a graceful close apart from a
 * connection that is not open.
 */
#include "ftp/TcpConnection.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "ftp/Errors.h"

namespace vadoveru::ftp {

// A RecvBufferSize of zero or below still reads one byte at a time instead of asking for nothing.
std::size_t TIdTCPConnection::BlockSize() const {
    return static_cast<std::size_t>(std::max(RecvBufferSize, 1));
}

bool TIdTCPConnection::Connected() {
    if (SocketOpen())
        CheckForPeerClose();
    // PeerClosed sets this notice, and clearing it here means hsDisconnected is raised only once,
    // however often Connected is asked afterwards.
    if (closeNoticePending_) {
        closeNoticePending_ = false;
        RaiseStatus(hsDisconnected);
    }
    return SocketOpen();
}

void TIdTCPConnection::Disconnect() {
    handle_.reset();
    input_.Clear();
    peerClosed_ = false;
    closeNoticePending_ = false;
}

void TIdTCPConnection::Attach(platform::Socket socket) {
    Disconnect();
    handle_ = std::make_unique<SocketHandle>(std::move(socket));
}

// Only the socket is closed: handle_ and input_ stay, so bytes that arrived before the close can
// still be read as lines or data.
void TIdTCPConnection::PeerClosed() {
    handle_->Socket.Close();
    peerClosed_ = true;
    closeNoticePending_ = true;
}

// Takes in what is already waiting, without blocking, so that a close by the peer is seen. The
// number of receives is bounded so a peer that keeps sending cannot hold the caller here.
void TIdTCPConnection::CheckForPeerClose() {
    try {
        for (int i = 0; i < 16 && SocketOpen() && handle_->Socket.Readable(); ++i)
            ReadFromStack();
    } catch (const EIdSocketError&) {
        // A reset connection is gone as well; ReadFromStack closed our side.
    }
}

bool TIdTCPConnection::WaitInSlices(int limitMs, const std::function<bool(int)>& ready) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(limitMs, 0));
    for (;;) {
        // Example with OnWaitSlice set and WaitSliceMs 100: a limit of 250 waits 100, 100, then
        // what remains (about 50), and no limit waits 100 per slice. Without OnWaitSlice and with
        // no limit the wait is -1, a single blocking call.
        int wait = -1;
        if (limitMs > 0)
            wait = static_cast<int>(std::max<std::int64_t>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
        if (OnWaitSlice)
            wait = wait < 0 ? std::max(WaitSliceMs, 1) : std::min(wait, std::max(WaitSliceMs, 1));
        if (ready(wait))
            return true;
        if (limitMs > 0 && Clock::now() >= deadline)
            return false;
        if (OnWaitSlice) {
            OnWaitSlice();
            if (!SocketOpen())
                throw EIdNotConnected();
        }
    }
}

bool TIdTCPConnection::UnreadInputWaiting() {
    if (SocketOpen())
        CheckForPeerClose();
    const char* data = input_.Data();
    // Bytes up to space (CR, LF, blanks) left over after a reply do not count as unread input.
    return std::any_of(data, data + input_.Size(),
                       [](char c) { return static_cast<unsigned char>(c) > ' '; });
}

void TIdTCPConnection::DiscardInputUntilQuiet(int quietMs) {
    using Clock = std::chrono::steady_clock;
    // The overall limit is ten quiet periods: with quietMs 200, a peer that never pauses is read
    // for at most 2000 ms.
    const Clock::time_point deadline = Clock::now() + 10 * std::chrono::milliseconds(std::max(quietMs, 0));
    try {
        while (quietMs > 0 && SocketOpen() && Clock::now() < deadline &&
               WaitInSlices(quietMs, [this](int waitMs) { return handle_->Socket.WaitReadable(waitMs); })) {
            input_.Clear();
            if (!ReadFromStack())
                break;
        }
        if (SocketOpen())
            CheckForPeerClose();
    } catch (const EIdSocketError&) {
        // A reset connection is gone; ReadFromStack closed our side.
    }
    input_.Clear();
}

bool TIdTCPConnection::ReadFromStack() {
    // The wait comes before the receive, so the receive only runs once the socket is readable.
    // With ReadTimeout 0 it waits without limit.
    if (!WaitInSlices(ReadTimeout, [this](int waitMs) { return handle_->Socket.WaitReadable(waitMs); }))
        throw EIdReadTimeout();
    const std::size_t want = BlockSize();
    char* room = input_.Reserve(want);
    std::size_t n = 0;
    try {
        n = handle_->Socket.Receive(room, want, 0);
    } catch (const EIdSocketError&) {
        PeerClosed();
        throw;
    }
    if (n == 0) {
        PeerClosed();
        return false;
    }
    input_.Commit(n);
    return true;
}

void TIdTCPConnection::Write(std::string_view data) {
    if (SocketOpen())
        CheckForPeerClose();
    // peerClosed_ picks the error: the peer closed the connection (graceful), or there was no
    // connection on our side.
    if (!SocketOpen()) {
        if (peerClosed_)
            throw EIdConnClosedGracefully();
        throw EIdNotConnected();
    }
    try {
        handle_->Socket.Send(data);
    } catch (const EIdConnClosedGracefully&) {
        PeerClosed();
        throw;
    }
}

std::string TIdTCPConnection::ReadLn() {
    const std::size_t maxLength = static_cast<std::size_t>(std::max(MaxLineLength, 1));
    std::size_t searched = 0;
    for (;;) {
        const char* data = input_.Data();
        const std::size_t size = input_.Size();
        // Only bytes not yet searched are scanned, so a long line that arrives in pieces is not
        // scanned again from its start each time.
        const void* lf = size > searched ? std::memchr(data + searched, '\n', size - searched) : nullptr;
        if (lf) {
            const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(lf) - data);
            // Example: buffered "abc\r\nX" gives end 4 and length 3, returns "abc", and leaves "X"
            // after consuming five bytes.
            const std::size_t length = end > 0 && data[end - 1] == '\r' ? end - 1 : end;
            if (length > maxLength) {
                if (MaxLineAction == maException)
                    throw EIdReadLnMaxLineLengthExceeded();
                return input_.Take(maxLength);
            }
            std::string line(data, length);
            input_.Consume(end + 1);
            return line;
        }
        searched = size;
        // No line end yet: refuse to collect more than one line may hold (a CR may still follow).
        const std::size_t pending = size > 0 && data[size - 1] == '\r' ? size - 1 : size;
        // Example with MaxLineLength 3: "abc\r" waits for more data, while "abcd" is already over
        // the limit.
        if (pending > maxLength) {
            if (MaxLineAction == maException)
                throw EIdReadLnMaxLineLengthExceeded();
            return input_.Take(maxLength);
        }
        if (!SocketOpen()) {
            if (size > 0)
                return input_.Take(size);
            if (peerClosed_)
                throw EIdConnClosedGracefully();
            throw EIdNotConnected();
        }
        ReadFromStack();
    }
}

std::int64_t TIdTCPConnection::ReadToSinkUntilClosed(TransferSink& sink) {
    if (!SocketOpen() && !peerClosed_)
        throw EIdNotConnected();
    const std::size_t block = BlockSize();
    std::int64_t delivered = 0;
    StartWork(wmRead, 0);
    try {
        for (;;) {
            // Example with a block of 32768 and 70000 bytes before the close: two blocks of 32768
            // go out with AddWork, and the last 4464 bytes go out after the loop without it.
            while (input_.Size() >= block) {
                sink.Write(input_.Data(), block);
                input_.Consume(block);
                delivered += static_cast<std::int64_t>(block);
                AddWork(wmRead, static_cast<std::int64_t>(block));
            }
            if (!SocketOpen() || !ReadFromStack())
                break;
        }
        // Closed by our own side (the session was left) rather than by the server: not the whole data.
        if (!SocketOpen() && !peerClosed_)
            throw EIdNotConnected();
        const std::size_t rest = input_.Size();
        if (rest > 0) {
            sink.Write(input_.Data(), rest);
            input_.Consume(rest);
            delivered += static_cast<std::int64_t>(rest);
        }
    } catch (...) {
        // FinishWork runs on both paths, so every StartWork is matched even when the sink or the
        // socket throws.
        FinishWork(wmRead);
        throw;
    }
    FinishWork(wmRead);
    return delivered;
}

std::string TIdTCPConnection::LocalAddress() const {
    if (!SocketOpen())
        throw EIdNotConnected();
    return handle_->Socket.LocalAddress();
}

void TIdTCPClient::Connect(int timeoutMs) {
    Disconnect();
    handle_ = std::make_unique<SocketHandle>();
    handle_->OnStatus = OnStatus;
    try {
        handle_->BeginConnect(Host, Port);
        if (!WaitInSlices(timeoutMs, [this](int waitMs) { return handle_->Socket.FinishConnect(waitMs); }))
            throw EIdConnectTimeout();
    } catch (...) {
        // Dropping the half-made socket leaves the connection closed, so no later call sees it as
        // open.
        handle_.reset();
        throw;
    }
    RaiseStatus(hsConnected);
}

} // namespace vadoveru::ftp
