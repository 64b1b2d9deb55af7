/*
 * Decides whether a reply code can answer a pipelined command; the client uses this to detect
 * replies that have come out of step.
 */
#include "ftp/PipelinedCommand.h"

namespace vadoveru::ftp {

bool ReplyFitsCommand(PipelinedKind kind, int code) {
    if (code >= 400 && code <= 599)
        return true;
    switch (kind) {
    case PipelinedKind::Size:
        return code == 213;
    case PipelinedKind::PassiveData:
        return code == 227;
    case PipelinedKind::ActiveData:
        return code == 200;
    }
    return false;
}

} // namespace vadoveru::ftp
