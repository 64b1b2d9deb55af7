#include "app/Program.h"

#include <QFileInfo>
#include <QLockFile>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "app/Unit1.h"
#include "core/Text1252.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/QtText.h"
#include "update/untfrmvelkoupdate.h"

namespace vadoveru::app {
namespace {

// One updater per product folder: a second one would download into the same files and replace the
// same executable. Terminals share the product folder, so the lock's owner can be another machine,
// whose process Qt cannot look for: only the lock's age tells that it has ended without removing the
// lock (killed, a crash, a power cut).
//
// Why these times are safe: the owner renews the lock file's time every minute for as long as it runs
// (from a thread of its own, so a long database script or a modal window does not hold it back), so a
// lock untouched for five minutes has no living owner. And on Windows Qt cannot remove a live lock
// whatever its age: its owner keeps the file open without sharing its deletion, which a file server
// enforces for the other terminals too, so a second updater is refused as long as the first runs.
constexpr std::chrono::minutes kStaleLockTime{5};
constexpr std::chrono::minutes kLockRenewal{1};

// The lock, held from the start to every way out: a return, an exception, and the program's end by
// std::exit (platform::Halt: exit code 2), which runs the destructors of static objects but not of
// the locals on the stack. A killed process leaves the lock file behind, stale after kStaleLockTime
// (at once on the same machine, where Qt sees that its process is gone).
class FolderLock {
public:
    explicit FolderLock(const char* name) {
        Held().emplace(QString::fromLatin1(name));
        Held()->setStaleLockTime(std::chrono::duration_cast<std::chrono::milliseconds>(kStaleLockTime));
    }
    ~FolderLock() { Release(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // True when this updater holds the lock now; false when another one does (or the file cannot be
    // written at all: error() says which).
    bool TryLock() {
        if (!Held()->tryLock(0))
            return false;
        renewal_ = std::thread(
            [this, path = FromQString(QFileInfo(Held()->fileName()).absoluteFilePath())] { Renew(path); });
        return true;
    }
    QLockFile::LockError Error() const { return Held()->error(); }

    // Stops the renewal and removes the lock file; once is enough, again does nothing.
    void Release() {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            stopping_ = true;
        }
        stop_.notify_all();
        if (renewal_.joinable())
            renewal_.join();
        Held().reset(); // unlocks: the lock file is removed
    }

private:
    // The program-wide lock: a static object, so that std::exit still releases it.
    static std::optional<QLockFile>& Held() {
        static std::optional<QLockFile> lock;
        return lock;
    }

    void Renew(const std::string& name) {
        std::unique_lock<std::mutex> guard(mutex_);
        while (!stop_.wait_for(guard, kLockRenewal, [this] { return stopping_; })) {
            try {
                platform::SetFileModified(name, Now());
            } catch (const std::exception&) {
                // A folder that has become unreachable: the run reports its own failures.
            }
        }
    }

    std::thread renewal_;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
};

} // namespace

int RunProgram(platform::Application& application,
               const std::function<void(update::Tfrmvelkoupdate&)>& mainFormCreated) {
    application.ClearTermination();
    application.setApplicationName("VelkoUpdate");
    application.setQuitOnLastWindowClosed(false); // the program ends when the update form closes

    // The whole run writes into the product folder: say so at once when it cannot (a folder under
    // Program Files without administrator rights, a read-only share), not once per file.
    const std::string folder = platform::CurrentDirectory();
    if (const auto problem = platform::FolderWriteProblem(folder)) {
        platform::ShowMessage(W("Não é possível gravar na pasta ") + folder + ": " + *problem +
                              W(".\rO atualizador precisa gravar nesta pasta: peça ao responsável pelo "
                                "computador permissão de gravação nela, ou execute o atualizador como "
                                "administrador."));
        return 0;
    }

    FolderLock lock(kFolderLockName);
    // A folder where no lock can be written at all is left to the pre-checks and the run to report.
    if (!lock.TryLock() && lock.Error() == QLockFile::LockFailedError) {
        platform::ShowMessage(W("Já existe uma vadoverução em andamento nesta pasta. "
                                "Aguarde o término dela antes de começar outra."));
        return 0;
    }
    // An end with an exit code (a refused login) leaves no stack to unwind: the lock goes first.
    const platform::HaltCleanup releaseLock([&lock] { lock.Release(); });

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
