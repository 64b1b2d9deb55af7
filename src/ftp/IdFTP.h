#pragma once

// The FTP client: one control connection per session, one fresh data connection per transfer,
// passive or active. Every call blocks until it is done; failures raise exceptions derived from
// vadoveru::Exception (ftp/Errors.h).
//
// How to use it:
//   TIdFTP ftp;
//   ftp.Host = "ftp.example.com"; ftp.Port = 21; ftp.Username = "user"; ftp.Password = "secret";
//   ftp.Passive = true;
//   ftp.OnStatus = ...;                      // statuses, from the client (and its socket object)
//   ftp.OnWorkBegin = ...; ftp.OnWork = ...; ftp.OnWorkEnd = ...; // from the data connection
//   ftp.OpenSession(true, -1);               // greeting, USER/PASS, TYPE, SYST; closed again on failure
//   ftp.SetTransferType(ftBinary);           // sends nothing when the type does not change
//   ftp.EnterFolder("Lumbrano");
//   std::vector<std::string> lines;
//   ftp.FetchListing(&lines, "", true);      // "LIST"
//   const TIdFTPListItems& items = ftp.ParsedListing();
//   int size = ftp.QuerySize(name);          // -1 when the server gives no size
//   ftp.Download(name, temporaryPath, true, false);
//   if (ftp.LastTransferAborted() || ftp.LastTransferBytes() != size) ... // the file is not whole
//   ftp.CloseSession();                      // closes the socket; no QUIT is sent
//   ftp.IsConnected();

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ftp/IdFTPList.h"
#include "ftp/Reply.h"
#include "ftp/TcpConnection.h"

namespace vadoveru::ftp {

enum TIdFTPTransferType { ftASCII, ftBinary };

class TIdFTP : public TIdTCPClient {
public:
    TIdFTP() { Port = 21; }

    std::string Username;
    std::string Password;
    bool Passive = false;
    // Limits of our own for data connections, in milliseconds; 0 (the default) waits without limit.
    // AcceptTimeout: the server must open an active-mode data connection within it;
    // DataConnectTimeout: a passive-mode data connection must be made within it. A data connection
    // also takes over ReadTimeout (no byte within it: EIdReadTimeout) and OnWaitSlice.
    int AcceptTimeout = 0;
    int DataConnectTimeout = 0;
    // Passive data connections go to the address the control connection reached, on the port the
    // 227 reply names; the reply's address is checked but not used, so a server cannot steer the
    // client to another host. True connects to the reply's address instead.
    bool PassiveUseReplyHost = false;
    // "Now" for the listing parser (the year of dates given without one).
    ListingClock Clock = vadoveru::Now;

    TIdFTPTransferType TransferType() const { return transferType_; }
    // Stores the type and, when connected, sends "TYPE A" or "TYPE I"; nothing happens when the type
    // does not change or while a transfer runs.
    void SetTransferType(TIdFTPTransferType type);

    // Connects (timeoutMs <= 0: no limit of ours), reads the greeting and, with autoLogin, logs in
    // and sends TYPE and SYST. On any failure the session is closed and the error passed on.
    void OpenSession(bool autoLogin, int timeoutMs);
    void EnterFolder(const std::string& folder);
    // LIST (details) or NLST with the trimmed specifier; the received text, split into lines at
    // CR LF, LF or CR, replaces RawListing and, when given, the destination's content.
    void FetchListing(std::vector<std::string>* destination, const std::string& specifier, bool details);
    // The items of RawListing, parsed on first request after each listing.
    const TIdFTPListItems& ParsedListing();
    // The size the server gives for the file; -1 when it gives none.
    int QuerySize(const std::string& remoteName);
    // Retrieves the file into localPath (a Windows-form path). An existing file is replaced when
    // canOverwrite, or continued with REST when resume is asked and the server supports it; other
    // cases raise EIdFTPFileAlreadyExists. A failed transfer leaves what arrived on disk.
    void Download(const std::string& remoteName, const std::string& localPath, bool canOverwrite,
                  bool resume);
    // Closes the control connection at once, without QUIT, and a data connection in progress with it.
    void CloseSession();
    bool IsConnected() { return Connected(); }

    // What the last transfer ended with: the server's 426/450 (the call still returned normally),
    // and the bytes it delivered.
    bool LastTransferAborted() const { return lastTransferAborted_; }
    std::int64_t LastTransferBytes() const { return lastTransferBytes_; }
    // True when the last listing's text did not end with a line end: its last line was cut short.
    bool LastListingCut() const { return lastListingCut_; }

    // Writes the command and reads its reply; an empty allowed list accepts every code. A reply that
    // does not come within ReadTimeout leaves the conversation out of step: the session is closed
    // and EIdReadTimeout passed on.
    int SendCommand(const std::string& command, const ReplyCodes& allowed);
    int ReadReply(const ReplyCodes& allowed);

    const TIdRFCReply& LastReply() const { return lastReply_; }
    const TIdRFCReply& WelcomeReply() const { return welcomeReply_; }
    const TIdRFCReply& LoginReply() const { return loginReply_; }
    const std::string& ServerSystem() const { return serverSystem_; }
    const std::vector<std::string>& RawListing() const { return rawListing_; }
    bool ResumeProbed() const { return resumeProbed_; }
    bool ResumeSupported() const { return resumeSupported_; }
    const TIdTCPConnection* DataChannel() const { return dataChannel_.get(); }

private:
    void Transfer(const std::string& command, TransferSink& sink, bool resume);
    void PassiveTransfer(const std::string& command, TransferSink& sink, bool resume, bool& started);
    void ActiveTransfer(const std::string& command, TransferSink& sink, bool resume, bool& started);
    void TakeOverSettings(TIdTCPConnection& channel) const;
    platform::Socket AcceptDataConnection(const platform::Socket& listener);

    TIdFTPTransferType transferType_ = ftBinary;
    TIdRFCReply lastReply_;
    TIdRFCReply welcomeReply_;
    TIdRFCReply loginReply_;
    std::string serverSystem_;
    std::vector<std::string> rawListing_;
    std::unique_ptr<TIdFTPListItems> parsedListing_;
    std::unique_ptr<TIdTCPConnection> dataChannel_;
    bool resumeProbed_ = false;
    bool resumeSupported_ = false;
    bool lastTransferAborted_ = false;
    bool lastListingCut_ = false;
    std::int64_t lastTransferBytes_ = 0;
};

} // namespace vadoveru::ftp
