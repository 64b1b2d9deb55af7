/*
 * Runs the whole update from the form, end to end. Each test builds a Shop fixture with a local
 * shop folder and an FTP root, and serves that root through a real FtpServer or through a
 * ScriptedFtpServer that answers each command by hand. It then shows the form and clicks Button1,
 * and the checks follow the click directly. They read the files left in the shop and their times
 * to the minute, the tree node states, the final status line, the WinRAR starts and the messages
 * and informations the fixture recorded. The ExecutableReplacement tests follow the
 * pending-replacement file across failed, interrupted and repeated runs, swapping the fixture's
 * archiver to choose how extraction ends.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <utility>
#include <vector>

#include "ShopFixture.h"
#include "components/Gauges.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Text1252.h"
#include "core/Unscramble.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/QtText.h"
#include "support/Firebird.h"
#include "support/FtpServer.h"
#include "support/Mariadb.h"
#include "support/ScriptedFtpServer.h"
#include "support/Sqlite.h"
#include "update/PendingReplacement.h"

using namespace vadoveru;
using namespace vadoveru::test;

namespace {

// Expected texts hold accented letters, so literals are read as UTF-8 before being compared with
// widget text.
QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Compares the formatted day and minute only, so seconds and milliseconds never count, as in the
// minute rule that decides what is fetched.
bool SameMinute(TDateTime a, TDateTime b) {
    return FormatDateTime("dd/mm/yyyy hh:nn", a) == FormatDateTime("dd/mm/yyyy hh:nn", b);
}

// The maker's folder of the whole-run tests.
struct Release {
    // Seeds 1 and 2 give fixed random contents. The library is 3 MiB plus 17 bytes, so its size is
    // not a whole number of KiB.
    std::string rar = RandomBytes(300000, 1), dll = RandomBytes(3 * 1024 * 1024 + 17, 2), text = "notas\r\n";
    // Each file gets its own age, so a time written to the wrong file or left unset shows in the
    // minute checks.
    TDateTime rarTime = DaysAgo(10, 9, 15), dllTime = DaysAgo(12, 17, 40), textTime = DaysAgo(30, 8, 0);

    void Publish(Shop& shop) const {
        WriteFile(shop.Remote("Lumbrano.rar"), rar, rarTime);
        WriteFile(shop.Remote("relatorios.dll"), dll, dllTime);
        WriteFile(shop.Remote("LEIAME.TXT"), text, textTime);
        // The folder is listed by the server but must never appear in the shop.
        std::filesystem::create_directory(shop.Remote("Arquivos_dlls"));
        // The shop's copy of the text has the remote time (other bytes): it must not be fetched.
        WriteFile(shop.Local("LEIAME.TXT"), "local notes", textTime + 30.0 / 86400);
    }
};

// Checks the shop after a successful first run of Release. The fetched files have their bytes and
// times, the local text is untouched and the folder was not made. The executable is swapped, with
// the former one kept as Lumbrano.old, and the pending file is gone.
void ExpectUpdated(Shop& shop, const Release& release, update::Tfrmvelkoupdate& form) {
    EXPECT_EQ(form.lblstatus->text(), Q("Vadoverução finalizada com sucesso."));
    EXPECT_EQ(ReadFile(shop.Local("Lumbrano.rar")), release.rar);
    EXPECT_EQ(ReadFile(shop.Local("relatorios.dll")), release.dll);
    EXPECT_EQ(ReadFile(shop.Local("LEIAME.TXT")), "local notes");
    EXPECT_TRUE(SameMinute(*platform::GetFileModified(shop.Local("Lumbrano.rar")), release.rarTime));
    EXPECT_TRUE(SameMinute(*platform::GetFileModified(shop.Local("relatorios.dll")), release.dllTime));
    EXPECT_FALSE(std::filesystem::exists(shop.Local("Arquivos_dlls")));
    EXPECT_EQ(ReadFile(shop.Local("Lumbrano.old")), "old executable");
    EXPECT_EQ(ReadFile(shop.Local("Lumbrano.exe")), "new executable");
    EXPECT_FALSE(std::filesystem::exists(shop.Local(update::kPendingReplacementFile)));
    ASSERT_EQ(shop.started.size(), 1u);
    // The archiver is started once, as WinRAR.exe under the programs folder with Windows
    // separators, extracting *.exe from Lumbrano.rar with overwriting.
    EXPECT_EQ(shop.started[0], "\"" + shop.programs + "\\winrar\\WinRAR.exe\" x -o+ Lumbrano.rar *.exe \"\"");
    // Four lines, for the three files and the folder, are all shown up to date, including the text
    // that was not fetched.
    ASSERT_EQ(form.TreeView3->topLevelItemCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(form.NodeStateOf(i), update::nsUpToDate) << i;
    // After the run the gauge and counter are cleared.
    EXPECT_EQ(form.Gauge1->Progress(), 0);
    EXPECT_TRUE(form.lblcontador->text().isEmpty());
    EXPECT_TRUE(shop.informations.empty());
    // Temporary files with a .vadoveru- prefix must not outlive the run.
    for (const auto& e : std::filesystem::directory_iterator(shop.shop))
        EXPECT_EQ(e.path().filename().string().rfind(".vadoveru-", 0), std::string::npos) << e.path();
}

} // namespace

TEST(UpdateRun, PassiveModeWithTheMakerDatabaseInSqlite) {
    Shop shop;
    Release release;
    release.Publish(shop);
    FtpServer server(shop.ftpRoot, "lumbrano", Shop::kFtpPassword);
    shop.UseFtp(server.Port(), true);
    auto form = shop.ShowForm();
    ASSERT_TRUE(shop.messages.empty());
    QTest::keyClick(form->Button1, Qt::Key_Return); // Enter on the focused button starts the run
    ExpectUpdated(shop, release, *form);
    // The session is closed at the end, and the run button can be used again.
    EXPECT_EQ(form->StatusPanel->text(), Q("Desconectado!"));
    EXPECT_TRUE(form->Button1->isEnabled());

    // A second run finds everything up to date.
    const std::string dllBefore = ReadFile(shop.Local("relatorios.dll"));
    form->Button1->click();
    EXPECT_EQ(form->lblstatus->text(), Q("Vadoverução finalizada com sucesso."));
    EXPECT_EQ(shop.started.size(), 1u);
    for (int i = 0; i < form->TreeView3->topLevelItemCount(); ++i)
        EXPECT_EQ(form->NodeStateOf(i), update::nsUpToDate);
    EXPECT_EQ(ReadFile(shop.Local("relatorios.dll")), dllBefore);
}

TEST(UpdateRun, ActiveModeWithTheMakerDatabaseInMariadb) {
    const MariadbServer maria = Mariadb();
    const std::string database = CreateMariadbDatabase("run");
    // The maker's table holds the scrambled FTP password only in its second column, and a
    // read-only user is created for the shop.
    RunMariadbSql("create table principal (senha_ftp varchar(40), senha_ftp2 varchar(40));"
                  "insert into principal values ('x', '" +
                      Scramble(Shop::kFtpPassword, 5) +
                      "');"
                      "create user if not exists 'vadoveru'@'127.0.0.1' identified by 'vadoveru';"
                      "grant select on " +
                      database + ".* to 'vadoveru'@'127.0.0.1';",
                  database);
    Shop shop;
    // The alias Check points at the MariaDB server and database. conf_my.cfg names it on line one
    // and gives user and password on lines three and four, while the "-" on line two is skipped.
    std::ofstream(shop.root + "/bde.cfg") << "[Check]\nTYPE=MYSQL\nSERVER NAME=127.0.0.1\nPORT=" << maria.port
                                          << "\nDATABASE NAME=" << database << "\n";
    std::ofstream(shop.Local("conf_my.cfg"), std::ios::binary) << Scramble("Check", 3) << "\r\n-\r\n"
                                                               << Scramble("vadoveru", 2) << "\r\n"
                                                               << Scramble("vadoveru", 4) << "\r\n";
    Release release;
    release.Publish(shop);
    FtpServer server(shop.ftpRoot, "lumbrano", Shop::kFtpPassword);
    // false on line three selects active mode, and the text on line four makes the run take the
    // password from senha_ftp2.
    std::ofstream(shop.Local("vadoveru.cfg"), std::ios::binary)
        << "127.0.0.1\r\n"
        << server.Port() << "\r\nfalse\r\nsegunda\r\n";
    auto form = shop.ShowForm();
    // The message is streamed only when the assertion fails, that is, when messages has an entry.
    ASSERT_TRUE(shop.messages.empty()) << shop.messages[0].toStdString();
    form->Button1->click();
    // Line three of vadoveru.cfg reached the connection as active mode.
    EXPECT_FALSE(form->ftpupdate.Passive);
    ExpectUpdated(shop, release, *form);
}

// Names as the server lists them: blanks inside a name, two in a row, a symbolic link by its own name.
// Folders are shown up to date and never asked about; a second run finds everything up to date.
TEST(UpdateRun, NamesAsListedFoldersNeverFetched) {
    Shop shop;
    const TDateTime when = DaysAgo(5, 11, 20);
    const std::vector<std::pair<std::string, std::string>> files = {
        {"Nota Fiscal.txt", "nota\r\n"},
        {"Relatorio  Mensal.txt", "relatorio\r\n"},
        {"LEIAME.TXT", "leia-me\r\n"}};
    for (const auto& [name, bytes] : files)
        WriteFile(shop.Remote(name), bytes, when);
    std::filesystem::create_directory(shop.Remote("Arquivos_dlls"));
    std::filesystem::create_directory(shop.Remote("Manuais"));
    // A file inside Manuais would show whether the run descends into folders; it must not.
    WriteFile(shop.Remote("Manuais/manual.txt"), "manual", when);
    // A symbolic link (where the file system has them: the Windows build's tests run under Wine).
    std::error_code noLink;
    // create_symlink reports failure through noLink instead of throwing, and the listing then has
    // five lines instead of six.
    std::filesystem::create_symlink("LEIAME.TXT", shop.Remote("atalho.txt"), noLink);
    const int lines = noLink ? 5 : 6;
    FtpServer server(shop.ftpRoot, "lumbrano", Shop::kFtpPassword);
    shop.UseFtp(server.Port(), true);
    auto form = shop.ShowForm();
    form->Button1->click();
    EXPECT_TRUE(shop.informations.empty()) << shop.informations.front().toStdString();
    EXPECT_EQ(form->lblstatus->text(), Q("Vadoverução finalizada com sucesso."));
    for (const auto& [name, bytes] : files) {
        EXPECT_EQ(ReadFile(shop.Local(name)), bytes) << name;
        EXPECT_TRUE(SameMinute(*platform::GetFileModified(shop.Local(name)), when)) << name;
    }
    if (!noLink) { // the server sends what the link points to, under the link's name
        EXPECT_EQ(ReadFile(shop.Local("atalho.txt")), "leia-me\r\n");
    }
    EXPECT_FALSE(std::filesystem::exists(shop.Local("Manuais")));
    EXPECT_FALSE(std::filesystem::exists(shop.Local("Arquivos_dlls")));
    // Fiscal.txt would appear if the name were cut at its blank.
    EXPECT_FALSE(std::filesystem::exists(shop.Local("Fiscal.txt")));
    ASSERT_EQ(form->TreeView3->topLevelItemCount(), lines);
    for (int i = 0; i < lines; ++i)
        EXPECT_EQ(form->NodeStateOf(i), update::nsUpToDate)
            << form->TreeView3->topLevelItem(i)->text(0).toStdString();

    // A second run must leave every line up to date with nothing reported.
    form->Button1->click();
    EXPECT_TRUE(shop.informations.empty());
    EXPECT_EQ(form->lblstatus->text(), Q("Vadoverução finalizada com sucesso."));
    for (int i = 0; i < lines; ++i)
        EXPECT_EQ(form->NodeStateOf(i), update::nsUpToDate) << i;
}

// A server that breaks transfers: an aborted download, a short one, a name that leaves the folder,
// and one good file. Nothing half-written may replace a file, and the executable stays.
TEST(UpdateRun, FailedDownloadsLeaveTheOldFilesAndSkipTheReplacement) {
    Shop shop;
    // The shop already has an archive, which the broken transfer must not overwrite.
    std::ofstream(shop.Local("Lumbrano.rar"), std::ios::binary) << "old archive";
    // The announced sizes are 1000 for the archive and short.dll, 5 for a name that climbs out of
    // the folder and 4 for ok.txt.
    const std::string listing = "-rw-r--r--   1 ftp ftp 1000 Dec 01 10:00 Lumbrano.rar\r\n"
                                "-rw-r--r--   1 ftp ftp 1000 Dec 01 10:00 short.dll\r\n"
                                "-rw-r--r--   1 ftp ftp    5 Dec 01 10:00 ../fora.txt\r\n"
                                "-rw-r--r--   1 ftp ftp    4 Dec 01 10:00 ok.txt\r\n";
    // The session records the commands it receives, so the test can prove the unsafe name was
    // never requested.
    ScriptedFtpServer server([&](ScriptedFtpServer::Session& s) {
        s.Send("220 ready");
        for (;;) {
            const std::string line = s.Receive();
            if (line == "<EOF>")
                return;
            // The command is the text before the first blank; the argument is the rest, or empty
            // when there is none.
            const std::string command = line.substr(0, line.find(' '));
            const std::string argument =
                line.find(' ') == std::string::npos ? "" : line.substr(line.find(' ') + 1);
            if (command == "USER")
                s.Send("331 password please");
            else if (command == "PASS")
                s.Send("230 ok");
            else if (command == "CWD")
                s.Send("250 ok");
            else if (command == "TYPE")
                s.Send("200 ok");
            else if (command == "SYST")
                s.Send("215 UNIX Type: L8");
            else if (command == "PASV")
                s.Passive();
            else if (command == "SIZE")
                s.Send(argument == "ok.txt" ? "213 4" : argument == "../fora.txt" ? "213 5" : "213 1000");
            else if (command == "LIST") {
                s.Send("150 listing");
                s.SendData(listing);
                s.Send("226 done");
            } else if (command == "RETR") {
                s.Send("150 sending");
                if (argument == "Lumbrano.rar") {
                    // Only 400 of the 1000 bytes arrive before the abort reply.
                    s.SendData(std::string(400, 'r'));
                    s.Send("426 Connection closed; transfer aborted.");
                    s.Send("226 Closing data connection."); // a server follows 426 with one more reply
                } else if (argument == "short.dll") {
                    // Ten bytes of an announced thousand arrive with a normal 226, so only the
                    // byte count shows the fault.
                    s.SendData(std::string(10, 's'));
                    s.Send("226 done");
                } else {
                    // Any other RETR gets four bytes, the size announced for ok.txt.
                    s.SendData("good");
                    s.Send("226 done");
                }
            } else {
                s.Send("502 not here");
            }
        }
    });
    shop.UseFtp(server.Port(), true);
    auto form = shop.ShowForm();
    form->Button1->click();
    // Destroying the form closes its connection, so the session reads <EOF> and returns before
    // Finish hands over the commands received.
    form.reset();
    const std::vector<std::string> received = server.Finish();
    EXPECT_TRUE(shop.messages.empty()) << shop.messages.front().toStdString();

    // There is one information each for the aborted archive, the short library and the refused
    // name.
    EXPECT_EQ(shop.informations.size(), 3u);
    EXPECT_EQ(ReadFile(shop.Local("Lumbrano.rar")), "old archive");
    EXPECT_FALSE(std::filesystem::exists(shop.Local("short.dll")));
    EXPECT_FALSE(std::filesystem::exists(shop.root + "/fora.txt"));
    EXPECT_EQ(ReadFile(shop.Local("ok.txt")), "good");
    EXPECT_EQ(ReadFile(shop.Local("Lumbrano.exe")), "old executable");
    // The archive failed, so Lumbrano.old was not made and the archiver was not started.
    EXPECT_FALSE(std::filesystem::exists(shop.Local("Lumbrano.old")));
    EXPECT_TRUE(shop.started.empty());
    EXPECT_EQ(std::count(received.begin(), received.end(), "RETR ../fora.txt"), 0);
    // .part files must not outlive the run.
    for (const auto& e : std::filesystem::directory_iterator(shop.shop))
        EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();
}

TEST(UpdateRun, FailedDownloadsShowRedNodesAndTheErrorLine) {
    Shop shop;
    const std::string listing = "-rw-r--r--   1 ftp ftp 1000 Dec 01 10:00 Lumbrano.rar\r\n";
    ScriptedFtpServer server([&](ScriptedFtpServer::Session& s) {
        s.Send("220 ready");
        for (std::string line; (line = s.Receive()) != "<EOF>";) {
            const std::string command = line.substr(0, line.find(' '));
            if (command == "PASV") {
                s.Passive();
            } else if (command == "LIST") {
                s.Send("150 listing");
                s.SendData(listing);
                s.Send("226 done");
            } else if (command == "RETR") {
                s.Send("150 sending");
                s.SendData(std::string(100, 'r'), true); // the connection is reset mid-way
                s.Send("426 Connection reset");
                s.Send("226 Closing data connection.");
            } else {
                // Every other command gets a plain success reply, 250 for CWD and anything
                // unlisted.
                s.Send(command == "USER"   ? "331 pw"
                       : command == "PASS" ? "230 in"
                       : command == "TYPE" ? "200 ok"
                       : command == "SYST" ? "215 UNIX"
                       : command == "SIZE" ? "213 1000"
                                           : "250 ok");
            }
        }
    });
    shop.UseFtp(server.Port(), true);
    auto form = shop.ShowForm();
    form->Button1->click();
    // The failed file is left as nsToFetch, not marked up to date.
    EXPECT_EQ(form->NodeStateOf(0), update::nsToFetch);
    EXPECT_EQ(shop.informations.size(), 1u);
    EXPECT_EQ(form->lblstatus->text(),
              Q("Vadoverução finalizada com erros, feche os aplicativos e tente denovo."));
    EXPECT_FALSE(std::filesystem::exists(shop.Local("Lumbrano.rar")));
    // As above, the form goes first so the scripted session ends.
    form.reset();
    server.Finish();
}

TEST(UpdateRun, RefusesToStartWhileConnected) {
    Shop shop;
    std::filesystem::create_directory(shop.Remote("x"));
    FtpServer server(shop.ftpRoot, "lumbrano", Shop::kFtpPassword);
    auto form = shop.ShowForm();
    // The form's FTP component is connected by hand, so the run button finds a session already
    // open.
    form->ftpupdate.Host = "127.0.0.1";
    form->ftpupdate.Port = server.Port();
    form->ftpupdate.Username = "lumbrano";
    form->ftpupdate.Password = Shop::kFtpPassword;
    form->ftpupdate.OpenSession(true, -1);
    form->Button1->click();
    ASSERT_EQ(shop.messages.size(), 1u);
    EXPECT_EQ(shop.messages[0], "Conectado no FTP");
    // Nothing is listed when the run refuses to start.
    EXPECT_EQ(form->TreeView3->topLevelItemCount(), 0);
    form->Button3->click(); // "&Sair" closes the session, then the form
    EXPECT_FALSE(form->ftpupdate.IsConnected());
}

TEST(UpdateRun, LoginRefusedShowsTheMessageAndEndsWithCode2) {
    Shop shop;
    std::filesystem::create_directory(shop.Remote("x"));
    // The server expects another password, so the login fails.
    FtpServer server(shop.ftpRoot, "lumbrano", "another password");
    shop.UseFtp(server.Port(), true);
    auto form = shop.ShowForm();
    form->Button1->click();
    // The fixture records the halt code the refused login ends with.
    EXPECT_EQ(shop.haltCode, 2);
    ASSERT_FALSE(shop.messages.empty());
    EXPECT_TRUE(shop.messages.front().startsWith(
        Q("Não foi possível estabelecer conexão ftp.\r\rTENTE MAIS TARDE.\r")))
        << shop.messages.front().toStdString();
}

// "&Sair" pressed while a file arrives: the session closes, the broken file leaves nothing behind, no
// dialog interrupts the operator, and the form closes once the run has returned.
TEST(UpdateRun, SairDuringATransferClosesCleanly) {
    Shop shop;
    Release release;
    release.Publish(shop);
    // An old library is in the shop: after Sair it must be either this one or the complete new
    // one, never a part.
    std::ofstream(shop.Local("relatorios.dll"), std::ios::binary) << "old library";
    FtpServer server(shop.ftpRoot, "lumbrano", Shop::kFtpPassword);
    shop.UseFtp(server.Port(), true);
    auto form = shop.ShowForm();
    bool clicked = false;
    // A zero-delay timer fires when events are next processed, which happens inside the run
    // started by the click below.
    QTimer::singleShot(0, form.get(), [&] {
        clicked = true;
        form->Button3->click();
    });
    form->Button1->click();
    // clicked shows the timer really fired before the run returned.
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(shop.informations.empty());
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->ftpupdate.IsConnected());
    // Nothing was started, so the executable is left as it was.
    EXPECT_TRUE(shop.started.empty());
    EXPECT_EQ(ReadFile(shop.Local("Lumbrano.exe")), "old executable");
    const std::string dll = ReadFile(shop.Local("relatorios.dll"));
    EXPECT_TRUE(dll == "old library" || dll == release.dll);
    for (const auto& e : std::filesystem::directory_iterator(shop.shop))
        EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();
}

// Enter after a run starts the next run: the focus goes back to "&Vadoverur agora", not to "&Sair".
TEST(UpdateRun, FocusReturnsToTheRunButton) {
    Shop shop; // an empty maker's folder: a run with nothing to fetch
    FtpServer server(shop.ftpRoot, "lumbrano", Shop::kFtpPassword);
    shop.UseFtp(server.Port(), true);
    auto form = shop.ShowForm();
    // The window must be active for Enter to reach the button and for focusWidget to report it.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form->Button1, Qt::Key_Return);
    EXPECT_EQ(form->lblstatus->text(), Q("Vadoverução finalizada com sucesso."));
    EXPECT_EQ(QApplication::focusWidget(), form->Button1);
    EXPECT_TRUE(form->isVisible());
}

// The archiver is a real program here. Whatever way it fails, the shop keeps an executable: the one it
// had, byte for byte, and the operator is told.
TEST(UpdateRun, ArchiverOutcomes) {
    struct Case {
        const char* what;
        const char* script; // empty: WinRAR.exe cannot be started
        bool extracts;
        const char* message; // the start of the message; empty: none
    } cases[] = {
        {"cannot start", "", false, "Não foi possível iniciar o WinRAR ("},
        {"exits without extracting", "#!/bin/sh\nexit 0\n", false, "O WinRAR terminou (código de saída 0)"},
        {"exits with an error", "#!/bin/sh\nexit 3\n", false, "O WinRAR terminou (código de saída 3)"},
        {"extracts", "#!/bin/sh\nprintf 'new executable' > Lumbrano.exe\n", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shop shop;
        Release release;
        release.Publish(shop);
        // An empty script file gets no execute permission, so starting it fails; the other scripts
        // are made executable below.
        const std::string archiver = shop.programs + "/WinRAR/WinRAR.exe";
        std::ofstream(archiver, std::ios::trunc) << c.script;
        if (*c.script)
            std::filesystem::permissions(archiver, std::filesystem::perms::owner_all);
        platform::SetProcessStartHook(nullptr); // the real start
        FtpServer server(shop.ftpRoot, "lumbrano", Shop::kFtpPassword);
        shop.UseFtp(server.Port(), true);
        auto form = shop.ShowForm();
        form->Button1->click();
        // The archiver is watched after the click returns, so the test waits up to ten seconds for
        // the watch timer to stop before checking.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form->ArchiverWatch->isActive(); }, 10000));
        EXPECT_FALSE(form->ftpupdate.IsConnected());
        EXPECT_TRUE(form->Button1->isEnabled());
        // Lumbrano.old holds the old executable in every case, extracted or not.
        EXPECT_EQ(ReadFile(shop.Local("Lumbrano.old")), "old executable");
        if (c.extracts) {
            EXPECT_TRUE(shop.messages.empty());
            EXPECT_EQ(ReadFile(shop.Local("Lumbrano.exe")), "new executable");
            EXPECT_EQ(form->lblstatus->text(), Q("Vadoverução finalizada com sucesso."));
            continue;
        }
        // Without extraction the old executable is back in place and the replacement stays pending
        // for the next run.
        EXPECT_EQ(ReadFile(shop.Local("Lumbrano.exe")), "old executable");
        EXPECT_TRUE(std::filesystem::exists(shop.Local(update::kPendingReplacementFile)));
        ASSERT_EQ(shop.messages.size(), 1u);
        EXPECT_TRUE(shop.messages[0].startsWith(Q(c.message))) << shop.messages[0].toStdString();
        EXPECT_TRUE(shop.messages[0].contains(Q("O Lumbrano.exe anterior foi restaurado de Lumbrano.old.")))
            << shop.messages[0].toStdString();
        EXPECT_EQ(form->lblstatus->text(),
                  Q("Vadoverução finalizada com erros, feche os aplicativos e tente denovo."));
    }
}

namespace {

bool Pending(const Shop& shop) {
    return std::filesystem::exists(shop.Local(update::kPendingReplacementFile));
}

// The shop once the release's executable is in place: the new one, the one that ran before kept.
void ExpectReplaced(const Shop& shop, update::Tfrmvelkoupdate& form) {
    EXPECT_EQ(ReadFile(shop.Local("Lumbrano.exe")), "new executable");
    EXPECT_EQ(ReadFile(shop.Local("Lumbrano.old")), "old executable");
    EXPECT_FALSE(Pending(shop));
    EXPECT_EQ(form.lblstatus->text(), Q(update::kFinalLineSuccess));
}

// Calls `action` once, in the middle of the first transfer of `name`.
void DuringTransferOf(update::Tfrmvelkoupdate& form, const std::string& name, std::function<void()> action) {
    // The handler already installed is kept and called first, so the progress display still
    // updates.
    auto shown = form.ftpupdate.OnWork;
    // done is captured by value in a mutable lambda, so each wrapper fires its action once; form
    // is held by reference and must outlive the handler.
    form.ftpupdate.OnWork = [&form, name, action, shown, done = false](
                                ftp::TIdComponent* sender, ftp::TWorkMode mode, std::int64_t count) mutable {
        shown(sender, mode, count);
        // The current transfer is recognised by Label3's text equalling name.
        if (!done && FromQString(form.Label3->text()) == name) {
            done = true;
            action();
        }
    };
}

} // namespace

// Whatever way a run ends without the archiver's new executable, the replacement stays pending (the
// final line says so) and the next run carries it through, although it has nothing to fetch.
TEST(ExecutableReplacement, AnUnfinishedReplacementIsCarriedThroughByTheNextRun) {
    // The archiver hook returns an exit code, throws for a start that fails, or returns nullopt in
    // the cases the table calls killed.
    struct Case {
        const char* what;
        std::function<void(Shop&)> before;                           // before the first run
        std::function<void(Shop&, update::Tfrmvelkoupdate&)> during; // once the form is shown
        std::function<void(Shop&)> after;                            // after the first run
        bool updaterDied;   // the first updater ends without a verdict; the next one is a new start
        bool unpackedLater; // the archiver made the new executable after the updater had gone
    } cases[] = {
        {"another file of the run fails", // it is gone from the server when its turn comes
         [](Shop& s) { WriteFile(s.Remote("zz.txt"), "x", DaysAgo(3, 10, 0)); },
         [](Shop& s, update::Tfrmvelkoupdate& f) {
             // The removal happens inside the archive's own transfer, so the archive still arrives
             // whole.
             DuringTransferOf(f, "Lumbrano.rar", [&s] { std::filesystem::remove(s.Remote("zz.txt")); });
         },
         nullptr, false, false},
        {"Sair after the archive arrived",
         [](Shop& s) { WriteFile(s.Remote("zz.txt"), RandomBytes(200000, 7), DaysAgo(3, 10, 0)); },
         [](Shop&, update::Tfrmvelkoupdate& f) {
             // The archive has already arrived when Sair comes, as the check of Lumbrano.rar below
             // requires.
             DuringTransferOf(f, "zz.txt", [&f] { f.Button3->click(); });
         },
         nullptr, true, false},
        {"the archiver exits without extracting",
         [](Shop& s) { s.archiver = [] { return std::optional<int>(3); }; }, nullptr, nullptr, false, false},
        {"the archiver cannot start",
         [](Shop& s) { s.archiver = []() -> std::optional<int> { throw Exception("no WinRAR here"); }; },
         nullptr, nullptr, false, false},
        {"the updater and the archiver were killed",
         [](Shop& s) { s.archiver = [] { return std::nullopt; }; }, nullptr, nullptr, true, false},
        {"the updater was killed, the archiver finished",
         [](Shop& s) { s.archiver = [] { return std::nullopt; }; }, nullptr,
         [](Shop& s) { std::ofstream(s.Local("Lumbrano.exe"), std::ios::binary) << "new executable"; }, true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shop shop;
        Release release;
        release.Publish(shop);
        FtpServer server(shop.ftpRoot, "lumbrano", Shop::kFtpPassword);
        shop.UseFtp(server.Port(), true);
        // The fixture's own archiver is saved so that the second run can use it after a case swaps
        // it.
        const auto defaultArchiver = shop.archiver;
        if (c.before)
            c.before(shop);
        auto form = shop.ShowForm();
        if (c.during)
            c.during(shop, *form);
        form->Button1->click();
        // Whatever the case, the first run leaves the replacement pending with the archive fully
        // downloaded.
        ASSERT_TRUE(Pending(shop));
        EXPECT_EQ(ReadFile(shop.Local("Lumbrano.rar")), release.rar);
        // When the updater lived to the end, it reports errors and the old executable is in place.
        if (!c.updaterDied) {
            EXPECT_EQ(form->lblstatus->text(), Q(update::kFinalLineWithErrors));
            EXPECT_EQ(ReadFile(shop.Local("Lumbrano.exe")), "old executable");
        }
        if (c.after)
            c.after(shop);
        shop.archiver = defaultArchiver;
        if (c.updaterDied) {
            // This is read before the new start, which may put an executable back.
            const bool executableMissing = !std::filesystem::exists(shop.Local("Lumbrano.exe"));
            // Destroying the form and showing a new one stands for the updater starting again,
            // whose start-up deals with the pending file.
            form.reset();
            shop.messages.clear();
            form = shop.ShowForm();
            // If the archiver finished late, the new start finds the new executable and clears the
            // pending file without a message.
            if (c.unpackedLater) {
                EXPECT_TRUE(shop.messages.empty());
                EXPECT_FALSE(Pending(shop)); // recognised as done: not done twice
            } else if (!executableMissing) {
                EXPECT_TRUE(shop.messages.empty());
                EXPECT_TRUE(Pending(shop));
            } else {
                ASSERT_EQ(shop.messages.size(), 1u);
                EXPECT_TRUE(shop.messages[0].contains(Q("a última vadoverução não terminou")));
                EXPECT_EQ(ReadFile(shop.Local("Lumbrano.exe")), "old executable");
            }
        }
        const std::size_t startsBefore = shop.started.size();
        form->Button1->click();
        for (int i = 0; i < form->TreeView3->topLevelItemCount(); ++i)
            EXPECT_EQ(form->NodeStateOf(i), update::nsUpToDate) << i;
        // The second run starts the archiver once, unless the late extraction already did that
        // work.
        EXPECT_EQ(shop.started.size(), startsBefore + (c.unpackedLater ? 0 : 1));
        ExpectReplaced(shop, *form);
    }
}

// The local databases move to the new version only once the archiver has made the new executable.
TEST(ExecutableReplacement, ScriptsRunOnlyAfterTheNewExecutable) {
    for (const bool extracts : {false, true}) {
        SCOPED_TRACE(extracts ? "the archiver extracts" : "the archiver fails");
        Shop shop;
        Release release;
        release.Publish(shop);
        const std::string local = shop.root + "/LOJA.FDB";
        // A local Firebird database goes into the alias store, and the maker's SQLite database
        // gets one released script for TOVERAL version 1 that creates NOVA.
        CreateFirebirdDatabase(local, 1);
        shop.WriteAliasStore("[LOJA]\nTYPE=INTRBASE\nSERVER NAME=" + local + "\n");
        RunSqlite(shop.root + "/maker.db",
                  "create table scripts (programa text, versao text, liberado text, texto text);\n"
                  "insert into scripts values ('TOVERAL', '1', 'S', 'create table NOVA (A integer);');\n");
        // An exit code of 3 makes the archiver fail without extracting.
        if (!extracts)
            shop.archiver = [] { return std::optional<int>(3); };
        FtpServer server(shop.ftpRoot, "lumbrano", Shop::kFtpPassword);
        shop.UseFtp(server.Port(), true);
        auto form = shop.ShowForm();
        ASSERT_TRUE(shop.messages.empty()) << shop.messages.front().toStdString();
        form->Button1->click();
        // The wait window runs the scripts from its timer once it is shown.
        QTest::qWait(500);
        const std::string tables =
            RunIsql("CONNECT '" + local +
                    "' USER 'ROOT';\nSELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                    "WHERE RDB$RELATION_NAME IN ('NOVA', 'VERSAO');\n");
        // Both the script's table and VERSAO exist only when the archiver extracted.
        EXPECT_EQ(tables.find("NOVA") != std::string::npos, extracts) << tables;
        EXPECT_EQ(tables.find("VERSAO") != std::string::npos, extracts) << tables;
    }
}

// The status bar asks for Enter; during a run the focus sits on "&Sair", where Enter and Space must not
// end the program mid-file.
TEST(ExecutableReplacement, EnterAndSpaceDuringARunDoNothing) {
    Shop shop;
    Release release;
    release.Publish(shop);
    FtpServer server(shop.ftpRoot, "lumbrano", Shop::kFtpPassword);
    shop.UseFtp(server.Port(), true);
    auto form = shop.ShowForm();
    // Return, Enter and Space are pressed on Sair while the library arrives; the run must still
    // complete as in the first test.
    DuringTransferOf(*form, "relatorios.dll", [&form] {
        QTest::keyClick(form->Button3, Qt::Key_Return);
        QTest::keyClick(form->Button3, Qt::Key_Enter);
        QTest::keyClick(form->Button3, Qt::Key_Space);
    });
    form->Button1->click();
    EXPECT_TRUE(form->isVisible());
    ExpectUpdated(shop, release, *form);
}

// A 32-bit updater on 64-bit Windows reads the 32-bit Program Files folder; a 64-bit WinRAR lives in
// the other one, which is tried before the operator is sent to the download page.
TEST(ExecutableReplacement, WinrarInTheOtherProgramFilesFolder) {
    Shop shop;
    Release release;
    release.Publish(shop);
    const std::string programs32 = shop.root + "/Programs32";
    std::filesystem::create_directories(programs32);
    // The registry file points ProgramFilesDir at an empty 32-bit folder and ProgramW6432Dir at
    // the folder that holds WinRAR.
    std::ofstream(shop.root + "/registry.reg", std::ios::binary)
        << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\n"
           "\"ProgramFilesDir\"=\""
        << programs32 << "\"\n\"ProgramW6432Dir\"=\"" << shop.programs << "\"\n";
    FtpServer server(shop.ftpRoot, "lumbrano", Shop::kFtpPassword);
    shop.UseFtp(server.Port(), true);
    auto form = shop.ShowForm();
    ASSERT_TRUE(shop.messages.empty()) << shop.messages.front().toStdString();
    // No download page was opened, because WinRAR was found in the other folder.
    EXPECT_TRUE(shop.opened.empty());
    // The form still reads the 32-bit folder as ProgramFilesDir.
    EXPECT_EQ(form->ProgramFilesDir, programs32);
    form->Button1->click();
    ASSERT_EQ(shop.started.size(), 1u);
    // The archiver is started from the 64-bit folder.
    EXPECT_EQ(shop.started[0], "\"" + shop.programs + "\\winrar\\WinRAR.exe\" x -o+ Lumbrano.rar *.exe \"\"");
    ExpectReplaced(shop, *form);
}
