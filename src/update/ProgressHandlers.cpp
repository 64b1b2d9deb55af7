// The progress display: the FTP client's status and work events turned into texts and the gauge.
#include "components/Gauges.h"
#include "core/Text1252.h"
#include "platform/Application.h"
#include "platform/QtText.h"
#include "update/ProgressDisplay.h"
#include "update/untfrmvelkoupdate.h"

namespace vadoveru::update {

// Each transfer starts its clock and rate afresh, so a previous file's rate is not shown while the
// new one has no elapsed time yet.
void Tfrmvelkoupdate::ftpupdateWorkBegin(ftp::TWorkMode, std::int64_t) {
    TransferStart = Now();
    transferRate_ = 0;
}

void Tfrmvelkoupdate::ftpupdateWork(ftp::TWorkMode, std::int64_t count) {
    const WorkTexts texts = WorkProgress(CurrentFileSize, Now() - TransferStart, count, transferRate_);
    SetCaption(lblcontador, texts.counter);
    SetCaption(lblstatus, texts.status);
    // Pending window events are handled before the gauge moves, so the new labels are painted and
    // the form answers input while the transfer runs.
    platform::ProcessMessages();
    Gauge1->SetProgress(texts.gauge);
}

void Tfrmvelkoupdate::ftpupdateWorkEnd(ftp::TWorkMode mode) {
    // Any mode other than wmRead is reported as an upload.
    SetCaption(lblstatus, mode == ftp::wmRead ? "Download!!" : "Upload!!");
    // The end counter shows the whole file size, whatever the last chunk's count was.
    SetCaption(lblcontador, WorkEndCounter(CurrentFileSize));
}

void Tfrmvelkoupdate::ftpupdateStatus(ftp::TIdStatus status, const std::string& statusText) {
    std::string text;
    switch (status) {
    case ftp::hsResolving:
        text = "Resolvendo..";
        break;
    case ftp::hsConnecting:
        text = "Conectando..";
        break;
    case ftp::hsConnected:
        text = "Conectado ao Servidor FTP! Aguarde..";
        break;
    case ftp::hsDisconnecting:
        text = "Desconectando..";
        break;
    case ftp::hsDisconnected:
        text = "Desconectado!";
        break;
    case ftp::ftpTransfer:
        text = "Transferindo..";
        break;
    case ftp::ftpReady:
        text = "Lendo...";
        break;
    case ftp::ftpAborted:
        text = "Abortado!";
        break;
    default:
        // Statuses without a text of their own show the FTP client's text unchanged.
        text = statusText;
        break;
    }
    StatusPanel->setText(ToQString(text));
    // After a disconnection the gauge turns yellow and is reset.
    if (status == ftp::hsDisconnected) {
        Gauge1->SetForeColor(clYellow);
        ResetGauge();
    }
    platform::RepaintChanged(*this);
}

} // namespace vadoveru::update
