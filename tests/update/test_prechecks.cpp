/*
 * Shows the update form on a fresh Shop and checks what its start-up checks do in each shop state:
 * which single message appears, whether Timer2 is left running to close the form, whether Button1
 * stays enabled, and what the status panel says. Each refusal case spoils one thing before
 * ShowForm, which runs the checks at once; dialogs and shell opens are only recorded by the
 * fixture. Further tests cover the ready state, restoring Lumbrano.exe after an interrupted
 * replacement, the window's border and placement, and a ProgramFilesDir stored as a number.
 */
#include <gtest/gtest.h>

#include <QScreen>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "ShopFixture.h"
#include "core/Exception.h"
#include "core/Text1252.h"
#include "core/Unscramble.h"
#include "platform/QtText.h"
#include "platform/Shell.h"
#include "scripts/uAguarde.h"
#include "support/Firebird.h"
#include "support/Mariadb.h"
#include "update/PendingReplacement.h"

using namespace vadoveru;
using namespace vadoveru::test;

namespace {
// The expected texts are UTF-8 literals with accents, so they are decoded before being compared
// with the recorded QStrings.
QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}
} // namespace

TEST(PreChecks, RefusalsStopWithTheirMessageAndClose) {
    struct Case {
        const char* what;
        // Runs on the fresh shop before the form is shown, so the form's checks see the spoiled
        // state.
        std::function<void(Shop&)> arrange;
        const char* message; // empty: no message
        // Expected Button1 state after the refusal: the missing-file cases disable it, the
        // archiver, database and alias cases leave it enabled.
        bool buttonEnabled;
    } cases[] = {
        {"archiver missing", [](Shop& s) { std::filesystem::remove(s.programs + "/WinRAR/WinRAR.exe"); },
         "Favor fazer a instalação do Winrar Primeiro. Voce será redirecionado para o download.", true},
        {"Lumbrano.exe missing", [](Shop& s) { std::filesystem::remove(s.Local("Lumbrano.exe")); },
         "Arquivo Lumbrano.exe não encontrado nesta pasta que você executou o vadoveru_tramonte.exe", false},
        {"conf_my.cfg missing", [](Shop& s) { std::filesystem::remove(s.Local("conf_my.cfg")); },
         "Arquivo conf_my.cfg não encontrado nesta pasta que você executou o vadoveru_lumbrano.exe", false},
        {"database unreachable", [](Shop& s) { std::filesystem::remove(s.root + "/maker.db"); },
         "Conexão com o MYSQL da internet não localizado.", true},
        {"database file not a database",
         [](Shop& s) { std::ofstream(s.root + "/maker.db", std::ios::binary) << std::string(4096, 'x'); },
         "Conexão com o MYSQL da internet não localizado.", true},
        {"alias without SERVER NAME", [](Shop& s) { s.WriteAliasStore("[LOJA]\nTYPE=INTRBASE\n"); },
         "Alias LOJA do BDE não encontrado.", true},
    };
    // Each case gets its own Shop, so a file removed for one case is back for the next.
    for (const auto& c : cases) {
        Shop shop;
        c.arrange(shop);
        auto form = shop.ShowForm();
        // ASSERT stops this case before messages[0] is read when no message was recorded.
        ASSERT_EQ(shop.messages.size(), 1u) << c.what;
        EXPECT_EQ(shop.messages[0], Q(c.message)) << c.what;
        // A running Timer2 means the form will close itself after the refusal.
        EXPECT_TRUE(form->Timer2->isActive()) << c.what;
        EXPECT_EQ(form->Button1->isEnabled(), c.buttonEnabled) << c.what;
        // Any refusal must keep the status panel from inviting the user to press Enter.
        EXPECT_NE(form->StatusPanel->text(), Q("Clique em Vadoverur agora ou pressione <ENTER>.")) << c.what;
    }
}

// With both the archiver and Lumbrano.exe missing, only the archiver message comes and the
// download page is opened once, so the archiver is checked first.
TEST(PreChecks, ArchiverMissingOpensTheDownloadPageBeforeAnyFileCheck) {
    Shop shop;
    std::filesystem::remove(shop.programs + "/WinRAR/WinRAR.exe");
    std::filesystem::remove(shop.Local("Lumbrano.exe"));
    auto form = shop.ShowForm();
    ASSERT_EQ(shop.messages.size(), 1u);
    EXPECT_TRUE(shop.messages[0].startsWith("Favor fazer"));
    EXPECT_EQ(shop.opened, std::vector<std::string>{"http://www.ordanix.com.br/winrar.exe"});
}

// Without confirmation the form says nothing, leaves Label9 as designed and only starts Timer2.
TEST(PreChecks, UnconfirmedStartClosesWithoutAMessage) {
    Shop shop;
    auto form = shop.ShowForm(false);
    EXPECT_TRUE(shop.messages.empty());
    EXPECT_TRUE(form->Timer2->isActive());
    EXPECT_EQ(form->Label9->text(), "Label7");
    // The event loop must run for Timer2's timeout to be delivered.
    QTest::qWait(250); // Timer2 closes the form
    EXPECT_FALSE(form->isVisible());
}

// The Firebird file exists and the LOJA alias points at it, so every check passes and its database
// is listed and ticked.
TEST(PreChecks, ReadyStateInvitesEnterAndTicksEveryLocalDatabase) {
    Shop shop;
    CreateFirebirdDatabase(shop.root + "/LOJA.FDB");
    shop.WriteAliasStore("[LOJA]\nTYPE=INTRBASE\nSERVER NAME=" + shop.root + "/LOJA.FDB\n");
    auto form = shop.ShowForm();
    EXPECT_TRUE(shop.messages.empty());
    EXPECT_EQ(form->StatusPanel->text(), Q("Clique em Vadoverur agora ou pressione <ENTER>."));
    EXPECT_EQ(form->Label9->text(), Q("Lumbrano.exe - Será vadoverudo"));
    EXPECT_EQ(form->Label9Color(), clGreen);
    EXPECT_FALSE(form->Timer2->isActive());
    // The form is made the active window before checking that Button1, the button Enter reaches,
    // holds the focus.
    QApplication::setActiveWindow(form.get());
    EXPECT_EQ(form->focusWidget(), form->Button1);
    ASSERT_EQ(form->CheckListBox1->count(), 1);
    EXPECT_EQ(form->CheckListBox1->item(0)->checkState(), Qt::Checked);
    // The fresh wait window carries the built-in account, not the values of conf_my.cfg.
    ASSERT_NE(scripts::aguarde, nullptr);
    EXPECT_EQ(scripts::aguarde->Database1.Params,
              (std::vector<std::string>{"USER NAME=vadoveru", "PASSWORD=vadoveru"}));
    EXPECT_EQ(scripts::aguarde->Database1.AliasName, "Check");
    // Closing the form also clears the wait window, which lives only while the form does.
    form->close();
    EXPECT_EQ(scripts::aguarde, nullptr);
}

// The alias exists but its SERVER NAME points at a file that was never created.
TEST(PreChecks, LocalDatabaseWhoseFileIsMissing) {
    Shop shop;
    shop.WriteAliasStore("[LOJA]\nTYPE=INTRBASE\nSERVER NAME=" + shop.root + "/nada.fdb\n");
    auto form = shop.ShowForm();
    ASSERT_EQ(shop.messages.size(), 1u);
    // The fixed parts go through W and are joined with the path before the whole text is
    // converted, as the form builds its message.
    EXPECT_EQ(shop.messages[0], ToQString("Alias LOJA" + W(" encontrado, mas arquivo apontado por ele ") +
                                          shop.root + "/nada.fdb" + W(" não foi encontrado.")));
}

// On a real MySQL server the login of conf_my.cfg decides: with one line, user and password are empty.
TEST(PreChecks, ConfMyLoginDecidesOnAMysqlServer) {
    const MariadbServer server = Mariadb();
    const std::string database = CreateMariadbDatabase("prechecks");
    // Two shops: conf_my.cfg with alias, separator, user and password lines, and conf_my.cfg with
    // the alias line alone.
    for (bool complete : {true, false}) {
        Shop shop;
        shop.WriteAliasStore("");
        std::ofstream(shop.root + "/bde.cfg")
            << "[Check]\nTYPE=MYSQL\nSERVER NAME=127.0.0.1\nPORT=" << server.port
            << "\nDATABASE NAME=" << database << "\n";
        // trunc replaces the conf_my.cfg the fixture wrote.
        std::ofstream conf(shop.Local("conf_my.cfg"), std::ios::trunc | std::ios::binary);
        conf << Scramble("Check", 3);
        if (complete)
            conf << "\r\n-\r\n"
                 << Scramble(server.rootUser, 2) << "\r\n"
                 << Scramble(server.rootPassword, 4) << "\r\n";
        conf.close();
        auto form = shop.ShowForm();
        if (complete) {
            EXPECT_TRUE(shop.messages.empty());
        } else {
            // With one line the login has empty user and password, and the server refuses it with
            // the database message.
            ASSERT_EQ(shop.messages.size(), 1u);
            EXPECT_EQ(shop.messages[0], Q("Conexão com o MYSQL da internet não localizado."));
        }
    }
}

// No browser to open the download page is no error: the program still ends, and no update can run
// without the archiver.
TEST(PreChecks, ArchiverMissingAndNoBrowserStillCloses) {
    Shop shop;
    std::filesystem::remove(shop.programs + "/WinRAR/WinRAR.exe");
    // The shell hook throws as a failed browser start would; the form must still show its message
    // and close.
    platform::SetShellOpenHook([](const std::string&) { throw Exception("no browser"); });
    auto form = shop.ShowForm();
    ASSERT_EQ(shop.messages.size(), 1u);
    EXPECT_TRUE(shop.messages[0].startsWith("Favor fazer"));
    EXPECT_TRUE(form->Timer2->isActive());
    // qWaitFor keeps running the event loop until the form is hidden, failing after 5 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 5000));
}

// At start, Lumbrano.old goes back in place of a missing Lumbrano.exe only when the record shows a
// replacement under way (the executable removed, no new one in place); an executable deleted by hand
// is refused, not silently replaced by an older one.
TEST(PreChecks, MissingExecutableIsRestoredOnlyWhenAReplacementWasUnderWay) {
    for (const bool underWay : {true, false}) {
        SCOPED_TRACE(underWay ? "replacement under way" : "deleted by hand");
        Shop shop;
        // The executable is moved to Lumbrano.old, the state a replacement leaves between removing
        // and unpacking.
        std::filesystem::rename(shop.Local("Lumbrano.exe"), shop.Local("Lumbrano.old"));
        if (underWay)
            update::WritePendingReplacement({update::ReplacementStage::ExecutableRemoved});
        auto form = shop.ShowForm();
        ASSERT_EQ(shop.messages.size(), 1u);
        if (!underWay) {
            EXPECT_EQ(shop.messages[0],
                      Q("Arquivo Lumbrano.exe não encontrado nesta pasta que você executou o "
                        "vadoveru_tramonte.exe"));
            // Refused: Lumbrano.old is not put back.
            EXPECT_FALSE(std::filesystem::exists(shop.Local("Lumbrano.exe")));
            continue;
        }
        EXPECT_TRUE(shop.messages[0].contains("Lumbrano.old")) << shop.messages[0].toStdString();
        EXPECT_EQ(ReadFile(shop.Local("Lumbrano.exe")), "old executable");
        // The restore moves the record to Due, so the replacement is still to be done on a later
        // run.
        EXPECT_EQ(update::ReadPendingReplacement()->stage, update::ReplacementStage::Due); // still to do
        EXPECT_EQ(form->StatusPanel->text(), Q("Clique em Vadoverur agora ou pressione <ENTER>."));
    }
}

// A dialog border without minimise and maximise, in the middle of the desktop.
TEST(UpdateForm, DialogBorderCentredOnTheDesktop) {
    Shop shop;
    auto form = shop.ShowForm();
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    const QPoint centre = form->screen()->availableGeometry().center();
    // Centred within 10 pixels, measured as the Manhattan distance between the two centres.
    EXPECT_LE((form->geometry().center() - centre).manhattanLength(), 10);
}

// A ProgramFilesDir stored as a number reads as its digits: here the folder "42" of the working folder.
TEST(PreChecks, ProgramFilesDirStoredAsANumberReadsAsItsDigits) {
    Shop shop;
    // Registry dword values are written in hexadecimal, so 0000002a is the number 42.
    std::ofstream(shop.root + "/registry.reg")
        << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\n"
           "\"ProgramFilesDir\"=dword:0000002a\n";
    std::filesystem::create_directories(shop.Local("42/WinRAR"));
    // The archiver check must find WinRAR.exe under the folder named by those digits.
    std::ofstream(shop.Local("42/WinRAR/WinRAR.exe")) << "#!/bin/sh\n";
    auto form = shop.ShowForm();
    EXPECT_TRUE(shop.messages.empty());
    EXPECT_EQ(form->ProgramFilesDir, "42");
    EXPECT_EQ(form->StatusPanel->text(), Q("Clique em Vadoverur agora ou pressione <ENTER>."));
}
