#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "support/ProgramFiles.h"
#include "support/TempDir.h"
#include "update/untfrmvelkoupdate.h"

namespace vadoveru::test {

// A shop machine in a temporary folder: the product's folder (the working folder while the fixture
// lives) with Lumbrano.exe and conf_my.cfg, a program files folder with the archiver, the registry
// and alias store files, the maker's database as SQLite with the scrambled FTP password, and an FTP
// root whose "Lumbrano" folder the tests fill. Dialogs, the shell, process start and Halt are
// recorded instead of happening.
class Shop {
    TempDir dir_; // first: the paths below are made from it

public:
    static constexpr const char* kFtpPassword = "pw-lumbrano";

    Shop();
    ~Shop();

    std::string root, shop, ftpRoot, remote, programs;
    std::vector<QString> messages;     // plain message boxes
    std::vector<QString> informations; // information dialogs
    std::vector<std::string> opened;   // shell opens
    std::vector<std::string> started;  // process command lines
    int haltCode = -1;
    // What the recorded archiver does when it is started: by default it unpacks the new executable and
    // ends with 0; a test sets another outcome (an exit code, or empty for an archiver still working).
    std::function<std::optional<int>()> archiver;

    // Writes the alias store: Check on the SQLite maker database, then any extra sections.
    void WriteAliasStore(const std::string& extra = "");
    // Writes vadoveru.cfg for a local server.
    void UseFtp(int port, bool passive);
    std::string Local(const std::string& name) const { return shop + "/" + name; }
    std::string Remote(const std::string& name) const { return remote + "/" + name; }

    // Creates the update form; with confirmed the start screen's Tag is 1. The form is shown, which
    // runs its pre-checks.
    std::unique_ptr<update::Tfrmvelkoupdate> ShowForm(bool confirmed = true);

private:
    std::unique_ptr<ScopedProgramFilesDir> programFiles_;
    std::unique_ptr<ScopedCwd> cwd_;
};

// Bytes for the files a test publishes: the same for the same seed.
std::string RandomBytes(std::size_t n, unsigned seed);
// A time some days ago, on a whole minute, as a listing shows it.
TDateTime DaysAgo(int days, int hour, int minute);
// Writes a file (replacing it) and gives it the modification time.
void WriteFile(const std::string& path, const std::string& bytes, TDateTime when);

} // namespace vadoveru::test
