#pragma once

// A command the client writes ahead of the replies to the commands before it, and what came back
// for it. The client keeps them in the order they go out and matches the replies one by one.

#include <exception>
#include <string>

#include "ftp/Reply.h"

namespace vadoveru::ftp {

enum class PipelinedKind {
    Size,        // "SIZE name"
    PassiveData, // "PASV" for the download of name
    ActiveData,  // "PORT ..." for the download of name
};

struct PipelinedCommand {
    enum State {
        Planned,  // not written yet
        Answered, // its reply is in reply
        Failed,   // reading its reply raised error (as the same read would have one at a time)
        AskAlone, // its answer cannot be trusted or did not come: it is asked again on its own
    };

    static PipelinedCommand Of(PipelinedKind kind, const std::string& name) {
        PipelinedCommand command;
        command.kind = kind;
        command.name = name;
        return command;
    }

    // Its reply, or the error reading it raised, is here: nothing more to ask.
    bool InHand() const { return state == Answered || state == Failed; }

    PipelinedKind kind = PipelinedKind::Size;
    std::string name; // the remote name: asked about, or to be downloaded
    State state = Planned;
    TIdRFCReply reply;
    std::exception_ptr error;
};

// Whether a reply with this code can be the answer to the command: its success code (213 to SIZE,
// 227 to PASV, 200 to PORT) or a refusal (4xx, 5xx). Any other code means the replies and the
// commands have come out of step.
bool ReplyFitsCommand(PipelinedKind kind, int code);

} // namespace vadoveru::ftp
