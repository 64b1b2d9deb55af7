// The hand-over of the new executable to the archiver, as a transaction: the replacement is recorded
// as pending before the executable is touched, and only the archiver's new Lumbrano.exe ends it. A run
// that fails, a closed updater or a crash leaves the record, and the next start or run carries it on.
#include "core/Text1252.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "update/ExecutableBackup.h"
#include "update/PendingReplacement.h"
#include "update/UpdateRules.h"
#include "update/untfrmvelkoupdate.h"

namespace vadoveru::update {

namespace {

constexpr const char* kExecutable = "Lumbrano.exe";
constexpr int kRemovalWaitMs = 5000;
constexpr int kRemovalWaitSliceMs = 100;

} // namespace

void Tfrmvelkoupdate::ResumeInterruptedReplacement() {
    const std::optional<PendingReplacement> pending = ReadPendingReplacement();
    if (!pending || pending->stage != ReplacementStage::ExecutableRemoved)
        return;
    if (platform::FileExists(kExecutable)) {
        if (SameFileContent(kExecutable, kExecutableBackup))
            WritePendingReplacement({ReplacementStage::Due}); // it was never removed
        else
            ClearPendingReplacement(); // the archiver made the new one after the updater had closed
        return;
    }
    if (RestoreExecutableFromBackup(kExecutable)) {
        WritePendingReplacement({ReplacementStage::Due});
        platform::ShowMessage(W("O Lumbrano.exe não estava nesta pasta: a última vadoverução não terminou. "
                                "A versão anterior foi restaurada de Lumbrano.old. A nova versão será "
                                "instalada na próxima vadoverução."));
    }
}

bool Tfrmvelkoupdate::ReplacementPending() const {
    return ReadPendingReplacement().has_value();
}

bool Tfrmvelkoupdate::ArchiverRunning() const {
    return archiver_ != nullptr;
}

// Keeps the old executable as Lumbrano.old and lets the archiver unpack the new one. False when the
// replacement could not be started; it then stays pending, with the executable that ran in place.
bool Tfrmvelkoupdate::ReplaceExecutable(const std::string& executable) {
    const std::string folder; // the executable lies in the working folder
    const std::string oldName = folder + kExecutableBackup;
    WritePendingReplacement({ReplacementStage::Due});
    if (platform::FileExists(executable)) {
        platform::DeleteFile(oldName);
        // Without a safe copy the executable is kept: better no update than no program.
        if (platform::CopyFile(executable, oldName, true)) {
            WritePendingReplacement({ReplacementStage::ExecutableRemoved});
            platform::DeleteFile(executable);
        }
    }
    // Another program may still hold the file for a moment; the window answers meanwhile.
    for (int waited = 0; waited < kRemovalWaitMs && platform::FileExists(executable);
         waited += kRemovalWaitSliceMs) {
        platform::ProcessMessages();
        platform::Sleep(kRemovalWaitSliceMs);
    }
    if (platform::FileExists(executable)) {
        WritePendingReplacement({ReplacementStage::Due}); // the executable that ran is still in place
        platform::ShowMessage(W("Não foi possível apagar arquivo ") + executable + ".");
        platform::DeleteFile(kArchiveName);
        return false;
    }
    if (closeRequested_) { // the operator left during the wait: the executable that ran goes back
        KeepReplacementPending(executable);
        return false;
    }
    const std::string archiver = ArchiverProgramFilesDir + "\\winrar\\WinRAR.exe";
    try {
        archiver_ = platform::StartProcess(ArchiverCommandLine(archiver));
    } catch (const std::exception& error) {
        platform::ShowMessage(W("Não foi possível iniciar o WinRAR (") + archiver + "): " + error.what() +
                              "\r" + KeepReplacementPending(executable));
        return false;
    }
    // The archiver runs on its own; its end decides (ArchiverWatchTimer).
    archiverExecutable_ = executable;
    ArchiverWatch->start();
    return true;
}

// The replacement did not happen: the kept copy goes back in place of a missing executable, and the
// replacement stays pending for the next run. Says what happened, for the operator.
std::string Tfrmvelkoupdate::KeepReplacementPending(const std::string& executable) {
    std::string told;
    if (RestoreExecutableFromBackup(executable))
        told = W("O ") + executable + W(" anterior foi restaurado de ") + kExecutableBackup + ".";
    else if (platform::FileExists(executable))
        told = W("O ") + executable + W(" continua na pasta.");
    else
        return W("Não foi possível restaurar o ") + executable + W(" de ") + kExecutableBackup + ".";
    try {
        WritePendingReplacement({ReplacementStage::Due});
    } catch (const std::exception& error) {
        told += std::string("\r") + error.what();
    }
    return told;
}

void Tfrmvelkoupdate::ArchiverWatchTimer() {
    if (!archiver_) {
        ArchiverWatch->stop();
        return;
    }
    if (running_) // a run in progress writes the final line itself; look again later
        return;
    const std::optional<int> exitCode = archiver_->ExitCode();
    if (!exitCode)
        return;
    ArchiverWatch->stop();
    archiver_.reset();
    Button1->setEnabled(true);
    if (platform::FileExists(archiverExecutable_)) {
        ClearPendingReplacement();
        SetCaption(lblstatus, W(kFinalLineSuccess));
        Button1->setFocus();
        StartScriptRunnerIfNeeded(); // the databases follow the executable, never the other way round
        return;
    }
    const std::string restored = KeepReplacementPending(archiverExecutable_);
    SetCaption(lblstatus, W(kFinalLineWithErrors));
    Button1->setFocus();
    platform::ShowMessage(W("O WinRAR terminou (código de saída ") + std::to_string(*exitCode) +
                          W(") sem extrair o ") + archiverExecutable_ + ".\r" + restored);
}

} // namespace vadoveru::update
