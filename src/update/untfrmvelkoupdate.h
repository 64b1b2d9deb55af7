#pragma once

#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Colors.h"
#include "core/DateTime.h"
#include "ftp/IdFTP.h"
#include "platform/Form.h"
#include "platform/Process.h"
#include "update/SignedRelease.h"
#include "update/UpdateRules.h"
#include "update/UpdateSettings.h"

namespace vadoveru::components {
class TGauge;
}

namespace vadoveru::update {

// The run's final lines.
inline constexpr const char* kFinalLineSuccess = "Vadoverução finalizada com sucesso.";
inline constexpr const char* kFinalLineWithErrors =
    "Vadoverução finalizada com erros, feche os aplicativos e tente denovo.";

// State images of the file list (indexes into ImageList1).
enum NodeState { nsUpToDate = 1, nsFetching = 3, nsToFetch = 4 };

// The update form, the program's main window. On first show it checks that the update can run here;
// "&Vadoverur agora" then mirrors the maker's FTP folder into the working folder, showing progress.
class Tfrmvelkoupdate : public QWidget {
public:
    Tfrmvelkoupdate();
    ~Tfrmvelkoupdate() override;

    // The confirmation screen, whose Tag says whether the operator confirmed (1). Destroyed by FormShow.
    QPointer<platform::TForm> StartScreen;

    // Form fields shared by the pre-checks, the update run and the progress display.
    std::string ProgramFilesDir;
    // The Program Files folder where WinRAR was found: ProgramFilesDir, or the other one of a 64-bit
    // Windows.
    std::string ArchiverProgramFilesDir;
    std::uint32_t CurrentFileSize = 0;
    TDateTime TransferStart = 0;

    QWidget* Panel1;
    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label2;
    QWidget* Panel2;
    QLabel* Image2;
    QLabel* Label5;
    QLabel* Label9;
    QTreeWidget* TreeView3;
    QPlainTextEdit* Memo3;
    QLabel* Label10;
    QListWidget* CheckListBox1;
    components::TGauge* Gauge1;
    QProgressBar* ProgressBar1;
    QLabel* lblstatus;
    QLabel* lblcontador;
    QLabel* Label3;
    QPushButton* Button1;
    QPushButton* Button3;
    QStatusBar* StatusBar1;
    QLabel* StatusPanel; // the status bar's one panel
    ftp::TIdFTP ftpupdate;
    std::vector<QPixmap> ImageList1;
    QTimer* Timer2;
    // Asks, without blocking the window, whether the archiver the run started has ended.
    QTimer* ArchiverWatch;

    // The run's limits on the network (tests shorten them).
    NetworkLimits Limits;

    // Pre-checks and closing.
    void FormShow();
    void Timer2Timer();
    void FormClose();

    // The update run and the exit button.
    void bvadoverurClick();
    void bfecharClick();
    void ArchiverWatchTimer();
    bool RunInProgress() const { return running_; }

    // Progress display: the FTP client's events.
    void ftpupdateWorkBegin(ftp::TWorkMode mode, std::int64_t expected);
    void ftpupdateWork(ftp::TWorkMode mode, std::int64_t count);
    void ftpupdateWorkEnd(ftp::TWorkMode mode);
    void ftpupdateStatus(ftp::TIdStatus status, const std::string& statusText);

    // Label9's font colour: green once Lumbrano.exe was found.
    TColor Label9Color() const { return label9Color_; }
    // The state image of node i of the file list.
    int NodeStateOf(int index) const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildLayout();
    void StopAndClose(const std::string& message);
    bool CheckLocalDatabases();
    void ReplaceWaitWindow();
    void Run();
    void ConfigureSession();
    void FinishRun(bool failed);
    bool MirrorFolder();
    std::string FetchWholeListing(std::vector<std::string>& lines);
    std::size_t PlanSizes(const std::vector<std::optional<ListedFile>>& files, const std::vector<bool>& fetch,
                          std::size_t first);
    bool FetchOne(const ListedFile& file, std::size_t index);
    void FileFailed(int node, const std::string& message);
    bool ReplaceExecutable(const std::string& executable);
    std::string KeepReplacementPending(const std::string& executable);
    void ResumeInterruptedReplacement();
    bool ReplacementPending() const;
    bool ArchiverRunning() const;
    void ResetGauge();
    // Sets node index's state image; repaints the tree unless told not to (a whole list at once).
    void SetNodeState(int index, NodeState state, bool repaintTree = true);
    void SetLabel9(const std::string& text, TColor color);
    void SetCaption(QLabel* label, const std::string& text);
    void StartScriptRunnerIfNeeded();

    std::vector<QIcon> stateIcons_; // ImageList1 as icons, made once
    TColor label9Color_ = clRed;
    double transferRate_ = 0;
    bool shown_ = false;
    bool running_ = false;
    bool closeRequested_ = false;
    std::unique_ptr<platform::StartedProcess> archiver_;
    std::string archiverExecutable_;
    // The maker's signed manifest of the current run, when the shop holds the maker's key.
    SignedRelease signedRelease_;
};

// Reads ProgramFilesDir under HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion.
std::string ReadProgramFilesDir();

} // namespace vadoveru::update
