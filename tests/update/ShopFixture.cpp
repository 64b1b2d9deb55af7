#include "ShopFixture.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include "core/Unscramble.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/Shell.h"
#include "support/Sqlite.h"

namespace vadoveru::test {

namespace fs = std::filesystem;

// These members read dir_.Path(), so dir_ has to be declared before them.
Shop::Shop()
    : root(dir_.Path()), shop(root + "/shop"), ftpRoot(root + "/ftp"), remote(ftpRoot + "/Lumbrano"),
      programs(root + "/Programs") {
    fs::create_directories(shop);
    fs::create_directories(remote);
    fs::create_directories(programs + "/WinRAR");
    dir_.Write("Programs/WinRAR/WinRAR.exe", "#!/bin/sh\n");
    // ProgramFilesDir is pointed at programs, so the archiver is looked for under the fake WinRAR
    // folder; the registry file goes in root.
    programFiles_ = std::make_unique<ScopedProgramFilesDir>(programs, root);
    ::setenv("VADOVERU_BDE_CONFIG", (root + "/bde.cfg").c_str(), 1);

    // The maker.db principal table holds the two FTP passwords only in scrambled form.
    const std::string password = Scramble(kFtpPassword, 1);
    RunSqlite(root + "/maker.db", "create table principal (senha_ftp text, senha_ftp2 text);\n"
                                  "insert into principal values ('" +
                                      password + "', '" + Scramble("second", 2) + "');\n");
    WriteAliasStore();
    dir_.Write("shop/Lumbrano.exe", "old executable");
    // Four CR LF lines, three of them scrambled.
    dir_.Write("shop/conf_my.cfg", Scramble("Check", 3) + "\r\n-\r\n" + Scramble("user", 2) + "\r\n" +
                                       Scramble("secret", 4) + "\r\n");
    // The working folder changes last, after every file has been written through absolute paths.
    cwd_ = std::make_unique<ScopedCwd>(shop);

    platform::SetDialogHook([this](const platform::DialogRequest& r) {
        if (r.kind == platform::DialogKind::Message)
            messages.push_back(r.text);
        else if (r.kind == platform::DialogKind::Information)
            informations.push_back(r.text);
        // Reports every dialog as accepted except modal ones.
        return r.kind != platform::DialogKind::Modal;
    });
    platform::SetShellOpenHook([this](const std::string& a) { opened.push_back(a); });
    // By default a process start stands in for a successful extraction: it overwrites Lumbrano.exe
    // and reports exit code 0. A test may replace it, or clear it so that starts return nullopt.
    archiver = [this] {
        dir_.Write("shop/Lumbrano.exe", "new executable");
        return std::optional<int>(0);
    };
    platform::SetProcessStartHook([this](const std::string& c) {
        started.push_back(c);
        return archiver ? archiver() : std::nullopt;
    });
    platform::SetHaltHook([this](int code) {
        haltCode = code;
        // Throwing stops the code under test at the halt, as a real halt would, while haltCode
        // keeps the code for the test to check.
        throw std::runtime_error("halted");
    });
}

Shop::~Shop() {
    // The working folder is restored and the hooks are cleared first, because the hooks capture
    // this and must not outlive the Shop.
    cwd_.reset();
    platform::SetDialogHook(nullptr);
    platform::SetShellOpenHook(nullptr);
    platform::SetProcessStartHook(nullptr);
    platform::SetHaltHook(nullptr);
    programFiles_.reset();
    ::unsetenv("VADOVERU_BDE_CONFIG");
}

void Shop::WriteAliasStore(const std::string& extra) {
    dir_.Write("bde.cfg", "[Check]\nTYPE=SQLITE\nDATABASE NAME=" + root + "/maker.db\n\n" + extra);
}

void Shop::UseFtp(int port, bool passive) {
    dir_.Write("shop/vadoveru.cfg",
               "127.0.0.1\r\n" + std::to_string(port) + "\r\n" + (passive ? "" : "False") + "\r\n\r\n");
}

std::unique_ptr<update::Tfrmvelkoupdate> Shop::ShowForm(bool confirmed) {
    auto form = std::make_unique<update::Tfrmvelkoupdate>();
    // The start screen is created with the form as its parent; its Tag is 1 when the start was
    // confirmed and 0 otherwise.
    auto* start = new platform::TForm(form.get());
    start->Tag = confirmed ? 1 : 0;
    form->StartScreen = start;
    form->show();
    return form;
}

std::string RandomBytes(std::size_t n, unsigned seed) {
    // The same seed always gives the same bytes. Each byte is the low 8 bits of one 32-bit draw.
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(gen());
    return s;
}

TDateTime DaysAgo(int days, int hour, int minute) {
    // floor drops the time of day, so days 2, hour 14, minute 30 gives 14:30 two days before
    // today.
    CalendarTime t = DecodeDateTime(std::floor(Now()) - days);
    t.hour = hour;
    t.minute = minute;
    return EncodeDateTime(t);
}

void WriteFile(const std::string& path, const std::string& bytes, TDateTime when) {
    // The stream is a temporary, so the file is written and closed before its modification time is
    // set, and the write cannot overwrite that time.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    platform::SetFileModified(path, when);
}

} // namespace vadoveru::test
