#pragma once

// The connection chain: a TCP connection with its input buffer, line reading and data reading
// (TIdTCPConnection), and the client that connects to Host and Port (TIdTCPClient).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ftp/Events.h"
#include "ftp/InputBuffer.h"
#include "ftp/SocketHandle.h"
#include "ftp/TransferSink.h"

namespace vadoveru::ftp {

enum TIdMaxLineAction { maException, maSplit };

class TIdTCPConnection : public TIdComponent {
public:
    int ReadTimeout = 0; // milliseconds; 0 waits without limit
    int MaxLineLength = 16384;
    TIdMaxLineAction MaxLineAction = maException;
    int RecvBufferSize = 32768; // the most one receive asks for, and the block of ReadToSink
    int SendBufferSize = 32768;
    // Called between the slices of every wait on the network (connect, data, a reply), so that the
    // caller can let its window handle messages. It may close the connection: the wait then ends
    // with EIdNotConnected. Without it a wait is one blocking call.
    std::function<void()> OnWaitSlice;
    int WaitSliceMs = 100;

    // True while the socket is open. Notices a close by the peer without waiting: the connection
    // then closes its side and raises hsDisconnected once.
    bool Connected();
    // Closes the socket at once, sending nothing, and forgets unread input.
    void Disconnect();
    // Takes over an accepted socket.
    void Attach(platform::Socket socket);

    // Sends every byte. EIdNotConnected without a connection; EIdConnClosedGracefully after the
    // peer closed it.
    void Write(std::string_view data);
    void WriteLn(std::string_view line) { Write(std::string(line) + "\r\n"); }
    // One line without its LF and a CR right before it. Longer than MaxLineLength: an error, or
    // with maSplit the first MaxLineLength characters. Data left when the peer closes is a last line.
    std::string ReadLn();
    // Reads until the peer closes: each whole block of RecvBufferSize bytes goes to the sink with
    // OnWork (running total), the rest after the close without. Returns the bytes delivered.
    std::int64_t ReadToSinkUntilClosed(TransferSink& sink);

    std::string LocalAddress() const;

protected:
    bool SocketOpen() const { return handle_ && handle_->Socket.IsOpen(); }
    // Waits until ready(ms) says so; limitMs <= 0 means without limit. With OnWaitSlice the wait is
    // cut into slices of at most WaitSliceMs with the handler between them; a handler that closed
    // this connection ends the wait with EIdNotConnected. False when the limit passed.
    bool WaitInSlices(int limitMs, const std::function<bool(int waitMs)>& ready);
    // Takes in what has arrived, without waiting, and says whether it holds more than blanks and
    // line ends: something the peer sent that nobody has asked for yet.
    bool UnreadInputWaiting();
    // Reads and throws away what the peer sends until it has been silent for quietMs (at most ten
    // such periods in all), then forgets every unread byte. quietMs <= 0 only forgets what is here.
    void DiscardInputUntilQuiet(int quietMs);
    std::unique_ptr<SocketHandle> handle_;

private:
    bool ReadFromStack(); // one receive into the input buffer; false when the peer closed
    void PeerClosed();
    void CheckForPeerClose();
    std::size_t BlockSize() const;

    InputBuffer input_;
    bool peerClosed_ = false;         // our side was closed because the peer had closed
    bool closeNoticePending_ = false; // hsDisconnected still to be raised by Connected()
};

class TIdTCPClient : public TIdTCPConnection {
public:
    std::string Host;
    int Port = 0;

    // Opens the connection through a new socket object that takes over OnStatus, then raises
    // hsConnected. timeoutMs <= 0: no limit of ours; otherwise EIdConnectTimeout. The connection
    // counts as open while the connect is under way, so that closing it from OnWaitSlice ends it.
    void Connect(int timeoutMs);
};

} // namespace vadoveru::ftp
