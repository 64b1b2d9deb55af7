// The update run against a server that fails at every step of a session: it closes the connection,
// answers an error, or goes silent. Whatever the fault, the run ends on its step's error path within
// the run's limits (short ones here), and no product file is lost or left half-written.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <fstream>

#include "ShopFixture.h"
#include "platform/QtText.h"
#include "support/ScriptedFtpServer.h"

using namespace vadoveru;
using namespace vadoveru::test;

namespace {

enum class Step {
    Greeting,
    User,
    Pass,
    Type,
    Syst,
    Cwd,
    DataSetup,
    ListBefore,
    ListWithin,
    ListAfter,
    Size,
    RetrBefore,
    RetrWithin,
    RetrAfter
};
// Close: the control connection is closed. Error: an error reply (within a transfer: 426 then 226).
// Silent: no reply, or a data connection that stops sending. The Accept… faults follow a 150 reply:
// no data connection comes, then nothing, a 425 reply, or the control connection's close.
enum class Fault { Close, Error, Silent, AcceptNever, AcceptRefused, AcceptClose };
// Where the run ends up.
enum class Outcome {
    Login,   // "Não foi possível estabelecer conexão ftp." and exit code 2
    Default, // the default handler's message; the final line reports errors
    Listing, // the listing is refused: nothing fetched, the final line reports errors
    File,    // the file's node is red, an information dialog, the final line reports errors
    Success, // the fault did not matter
};

struct Case {
    bool passive;
    Step step;
    Fault fault;
    Outcome outcome;
};

const char* const kStepNames[] = {"Greeting", "User",       "Pass",       "Type",       "Syst",
                                  "Cwd",      "DataSetup",  "ListBefore", "ListWithin", "ListAfter",
                                  "Size",     "RetrBefore", "RetrWithin", "RetrAfter"};
const char* const kFaultNames[] = {"Close", "Error", "Silent", "AcceptNever", "AcceptRefused", "AcceptClose"};

std::string CaseName(const testing::TestParamInfo<Case>& info) {
    return std::string(info.param.passive ? "Passive_" : "Active_") +
           kStepNames[static_cast<int>(info.param.step)] + "_" +
           kFaultNames[static_cast<int>(info.param.fault)];
}

const std::string kArchive(1000, 'n');
const std::string kListing = "-rw-r--r--   1 ftp ftp 1000 Dec 01 10:00 Lumbrano.rar\r\n";

// A server that serves Lumbrano.rar and fails as the case says. When it goes silent it says so
// through stalled, if given.
void Serve(ScriptedFtpServer::Session& s, const Case& c, std::atomic<bool>* stalled = nullptr) {
    const auto at = [&](Step step) { return c.step == step; };
    const auto waitForClose = [&] {
        if (stalled)
            *stalled = true;
        while (s.Receive() != "<EOF>") {
        }
    };
    // The fault at a step that is one reply: true when the script must stop.
    const auto replyOrFault = [&](Step step, const std::string& good, const std::string& bad) {
        if (!at(step)) {
            s.Send(good);
            return false;
        }
        if (c.fault == Fault::Close) {
            s.Close();
            return true;
        }
        if (c.fault == Fault::Silent) {
            waitForClose();
            return true;
        }
        s.Send(bad);
        return false;
    };
    // A transfer whose data is `data`, with the faults of its three steps.
    const auto transfer = [&](Step before, Step within, Step after, const std::string& data) {
        if (at(before)) {
            switch (c.fault) {
            case Fault::Close:
                s.Close();
                return true;
            case Fault::Silent:
                waitForClose();
                return true;
            case Fault::Error:
                s.Send("550 Not available.");
                return false;
            case Fault::AcceptNever:
                s.Send("150 Opening data connection.");
                waitForClose();
                return true;
            case Fault::AcceptRefused:
                s.Send("150 Opening data connection.");
                s.Send("425 Can't open data connection.");
                return false;
            case Fault::AcceptClose:
                s.Send("150 Opening data connection.");
                s.Close();
                return true;
            }
        }
        s.Send("150 Opening data connection.");
        const std::string part = data.substr(0, data.size() / 2);
        if (at(within)) {
            if (c.fault == Fault::Silent) {
                if (stalled)
                    *stalled = true;
                s.StallData(part);
                waitForClose();
                return true;
            }
            s.SendData(part);
            if (c.fault == Fault::Close) {
                s.Close();
                return true;
            }
            s.Send("426 Connection closed; transfer aborted.");
            s.Send("226 Closing data connection.");
            return false;
        }
        s.SendData(data);
        return replyOrFault(after, "226 Transfer complete.", "451 Local error.");
    };

    if (replyOrFault(Step::Greeting, "220 ready", "421 Too many users."))
        return;
    for (std::string line; (line = s.Receive()) != "<EOF>";) {
        const std::string command = line.substr(0, line.find(' '));
        bool stop = false;
        if (command == "USER")
            stop = replyOrFault(Step::User, "331 Password required.", "530 Not logged in.");
        else if (command == "PASS")
            stop = replyOrFault(Step::Pass, "230 Logged in.", "530 Login incorrect.");
        else if (command == "TYPE")
            stop = replyOrFault(Step::Type, "200 Type set to I.", "504 Not implemented.");
        else if (command == "SYST")
            stop = replyOrFault(Step::Syst, "215 UNIX Type: L8", "502 Not implemented.");
        else if (command == "CWD")
            stop = replyOrFault(Step::Cwd, "250 Folder changed.", "550 No such folder.");
        else if (command == "PASV" && !at(Step::DataSetup))
            s.Passive();
        else if (command == "PORT" && !at(Step::DataSetup)) {
            s.Active(line);
            s.Send("200 PORT command successful.");
        } else if (command == "PASV" || command == "PORT")
            stop = replyOrFault(Step::DataSetup, "", "425 Can't open data connection.");
        else if (command == "SIZE")
            stop = replyOrFault(Step::Size, "213 1000", "550 No such file.");
        else if (command == "LIST")
            stop = transfer(Step::ListBefore, Step::ListWithin, Step::ListAfter, kListing);
        else if (command == "RETR")
            stop = transfer(Step::RetrBefore, Step::RetrWithin, Step::RetrAfter, kArchive);
        else
            s.Send("502 Command not implemented.");
        if (stop)
            return;
    }
}

std::vector<Case> AllCases() {
    const auto outcomeOf = [](Step step, Fault fault) {
        switch (step) {
        case Step::Greeting:
        case Step::User:
        case Step::Pass:
        case Step::Type:
        case Step::Syst:
            return Outcome::Login;
        case Step::Cwd:
            return Outcome::Default;
        case Step::DataSetup:
        case Step::ListBefore:
        case Step::ListWithin:
        case Step::ListAfter:
            return Outcome::Listing;
        case Step::Size: // a size the server will not give is no fault: the file still comes
            return fault == Fault::Error ? Outcome::Success : Outcome::File;
        default:
            return Outcome::File;
        }
    };
    std::vector<Case> cases;
    for (int step = 0; step <= static_cast<int>(Step::RetrAfter); ++step)
        for (Fault fault : {Fault::Close, Fault::Error, Fault::Silent})
            cases.push_back(
                {true, static_cast<Step>(step), fault, outcomeOf(static_cast<Step>(step), fault)});
    // A server that never opens the data connection, in both modes.
    for (bool passive : {true, false})
        for (Step step : {Step::ListBefore, Step::RetrBefore})
            for (Fault fault : {Fault::AcceptNever, Fault::AcceptRefused, Fault::AcceptClose})
                cases.push_back({passive, step, fault, outcomeOf(step, fault)});
    for (Step step : {Step::DataSetup, Step::RetrWithin, Step::RetrAfter})
        for (Fault fault : {Fault::Close, Fault::Error, Fault::Silent})
            cases.push_back({false, step, fault, outcomeOf(step, fault)});
    return cases;
}

QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

class NetworkFault : public testing::TestWithParam<Case> {};

TEST_P(NetworkFault, EndsOnItsErrorPathAndKeepsTheFiles) {
    const Case c = GetParam();
    Shop shop;
    std::ofstream(shop.Local("Lumbrano.rar"), std::ios::binary) << "old archive";
    ScriptedFtpServer server([c](ScriptedFtpServer::Session& s) { Serve(s, c); });
    shop.UseFtp(server.Port(), c.passive);
    auto form = shop.ShowForm();
    ASSERT_TRUE(shop.messages.empty());
    form->Limits = {1000, 500, 500};
    form->Button1->click();
    form.reset();
    server.Finish(); // the script ran out of time if the client kept it waiting

    const QString withErrors = Q("Vadoverução finalizada com erros, feche os aplicativos e tente denovo.");
    switch (c.outcome) {
    case Outcome::Login:
        EXPECT_EQ(shop.haltCode, 2);
        ASSERT_FALSE(shop.messages.empty());
        EXPECT_TRUE(shop.messages[0].startsWith(Q("Não foi possível estabelecer conexão ftp.")));
        break;
    case Outcome::Default:
        EXPECT_EQ(shop.haltCode, -1);
        EXPECT_EQ(shop.messages.size(), 1u);
        break;
    case Outcome::Listing:
        ASSERT_EQ(shop.messages.size(), 1u);
        EXPECT_TRUE(
            shop.messages[0].startsWith(Q("A listagem da pasta Lumbrano no servidor FTP não veio inteira")))
            << shop.messages[0].toStdString();
        EXPECT_TRUE(shop.informations.empty());
        break;
    case Outcome::File:
        EXPECT_TRUE(shop.messages.empty()) << shop.messages[0].toStdString();
        EXPECT_EQ(shop.informations.size(), 1u);
        break;
    case Outcome::Success:
        EXPECT_TRUE(shop.messages.empty());
        EXPECT_TRUE(shop.informations.empty());
        EXPECT_EQ(ReadFile(shop.Local("Lumbrano.rar")), kArchive);
        EXPECT_EQ(ReadFile(shop.Local("Lumbrano.old")), "old executable");
        EXPECT_EQ(shop.started.size(), 1u);
        break;
    }
    if (c.outcome != Outcome::Success) {
        EXPECT_EQ(ReadFile(shop.Local("Lumbrano.rar")), "old archive");
        EXPECT_EQ(ReadFile(shop.Local("Lumbrano.exe")), "old executable");
        EXPECT_FALSE(std::filesystem::exists(shop.Local("Lumbrano.old")));
        EXPECT_TRUE(shop.started.empty());
    }
    for (const auto& e : std::filesystem::directory_iterator(shop.shop))
        EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();
}

TEST_P(NetworkFault, FinalLineAndSessionAfterTheRun) {
    const Case c = GetParam();
    if (c.outcome == Outcome::Login)
        GTEST_SKIP() << "the program ends at a refused login";
    Shop shop;
    ScriptedFtpServer server([c](ScriptedFtpServer::Session& s) { Serve(s, c); });
    shop.UseFtp(server.Port(), c.passive);
    auto form = shop.ShowForm();
    form->Limits = {1000, 500, 500};
    form->Button1->click();
    EXPECT_EQ(form->lblstatus->text(),
              c.outcome == Outcome::Success
                  ? Q("Vadoverução finalizada com sucesso.")
                  : Q("Vadoverução finalizada com erros, feche os aplicativos e tente denovo."));
    EXPECT_FALSE(form->ftpupdate.IsConnected());
    EXPECT_TRUE(form->Button1->isEnabled());
    form.reset();
    server.Finish();
}

INSTANTIATE_TEST_SUITE_P(EveryStep, NetworkFault, testing::ValuesIn(AllCases()), CaseName);

// "&Sair" (or the close box) while the client waits on a silent server: the session closes, the run ends at
// once (the limits here are far longer than the script's own patience), and nothing is left behind.
struct Stall {
    const char* name;
    bool passive;
    Step step;
    Fault fault;
    bool closeBox = false; // the window's close box instead of "&Sair"
};

std::string StallName(const testing::TestParamInfo<Stall>& stall) {
    return stall.param.name;
}

class SairWhileWaiting : public testing::TestWithParam<Stall> {};

TEST_P(SairWhileWaiting, EndsTheRunWithoutDialogs) {
    const Stall stall = GetParam();
    const Case c{stall.passive, stall.step, stall.fault, Outcome::File};
    Shop shop;
    std::ofstream(shop.Local("Lumbrano.rar"), std::ios::binary) << "old archive";
    std::atomic<bool> stalled{false};
    ScriptedFtpServer server([c, &stalled](ScriptedFtpServer::Session& s) { Serve(s, c, &stalled); });
    shop.UseFtp(server.Port(), c.passive);
    auto form = shop.ShowForm();
    form->Limits = {600000, 600000, 600000};
    QTimer sair; // the operator presses "&Sair" once the server has gone silent
    QObject::connect(&sair, &QTimer::timeout, form.get(), [&] {
        if (stalled) {
            sair.stop();
            if (stall.closeBox)
                form->close();
            else
                form->Button3->click();
        }
    });
    sair.start(20);
    form->Button1->click();
    EXPECT_TRUE(stalled);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->RunInProgress());
    EXPECT_FALSE(form->ftpupdate.IsConnected());
    EXPECT_TRUE(shop.messages.empty()) << shop.messages[0].toStdString();
    EXPECT_TRUE(shop.informations.empty());
    EXPECT_EQ(shop.haltCode, -1);
    form.reset();
    server.Finish(); // fails when the client kept the silent server waiting
    EXPECT_EQ(ReadFile(shop.Local("Lumbrano.rar")), "old archive");
    EXPECT_EQ(ReadFile(shop.Local("Lumbrano.exe")), "old executable");
    for (const auto& e : std::filesystem::directory_iterator(shop.shop))
        EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();
}

INSTANTIATE_TEST_SUITE_P(EveryWait, SairWhileWaiting,
                         testing::Values(Stall{"Login", true, Step::User, Fault::Silent},
                                         Stall{"Reply", true, Step::Size, Fault::Silent},
                                         Stall{"ListingData", true, Step::ListWithin, Fault::Silent},
                                         Stall{"FileData", true, Step::RetrWithin, Fault::Silent},
                                         Stall{"ActiveAccept", false, Step::RetrBefore, Fault::AcceptNever},
                                         Stall{"CloseBoxDuringFileData", true, Step::RetrWithin,
                                               Fault::Silent, true}),
                         StallName);

} // namespace
