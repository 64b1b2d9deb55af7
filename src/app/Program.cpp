#include "app/Program.h"

#include <QLockFile>
#include <memory>

#include "app/Unit1.h"
#include "core/Text1252.h"
#include "platform/Dialogs.h"
#include "platform/Process.h"
#include "update/untfrmvelkoupdate.h"

namespace vadoveru::app {

int RunProgram(platform::Application& application,
               const std::function<void(update::Tfrmvelkoupdate&)>& mainFormCreated) {
    application.ClearTermination();
    application.setApplicationName("VelkoUpdate");
    application.setQuitOnLastWindowClosed(false); // the program ends when the update form closes

    // One updater per product folder: a second one would download into the same files and replace
    // the same executable. The lock goes with the process, also when it is killed.
    QLockFile lock(kFolderLockName);
    lock.setStaleLockTime(0); // stale only when its process is gone, however long a run takes
    // A folder where no lock can be written at all is left to the pre-checks and the run to report.
    if (!lock.tryLock(0) && lock.error() == QLockFile::LockFailedError) {
        platform::ShowMessage(W("Já existe uma vadoverução em andamento nesta pasta. "
                                "Aguarde o término dela antes de começar outra."));
        return 0;
    }
    // An end with an exit code (a refused login) leaves no stack to unwind: the lock goes first.
    const platform::HaltCleanup releaseLock([&lock] { lock.unlock(); });

    // The update form is the main window; it is shown by the message loop.
    auto frmvelkoupdate = std::make_unique<update::Tfrmvelkoupdate>();
    if (mainFormCreated)
        mainFormCreated(*frmvelkoupdate);

    auto* Form1 = new TForm1(frmvelkoupdate.get());
    Form1->setWindowFlag(Qt::Window); // its own top-level window, though owned by the update form
    frmvelkoupdate->StartScreen = Form1;
    platform::ShowModal(*Form1);
    if (Form1->Tag != 1)
        application.Terminate();

    // Showing the main form runs its show handler, which reads the confirmation; after a termination
    // request the loop ends as soon as it starts.
    frmvelkoupdate->show();
    if (!application.Terminated())
        application.exec();
    return 0;
}

} // namespace vadoveru::app
