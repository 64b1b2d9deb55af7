/*
 * Carries the FTP control conversation and its data transfers. SendCommand writes a line and
 * ReadReply stores the reply in lastReply_, which later steps read: the PASV address, the SYST
 * text and SIZE. Transfer chooses PassiveTransfer or ActiveTransfer; each places its data
 * connection in dataChannel_ so CloseSession can cut it, sends REST when resuming and then the
 * command, and drains the data into a sink. Transfer then reads the closing reply. Pipelined SIZE
 * replies and a data command sent ahead are taken from plan_ and dataAhead_, which CloseSession
 * drops.
 */
#include "ftp/IdFTP.h"

#include <algorithm>

#include "ftp/DataAddress.h"
#include "ftp/Errors.h"
#include "ftp/Strings.h"
#include "platform/Files.h"

namespace vadoveru::ftp {
namespace {

// Longest single wait on the listener before the control connection is looked at again.
constexpr int kControlLookMs = 100;

} // namespace

TIdRFCReply TIdFTP::ReadRawReply() {
    return ReadReplyLines([this] { return ReadLn(); });
}

int TIdFTP::ReadReply(const ReplyCodes& allowed) {
    try {
        lastReply_ = ReadRawReply();
    } catch (const EIdReadTimeout&) {
        // A reply that comes late would be read as the answer to the next command, so the session
        // ends here. Other errors pass through with the session still open.
        CloseSession();
        throw;
    }
    CheckReply(lastReply_, allowed);
    return lastReply_.NumericCode;
}

int TIdFTP::SendCommand(const std::string& command, const ReplyCodes& allowed) {
    // A data command sent ahead belongs to the very next transfer; any other command comes between.
    DropDataCommandAhead();
    WriteLn(command);
    return ReadReply(allowed);
}

void TIdFTP::SetTransferType(TIdFTPTransferType type) {
    // While a data connection exists the type stays as it is. When the client is disconnected the
    // type is only stored, and OpenSession sends it after login.
    if (type == transferType_ || dataChannel_)
        return;
    transferType_ = type;
    if (SocketOpen())
        SendCommand(type == ftASCII ? "TYPE A" : "TYPE I", {200});
}

void TIdFTP::OpenSession(bool autoLogin, int timeoutMs) {
    if (SocketOpen())
        throw EIdAlreadyConnected();
    // Each new session may pipeline again.
    pipeliningFellBack_ = false;
    try {
        Connect(timeoutMs);
        ReadReply({220});
        welcomeReply_ = lastReply_;
        if (!autoLogin)
            return;
        // 331 asks for a password; 230 means logged in without one.
        if (SendCommand("USER " + Username, {230, 331}) == 331)
            SendCommand("PASS " + Password, {230});
        loginReply_ = lastReply_;
        SendCommand(transferType_ == ftASCII ? "TYPE A" : "TYPE I", {200});
        // 500 is accepted as an answer meaning the system is unknown. Otherwise the first text
        // line of the reply is kept.
        if (SendCommand("SYST", {200, 215, 500}) == 500)
            serverSystem_ = "Unknown";
        else
            serverSystem_ = lastReply_.Text.empty() ? std::string() : lastReply_.Text.front();
        RaiseStatus(ftpReady, "Connection established");
    } catch (...) {
        // A session that fails halfway is closed rather than left half open, and the error is
        // passed on.
        CloseSession();
        throw;
    }
}

void TIdFTP::CloseSession() {
    // Bumped first, so code holding the earlier count can tell that the session it started in has
    // ended.
    ++sessionSerial_;
    DropPlan();
    DropDataCommandAhead();
    RaiseStatus(hsDisconnecting);
    if (dataChannel_) // the transfer under way ends with the session
        dataChannel_->Disconnect();
    Disconnect();
    RaiseStatus(hsDisconnected);
}

void TIdFTP::EnterFolder(const std::string& folder) {
    SendCommand("CWD " + folder, {200, 250});
}

void TIdFTP::TakeOverSettings(TIdTCPConnection& channel) const {
    channel.RecvBufferSize = RecvBufferSize;
    channel.SendBufferSize = SendBufferSize;
    channel.OnWorkBegin = OnWorkBegin;
    channel.OnWork = OnWork;
    channel.OnWorkEnd = OnWorkEnd;
    channel.ReadTimeout = ReadTimeout;
    channel.OnWaitSlice = OnWaitSlice;
    channel.WaitSliceMs = WaitSliceMs;
}

void TIdFTP::PassiveTransfer(const std::string& command, TransferSink& sink, bool resume, bool& started,
                             std::optional<PipelinedCommand> ahead) {
    // A PASV answered ahead is taken from the plan; otherwise PASV is sent now.
    if (!UseDataReplyAhead(ahead, {227}))
        SendCommand("PASV", {227});
    const DataAddress data =
        ParsePasvReply(lastReply_.Text.empty() ? std::string() : lastReply_.Text.front());
    auto client = std::make_unique<TIdTCPClient>();
    TakeOverSettings(*client);
    // The control connection's own address, unless the reply's address is asked for.
    const std::string controlAddress = handle_ && !handle_->Address.empty() ? handle_->Address : Host;
    client->Host = PassiveUseReplyHost ? data.address : controlAddress;
    client->Port = data.port;
    TIdTCPClient& channel = *client;
    // Owned by dataChannel_ before connecting, so CloseSession can cut even the connection
    // attempt. The reference stays valid because the object does not move.
    dataChannel_ = std::move(client);
    channel.Connect(DataConnectTimeout);
    if (resume)
        SendCommand("REST " + std::to_string(sink.Position()), {350});
    SendCommand(command, {125, 150, 154});
    // From here on the server will send a closing reply, which Transfer must read even if the data
    // fails.
    started = true;
    channel.ReadToSinkUntilClosed(sink);
}

void TIdFTP::ActiveTransfer(const std::string& command, TransferSink& sink, bool resume, bool& started,
                            std::optional<PipelinedCommand> ahead) {
    auto connection = std::make_unique<TIdTCPConnection>();
    TakeOverSettings(*connection);
    TIdTCPConnection& channel = *connection;
    dataChannel_ = std::move(connection);
    platform::Socket listener;
    if (ahead)
        listener = std::move(dataAheadListener_); // the one its PORT named
    if (!UseDataReplyAhead(ahead, {200})) {
        // The listener opens on the control connection's local address, and its chosen address and
        // port are sent in the PORT command.
        listener = platform::Socket::Listen(LocalAddress(), 0, 15);
        SendCommand(PortCommand(listener.LocalAddress(), listener.LocalPort()), {200});
    }
    if (resume)
        SendCommand("REST " + std::to_string(sink.Position()), {350});
    SendCommand(command, {125, 150, 154});
    started = true;
    try {
        channel.Attach(AcceptDataConnection(listener));
    } catch (const EIdProtocolReplyError&) {
        started = false; // the server's answer to the command has been read already
        throw;
    }
    // Only one data connection is accepted per transfer.
    listener.Close();
    channel.ReadToSinkUntilClosed(sink);
}

// Waits for the server's data connection. A reply that arrives on the control connection instead
// (such as 425) means none will come: it is read and raised.
platform::Socket TIdFTP::AcceptDataConnection(const platform::Socket& listener) {
    bool incoming = false;
    const bool ready = WaitInSlices(AcceptTimeout, [&](int waitMs) {
        // Never blind to the control connection for long, even without a limit or slices.
        incoming = listener.WaitReadable(waitMs < 0 ? kControlLookMs : std::min(waitMs, kControlLookMs));
        // The wait ends as soon as either the listener or the control socket has something to
        // read.
        return incoming || handle_->Socket.Readable();
    });
    if (!ready)
        throw EIdAcceptTimeout();
    if (incoming)
        return listener.Accept();
    // An empty list accepts any code, since any reply here means the connection will not come.
    ReadReply({});
    std::string message;
    for (const std::string& line : lastReply_.Text)
        message += line + "\r\n";
    throw EIdProtocolReplyError(lastReply_.NumericCode, message);
}

void TIdFTP::Transfer(const std::string& command, TransferSink& sink, bool resume) {
    // Bytes are counted from here, so a resumed sink that starts non-empty reports only this
    // transfer's bytes.
    const std::int64_t startPosition = sink.Position();
    lastTransferAborted_ = false;
    lastTransferBytes_ = 0;
    // Taken before any SendCommand, which would otherwise drop it.
    std::optional<PipelinedCommand> ahead = TakeDataCommandAhead(command);
    RaiseStatus(ftpTransfer, "Starting FTP transfer");
    bool started = false; // the server accepted the command, so a closing reply will come
    try {
        if (Passive)
            PassiveTransfer(command, sink, resume, started, std::move(ahead));
        else
            ActiveTransfer(command, sink, resume, started, std::move(ahead));
    } catch (...) {
        // Even a failed transfer records what arrived.
        lastTransferBytes_ = sink.Position() - startPosition;
        dataChannel_.reset();
        RaiseStatus(ftpReady, "Transfer complete");
        // The server still answers the broken transfer; reading that answer now keeps the next
        // command from taking it for its own.
        if (started) {
            try {
                ReadReply({});
            } catch (const std::exception&) {
                // The transfer's own error is the one to report.
            }
        }
        throw;
    }
    lastTransferBytes_ = sink.Position() - startPosition;
    dataChannel_.reset();
    RaiseStatus(ftpReady, "Transfer complete");
    // 426 and 450 report an aborted transfer, and a second reply (226 or 225) follows. Reading it
    // keeps the next command from taking it as its own.
    const int code = ReadReply({225, 226, 250, 426, 450});
    if (code == 426 || code == 450) {
        lastTransferAborted_ = true;
        ReadReply({226, 225});
        RaiseStatus(ftpAborted, "Transfer aborted");
    }
}

void TIdFTP::FetchListing(std::vector<std::string>* destination, const std::string& specifier, bool details) {
    // With an empty specifier, Trim turns "LIST " into "LIST".
    const std::string command = Trim((details ? "LIST " : "NLST ") + specifier);
    StringSink text;
    Transfer(command, text, false);
    // Clearing the parsed items makes ParsedListing parse the new lines on its next call.
    parsedListing_.reset();
    // Empty text does not count as cut; otherwise a last character other than LF or CR means the
    // last line was cut.
    lastListingCut_ = !text.Text.empty() && text.Text.back() != '\n' && text.Text.back() != '\r';
    rawListing_ = SplitLines(text.Text);
    if (destination)
        *destination = rawListing_;
}

const TIdFTPListItems& TIdFTP::ParsedListing() {
    if (!parsedListing_) {
        parsedListing_ = std::make_unique<TIdFTPListItems>(Clock);
        if (!rawListing_.empty()) {
            // The format is detected from the first line only.
            parsedListing_->ListFormat = TIdFTPListItems::DetectFormat(rawListing_.front(), true);
            parsedListing_->LoadListing(rawListing_);
        }
    }
    return *parsedListing_;
}

int TIdFTP::QuerySize(const std::string& remoteName) {
    // Only the front entry of the plan counts, so the queries must come in their planned order.
    if (!plan_.empty() && plan_.front().name == remoteName) {
        if (plan_.front().state == PipelinedCommand::Planned)
            SendPlannedCommands();
        if (plan_.empty()) // closed under the wait, from OnWaitSlice
            throw EIdNotConnected();
        PipelinedCommand query = std::move(plan_.front());
        plan_.pop_front();
        // An entry that follows which is not a SIZE is this name's PASV or PORT. It is moved to
        // dataAhead_ for the Download that comes next.
        if (!plan_.empty() && plan_.front().kind != PipelinedKind::Size) { // its download's PASV/PORT
            dataAhead_ = std::move(plan_.front());
            plan_.pop_front();
        }
        if (query.state == PipelinedCommand::Answered) {
            lastReply_ = std::move(query.reply);
            // Answered from the plan, without sending anything.
            return SizeFromReply(lastReply_);
        }
        if (query.state == PipelinedCommand::Failed)
            std::rethrow_exception(query.error);
        // AskAlone: below, with the data command sent ahead (if any) dropped by SendCommand.
    } else {
        DropPlan(); // the caller left the planned order
    }
    // Any code is accepted here; SizeFromReply turns the reply into a size, or -1 when the server
    // gives none.
    SendCommand("SIZE " + remoteName, {});
    return SizeFromReply(lastReply_);
}

void TIdFTP::Download(const std::string& remoteName, const std::string& localPath, bool canOverwrite,
                      bool resume) {
    if (resume && !resumeProbed_) {
        // Probed once per object: 350 to REST 1 means resume is supported, and REST 0 sets the
        // offset back to zero.
        resumeSupported_ = SendCommand("REST 1", {}) == 350;
        SendCommand("REST 0", {});
        resumeProbed_ = true;
    }
    const bool effectiveResume = resume && resumeSupported_;

    const std::string path = platform::ResolvePath(localPath);
    const bool exists = platform::FileExists(path);
    // For example, an existing file with resume supported and canOverwrite false is appended to,
    // while an existing file without resume and without canOverwrite raises the error below.
    const bool append = exists && effectiveResume && !canOverwrite;
    if (exists && !append && !(canOverwrite && !effectiveResume))
        throw EIdFTPFileAlreadyExists();
    FileSink file(path, append);
    Transfer("RETR " + remoteName, file, effectiveResume);
    file.Close();
}

} // namespace vadoveru::ftp
