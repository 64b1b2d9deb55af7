#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <string>

#include "core/DateTime.h"
#include "platform/Form.h"

namespace vadoveru::update {

// The update form, the program's main window: checks on first show that the update can run here,
// then waits for "&Vadoverur agora".
class Tfrmvelkoupdate : public QWidget {
public:
    Tfrmvelkoupdate();

    // The confirmation screen, whose Tag says whether the operator confirmed (1). Destroyed by FormShow.
    QPointer<platform::TForm> StartScreen;

    // Form fields shared by the pre-checks, the update run and the progress display.
    std::string ProgramFilesDir;
    std::uint32_t CurrentFileSize = 0;
    TDateTime TransferStart = 0;

    QTimer* Timer2;

    void FormShow();
    void Timer2Timer();
    void FormClose();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool shown_ = false;
};

// Reads ProgramFilesDir under HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion.
std::string ReadProgramFilesDir();

} // namespace vadoveru::update
