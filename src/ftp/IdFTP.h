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
//
// Without waiting on each reply (Pipelining, on by default): the caller plans the SIZE queries it
// makes next, in order, and then makes them one by one as before. The first query of a plan sends
// the SIZE commands together (at most MaxPipelinedCommands in one write) and reads all their replies
// in that one wait, each matched to its command; the others take their reply from the plan. With
// downloadLast, the data connection's command of the last name's download (PASV; PORT, in a write of
// its own, in active mode) goes out right behind its SIZE, and Download of that name takes its reply
// instead of asking. On the wire the commands are the same, in the same order, as one at a time.
// A loop over listing lines where only some files are fetched and each name is shown in turn:
//   std::vector<bool> fetch(lines.size());  // decided once per line, when the line is planned
//   std::size_t planned = 0;                 // the lines before it have been planned
//   for (std::size_t i = 0; i < lines.size(); ++i) {
//       const std::string name = NameOf(lines[i]);
//       if (i == planned) {                  // plan up to and including the next file to fetch
//           std::vector<std::string> names;
//           bool fetchLast = false, lastAsked = false;
//           while (planned < lines.size() && !fetchLast) {
//               const std::string next = NameOf(lines[planned]);
//               fetchLast = fetch[planned] = NeedsFetch(next, planned);
//               ++planned;
//               lastAsked = !NeverAsked(next); // a name that is neither sized nor fetched
//               if (lastAsked)
//                   names.push_back(next);
//           }
//           ftp.PlanSizes(names, fetchLast && lastAsked);
//       }
//       Show(name);
//       if (!ftp.IsConnected() && !ftp.HasSizeReply(name)) break; // lost, and nothing in hand
//       int size = ftp.QuerySize(name);      // the first of a plan waits; the others are in hand
//       if (fetch[i])
//           ftp.Download(name, path, true, false); // its PASV/PORT is answered already
//   }
// A plan only promises an order: a QuerySize of another name, or PlanSizes again, drops what is
// left of it (those names are then asked alone), and any command in between, the resume probe, a
// Download of another name or a change of Passive make Download ask PASV/PORT itself. A server that
// answers out of step (a code that cannot answer the command, fewer replies than commands within
// ReadTimeout, or more) gets every command of that batch again, alone, once it has been silent for
// PipelineSettleMs, and one command at a time for the rest of the session (PipeliningFellBack). A
// server that closes or breaks the connection gives each command the error it would have given one
// at a time: the replies before the break stand. QuerySizes(names) plans and queries in one call.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ftp/IdFTPList.h"
#include "ftp/PipelinedCommand.h"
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
    // Planned SIZE queries (PlanSizes) go out together, without waiting on each reply. False sends
    // every command alone.
    bool Pipelining = true;
    // The most SIZE commands written at once; the replies to them must fit the buffers of both sides
    // while the client is still writing.
    int MaxPipelinedCommands = 100;
    // After replies out of step, how long the server must stay silent before the commands of that
    // batch are asked again, alone, in milliseconds.
    int PipelineSettleMs = 1000;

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
    // The size the server gives for the file; -1 when it gives none. When remoteName is the next
    // planned query, its reply is taken from the plan (the first of a plan sends the batch and
    // reads its replies); otherwise what is left of the plan is dropped and SIZE is sent alone.
    int QuerySize(const std::string& remoteName);
    // The SIZE queries the caller makes next, in this order; with downloadLast, the next Download is
    // of names.back() and its PASV/PORT goes out with the SIZE. Sends nothing by itself; replaces
    // what was left of an earlier plan. Ignored while Pipelining is off or has fallen back.
    void PlanSizes(const std::vector<std::string>& names, bool downloadLast);
    // The sizes of all names, asked together: PlanSizes and QuerySize for each.
    std::vector<int> QuerySizes(const std::vector<std::string>& names);
    // True when remoteName is the next planned query and its reply (or the error its reading
    // raised) is in hand already, so QuerySize needs the connection no more.
    bool HasSizeReply(const std::string& remoteName) const;
    // True once the server answered out of step in this session: it gets one command at a time.
    bool PipeliningFellBack() const { return pipeliningFellBack_; }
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
    void PassiveTransfer(const std::string& command, TransferSink& sink, bool resume, bool& started,
                         std::optional<PipelinedCommand> ahead);
    void ActiveTransfer(const std::string& command, TransferSink& sink, bool resume, bool& started,
                        std::optional<PipelinedCommand> ahead);
    // Reads one reply into lastReply_. Unlike ReadReply, a time-out leaves the session open.
    TIdRFCReply ReadRawReply();
    // Pipelining (IdFTPPipelining.cpp).
    void SendPlannedCommands();
    void ReadPlannedReplies(std::size_t count, std::uint64_t session);
    void FallBack(std::size_t from);
    void AskAloneFrom(std::size_t from);
    // The data command sent ahead, answered (or failed), when command is the transfer it was sent
    // for in the current mode; otherwise it is dropped.
    std::optional<PipelinedCommand> TakeDataCommandAhead(const std::string& command);
    // Takes the reply of a data command sent ahead as SendCommand would: into LastReply, raising the
    // error its reading met or a code outside allowed. False without one: it must be asked.
    bool UseDataReplyAhead(std::optional<PipelinedCommand>& ahead, const ReplyCodes& allowed);
    void DropPlan();
    void DropDataCommandAhead();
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

    std::deque<PipelinedCommand> plan_;         // front: the next query to be taken
    std::optional<PipelinedCommand> dataAhead_; // PASV/PORT of the next download, sent ahead
    platform::Socket dataAheadListener_;        // the listener the PORT sent ahead names
    bool pipeliningFellBack_ = false;
    std::uint64_t sessionSerial_ = 0; // counts CloseSession calls
};

} // namespace vadoveru::ftp
