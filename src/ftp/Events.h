#pragma once

// Status and work events raised by every connection object of the FTP client.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Socket.h"

namespace vadoveru::ftp {

enum TIdStatus {
    hsResolving,
    hsConnecting,
    hsConnected,
    hsDisconnecting,
    hsDisconnected,
    hsStatusText,
    ftpTransfer,
    ftpReady,
    ftpAborted
};

enum TWorkMode { wmRead, wmWrite };

class TIdComponent;

using TIdStatusEvent =
    std::function<void(TIdComponent* ASender, TIdStatus AStatus, const std::string& AStatusText)>;
using TWorkBeginEvent =
    std::function<void(TIdComponent* Sender, TWorkMode AWorkMode, std::int64_t AWorkCountMax)>;
using TWorkEvent = std::function<void(TIdComponent* Sender, TWorkMode AWorkMode, std::int64_t AWorkCount)>;
using TWorkEndEvent = std::function<void(TIdComponent* Sender, TWorkMode AWorkMode)>;

// The text of a status: its format filled with the argument ("Connecting to %s." ...).
std::string StatusText(TIdStatus status, const std::string& argument = {});

// The event source. Work is counted per mode with a nesting level: only the outermost StartWork and
// FinishWork raise OnWorkBegin and OnWorkEnd, and OnWork passes the running total since StartWork.
// Every object holds the socket layer while it lives.
class TIdComponent {
public:
    virtual ~TIdComponent() = default;

    TIdStatusEvent OnStatus;
    TWorkBeginEvent OnWorkBegin;
    TWorkEvent OnWork;
    TWorkEndEvent OnWorkEnd;

    void RaiseStatus(TIdStatus status, const std::string& argument = {});
    void StartWork(TWorkMode mode, std::int64_t maximum);
    void AddWork(TWorkMode mode, std::int64_t count);
    void FinishWork(TWorkMode mode);

private:
    struct WorkState {
        int level = 0;
        std::int64_t maximum = 0;
        std::int64_t count = 0;
    };
    WorkState work_[2];
    platform::SocketLayerUse socketLayer_;
};

} // namespace vadoveru::ftp
