// TIdFTP: planned SIZE queries sent together, and the data command of a download sent with its SIZE.
#include <algorithm>

#include "ftp/DataAddress.h"
#include "ftp/Errors.h"
#include "ftp/IdFTP.h"

namespace vadoveru::ftp {

void TIdFTP::PlanSizes(const std::vector<std::string>& names, bool downloadLast) {
    DropPlan();
    DropDataCommandAhead();
    if (!Pipelining || pipeliningFellBack_ || names.empty())
        return;
    for (const std::string& name : names)
        plan_.push_back(PipelinedCommand::Of(PipelinedKind::Size, name));
    if (downloadLast)
        plan_.push_back(PipelinedCommand::Of(Passive ? PipelinedKind::PassiveData : PipelinedKind::ActiveData,
                                             names.back()));
}

std::vector<int> TIdFTP::QuerySizes(const std::vector<std::string>& names) {
    PlanSizes(names, false);
    std::vector<int> sizes;
    sizes.reserve(names.size());
    for (const std::string& name : names)
        sizes.push_back(QuerySize(name));
    return sizes;
}

bool TIdFTP::HasSizeReply(const std::string& remoteName) const {
    return !plan_.empty() && plan_.front().name == remoteName && plan_.front().InHand();
}

void TIdFTP::DropPlan() {
    plan_.clear();
}

void TIdFTP::DropDataCommandAhead() {
    dataAhead_.reset();
    dataAheadListener_.Close();
}

// Writes the planned SIZE commands at the front of the plan (at most MaxPipelinedCommands), with the
// data command that follows the last of them, then reads all their replies.
void TIdFTP::SendPlannedCommands() {
    if (!Pipelining || pipeliningFellBack_) {
        AskAloneFrom(0);
        return;
    }
    const std::size_t most = static_cast<std::size_t>(std::max(MaxPipelinedCommands, 1));
    std::size_t count = 0;
    while (count < plan_.size() && count < most && plan_[count].kind == PipelinedKind::Size &&
           plan_[count].state == PipelinedCommand::Planned)
        ++count;
    const bool withData = count < plan_.size() && plan_[count].kind != PipelinedKind::Size;
    const bool passiveData = withData && plan_[count].kind == PipelinedKind::PassiveData;

    std::string batch;
    for (std::size_t i = 0; i < count; ++i)
        batch += "SIZE " + plan_[i].name + "\r\n";
    if (passiveData)
        batch += "PASV\r\n";
    std::string portLine;
    if (withData && !passiveData) {
        try {
            dataAheadListener_ = platform::Socket::Listen(LocalAddress(), 0, 15);
            portLine = PortCommand(dataAheadListener_.LocalAddress(), dataAheadListener_.LocalPort());
        } catch (const std::exception&) {
            // Download makes its own listener and sends PORT then, as it would have anyway.
            AskAloneFrom(count);
        }
    }
    try {
        Write(batch);
    } catch (const std::exception&) {
        // The first command meets the error a write of it alone would have met; the others are
        // asked alone and meet whatever comes of that.
        plan_[0].state = PipelinedCommand::Failed;
        plan_[0].error = std::current_exception();
        FallBack(1);
        return;
    }
    std::size_t sent = passiveData ? count + 1 : count;
    if (!portLine.empty()) {
        // A write of its own, so that PORT starts a segment: the FTP helpers of NAT routers look
        // for it only there when they rewrite its address.
        try {
            WriteLn(portLine);
            ++sent;
        } catch (const std::exception&) {
            plan_[count].state = PipelinedCommand::Failed;
            plan_[count].error = std::current_exception();
            dataAheadListener_.Close();
        }
    }
    ReadPlannedReplies(sent, sessionSerial_);
}

// Reads the replies of the first count commands of the plan, which have been written, checking that
// each fits its command and that none is missing or left over. Out of step, none of them is
// trusted, as nobody can tell which reply answers which command.
void TIdFTP::ReadPlannedReplies(std::size_t count, std::uint64_t session) {
    for (std::size_t i = 0; i < count; ++i) {
        TIdRFCReply reply;
        try {
            reply = ReadRawReply();
        } catch (const EIdReadTimeout&) {
            FallBack(0); // fewer replies than commands, or late ones
            return;
        } catch (const std::exception&) {
            if (sessionSerial_ != session) // the session was closed while waiting (OnWaitSlice)
                throw;
            if (SocketOpen()) { // a reply that could not be read, on a connection still open
                FallBack(0);
                return;
            }
            // The connection is gone: what came before stands, this command meets the error, and
            // the commands after it meet what a write of each would meet.
            plan_[i].state = PipelinedCommand::Failed;
            plan_[i].error = std::current_exception();
            if (plan_[i].kind == PipelinedKind::ActiveData)
                dataAheadListener_.Close();
            FallBack(i + 1);
            return;
        }
        if (!ReplyFitsCommand(plan_[i].kind, reply.NumericCode)) {
            FallBack(0);
            return;
        }
        plan_[i].state = PipelinedCommand::Answered;
        plan_[i].reply = std::move(reply);
    }
    if (UnreadInputWaiting()) // more replies than commands
        FallBack(0);
}

// From the command at index from on, the commands are asked again alone once the server has gone
// quiet (a lost connection needs no waiting), and so is every command for the rest of the session.
void TIdFTP::FallBack(std::size_t from) {
    pipeliningFellBack_ = true;
    AskAloneFrom(from);
    if (SocketOpen())
        DiscardInputUntilQuiet(PipelineSettleMs);
}

void TIdFTP::AskAloneFrom(std::size_t from) {
    for (std::size_t i = from; i < plan_.size(); ++i) {
        PipelinedCommand& command = plan_[i];
        command.state = PipelinedCommand::AskAlone;
        command.reply = TIdRFCReply();
        command.error = nullptr;
        if (command.kind == PipelinedKind::ActiveData)
            dataAheadListener_.Close();
    }
}

std::optional<PipelinedCommand> TIdFTP::TakeDataCommandAhead(const std::string& command) {
    std::optional<PipelinedCommand> ahead = std::move(dataAhead_);
    dataAhead_.reset();
    const PipelinedKind mode = Passive ? PipelinedKind::PassiveData : PipelinedKind::ActiveData;
    if (ahead && (command != "RETR " + ahead->name || ahead->kind != mode || !ahead->InHand())) {
        dataAheadListener_.Close();
        return std::nullopt;
    }
    return ahead;
}

bool TIdFTP::UseDataReplyAhead(std::optional<PipelinedCommand>& ahead, const ReplyCodes& allowed) {
    if (!ahead)
        return false;
    if (ahead->state == PipelinedCommand::Failed)
        std::rethrow_exception(ahead->error);
    lastReply_ = std::move(ahead->reply);
    CheckReply(lastReply_, allowed);
    return true;
}

} // namespace vadoveru::ftp
