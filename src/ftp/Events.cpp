/*
 * Turns statuses into text and drives the work events of TIdComponent. RaiseStatus formats its
 * argument through StatusText before calling OnStatus. StartWork, AddWork and FinishWork share one
 * WorkState per mode, whose level counts nested calls.
 */
#include "ftp/Events.h"

namespace vadoveru::ftp {

std::string StatusText(TIdStatus status, const std::string& argument) {
    switch (status) {
    case hsResolving:
        return "Resolving hostname " + argument + ".";
    case hsConnecting:
        return "Connecting to " + argument + ".";
    case hsConnected:
        return "Connected.";
    case hsDisconnecting:
        return "Disconnecting.";
    case hsDisconnected:
        return "Disconnected.";
    case hsStatusText:
    case ftpTransfer:
    case ftpReady:
    case ftpAborted:
        // These statuses pass the argument through unchanged as their text.
        break;
    }
    return argument;
}

void TIdComponent::RaiseStatus(TIdStatus status, const std::string& argument) {
    if (OnStatus)
        OnStatus(this, status, StatusText(status, argument));
}

void TIdComponent::StartWork(TWorkMode mode, std::int64_t maximum) {
    WorkState& w = work_[mode];
    // Only the outermost StartWork sets the maximum and resets the count, so nested calls keep
    // adding to the same total.
    if (++w.level == 1) {
        w.maximum = maximum;
        w.count = 0;
        if (OnWorkBegin)
            OnWorkBegin(this, mode, maximum);
    }
}

void TIdComponent::AddWork(TWorkMode mode, std::int64_t count) {
    WorkState& w = work_[mode];
    // AddWork outside any StartWork is ignored and raises no OnWork.
    if (w.level < 1)
        return;
    w.count += count;
    if (OnWork)
        OnWork(this, mode, w.count);
}

void TIdComponent::FinishWork(TWorkMode mode) {
    WorkState& w = work_[mode];
    // Outermost is decided before the decrement. An unmatched FinishWork at level 0 keeps the
    // level at 0 and raises nothing.
    const bool outermost = w.level == 1;
    if (w.level > 0)
        --w.level;
    if (outermost && OnWorkEnd)
        OnWorkEnd(this, mode);
}

} // namespace vadoveru::ftp
