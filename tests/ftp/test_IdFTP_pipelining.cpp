// Planned SIZE queries sent together against a scripted server: replies matched in order, the same
// commands on the wire as one at a time, and servers that answer out of step.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ListingWalk.h"
#include "ftp/Errors.h"
#include "ftp/IdFTP.h"
#include "support/ScriptedFtpServer.h"
#include "support/TempDir.h"

using namespace vadoveru;
using namespace vadoveru::ftp;
using vadoveru::test::ScriptedFtpServer;
using vadoveru::test::TempDir;
using Session = ScriptedFtpServer::Session;
using Lines = std::vector<std::string>;

namespace {

void Configure(TIdFTP& ftp, const ScriptedFtpServer& server, bool pipelining) {
    ftp.Host = "127.0.0.1";
    ftp.Port = server.Port();
    ftp.Username = "lumbrano";
    ftp.Password = "segredo";
    ftp.Passive = true;
    ftp.ReadTimeout = 5000;
    ftp.Pipelining = pipelining;
}

const Lines kLoginLines{"USER lumbrano", "PASS segredo", "TYPE I", "SYST"};

void Login(Session& s) {
    s.Send("220 Ready");
    s.Answer("331 Password required");
    s.Answer("230 Logged in");
    s.Answer("200 Type set");
    s.Answer("215 UNIX Type: L8");
}

void UntilClosed(Session& s) {
    while (s.Receive() != "<EOF>") {
    }
}

// How a scripted file server goes wrong. "A read" is the lines that arrive together: several only
// when the client sends without waiting.
struct Fault {
    enum Kind {
        None,
        ClosesAt,        // closes the connection when it reaches command
        WrongCodeFor,    // answers command with "200 OK"
        IgnoresCommand,  // never answers command
        FirstOfARead,    // answers only the first command of a read
        MergesARead,     // takes a read of several commands for one bad command
        ExtraAfterARead, // adds a reply to the replies of a read of several SIZE commands
    } kind = None;
    std::string command;
};

// A plain server of a few files, answering each command in turn, with a fault. Every read's size
// goes to reads (1 for a command that came alone).
void ServeFiles(Session& s, const std::map<std::string, std::string>& files, const Fault& fault,
                std::vector<std::size_t>* reads = nullptr) {
    s.Send("220 Ready");
    for (;;) {
        Lines read{s.Receive()};
        if (read.front() == "<EOF>")
            return;
        while (s.LinesWaiting() > 0)
            read.push_back(s.Receive());
        if (reads)
            reads->push_back(read.size());
        const bool several = read.size() > 1;
        if (several && fault.kind == Fault::MergesARead) {
            s.Send("500 Command not understood.");
            continue;
        }
        std::string out; // text replies go out together, as a server writing them in turn may
        bool passive = false;
        const std::size_t answered = several && fault.kind == Fault::FirstOfARead ? 1 : read.size();
        for (std::size_t i = 0; i < answered; ++i) {
            const std::string& line = read[i];
            const std::string argument =
                line.find(' ') == std::string::npos ? "" : line.substr(line.find(' ') + 1);
            if (fault.kind == Fault::ClosesAt && line == fault.command) {
                s.SendRaw(out);
                s.Close();
                return;
            }
            if (fault.kind == Fault::IgnoresCommand && line == fault.command)
                continue;
            if (fault.kind == Fault::WrongCodeFor && line == fault.command) {
                out += "200 OK\r\n";
            } else if (line.rfind("USER ", 0) == 0) {
                out += "331 Password required\r\n";
            } else if (line.rfind("PASS ", 0) == 0) {
                out += "230 Logged in\r\n";
            } else if (line == "TYPE I") {
                out += "200 Type set to I\r\n";
            } else if (line.rfind("CWD ", 0) == 0) {
                out += "250 Directory changed\r\n";
            } else if (line == "SYST") {
                out += "215 UNIX Type: L8\r\n";
            } else if (line.rfind("SIZE ", 0) == 0) {
                const auto file = files.find(argument);
                out += file == files.end() ? "550 " + argument + ": No such file or directory.\r\n"
                                           : "213 " + std::to_string(file->second.size()) + "\r\n";
            } else if (line == "PASV") {
                s.SendRaw(out);
                out.clear();
                s.Passive();
                passive = true;
            } else if (line.rfind("PORT ", 0) == 0) {
                s.Active(line);
                out += "200 PORT command successful\r\n";
            } else if (line.rfind("RETR ", 0) == 0 && files.count(argument)) {
                s.SendRaw(out + "150 Opening BINARY mode data connection\r\n");
                out.clear();
                s.SendData(files.at(argument));
                out += "226 Transfer complete\r\n";
            } else if (line.rfind("RETR ", 0) == 0) {
                out += "550 " + argument + ": No such file or directory.\r\n";
            } else {
                out += "500 Unknown command\r\n";
            }
        }
        if (several && !passive && fault.kind == Fault::ExtraAfterARead)
            out += "200 Extra\r\n";
        s.SendRaw(out);
    }
}

const std::map<std::string, std::string> kFiles{
    {"a", "1"},
    {"b", "22"},
    {"c", "333"},
    {"d", "4444"},
    {"e", "55555"},
    {"f", "666666"},
    {"g", std::string(70000, 'g')},
};
// Lines to fetch: c and e (stretches ending in a download), "x/y" (refused, so no download follows
// its stretch), "gone" (its size and its download fail on the server); f and g end the listing
// unchanged.
const Lines kNames{"a", "b", "missing", "c", "x/y", "d", "e", "gone", "f", "g"};
const std::set<std::string> kFetched{"c", "x/y", "e", "gone"};

// Every PORT line names a port of its own; the rest of the conversation must match.
Lines WithoutPorts(Lines lines) {
    for (std::string& line : lines)
        if (line.rfind("PORT ", 0) == 0)
            line = "PORT ...";
    return lines;
}

struct WalkResult {
    Lines log;
    Lines received;
    std::map<std::string, std::string> folder; // what the fetched files hold
    bool fellBack = false;
    std::vector<std::size_t> reads;
};

WalkResult Walk(const Fault& fault, bool pipelining, bool passive) {
    WalkResult result;
    ScriptedFtpServer server([&](Session& s) { ServeFiles(s, kFiles, fault, &result.reads); });
    TempDir dir;
    TIdFTP ftp;
    Configure(ftp, server, pipelining);
    ftp.Passive = passive;
    ftp.ReadTimeout = 300; // a missing reply is waited for this long
    ftp.PipelineSettleMs = 100;
    ftp.OpenSession(true, -1);
    result.log = test::WalkListing(ftp, kNames, kFetched, dir.Path());
    result.fellBack = ftp.PipeliningFellBack();
    ftp.CloseSession();
    result.received = WithoutPorts(server.Finish());
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        result.folder[entry.path().filename().string()] = test::ReadFile(entry.path().string());
    return result;
}

} // namespace

// The commands go out before any reply comes back (a client that waited would stall this script),
// in one write, and each reply, one of several lines too, goes to its own command.
TEST(Pipelining, SizeRepliesInOrderWithoutWaiting) {
    std::size_t waitingAfterFirst = 0;
    ScriptedFtpServer server([&](Session& s) {
        Login(s);
        s.Receive();
        waitingAfterFirst = s.LinesWaiting();
        for (int i = 0; i < 4; ++i)
            s.Receive();
        s.SendRaw("213 1\r\n"
                  "550-missing:\r\n"
                  "550 No such file or directory.\r\n"
                  "213 48213\r\n"
                  "213 file 77\r\n"
                  "213 abc\r\n");
        s.Answer("213 9");
        UntilClosed(s);
    });
    TIdFTP ftp;
    Configure(ftp, server, true);
    ftp.OpenSession(true, -1);
    EXPECT_EQ(ftp.QuerySizes({"a", "missing", "b", "c", "d"}), (std::vector<int>{1, -1, 48213, 77, -1}));
    EXPECT_EQ(ftp.LastReply().Text, Lines{"abc"});
    EXPECT_FALSE(ftp.PipeliningFellBack());
    EXPECT_EQ(ftp.QuerySize("a"), 9) << "the next query is in step";
    ftp.CloseSession();
    EXPECT_EQ(server.Finish(), (Lines{"USER lumbrano", "PASS segredo", "TYPE I", "SYST", "SIZE a",
                                      "SIZE missing", "SIZE b", "SIZE c", "SIZE d", "SIZE a", "<EOF>"}));
    EXPECT_EQ(waitingAfterFirst, 4u) << "the five SIZE commands came in one write";
}

// A changed file's SIZE goes with its PASV; the download then takes that 227 and asks no more.
TEST(Pipelining, SizeWithTheDataCommandOfItsDownload) {
    for (const bool passive : {true, false}) {
        std::vector<std::size_t> reads;
        ScriptedFtpServer server([&](Session& s) { ServeFiles(s, kFiles, {}, &reads); });
        TempDir dir;
        TIdFTP ftp;
        Configure(ftp, server, true);
        ftp.Passive = passive;
        ftp.OpenSession(true, -1);
        ftp.PlanSizes({"a", "c"}, true);
        EXPECT_FALSE(ftp.HasSizeReply("a")) << "nothing is sent before the first query";
        EXPECT_EQ(ftp.QuerySize("a"), 1);
        EXPECT_TRUE(ftp.HasSizeReply("c"));
        EXPECT_EQ(ftp.QuerySize("c"), 3);
        ftp.Download("c", dir.File("c"), true, false);
        EXPECT_EQ(test::ReadFile(dir.File("c")), "333");
        EXPECT_EQ(ftp.QuerySize("d"), 4) << "in step after the transfer";
        ftp.CloseSession();
        const Lines data = passive ? Lines{"PASV"} : Lines{"PORT ..."};
        Lines expected = kLoginLines;
        expected.insert(expected.end(), {"SIZE a", "SIZE c", data.front(), "RETR c", "SIZE d", "<EOF>"});
        EXPECT_EQ(WithoutPorts(server.Finish()), expected) << passive;
        // USER, PASS, TYPE and SYST alone; the SIZE commands and PASV together. PORT goes in a write of
        // its own right behind them, which may or may not arrive in the same read.
        ASSERT_GE(reads.size(), 5u);
        if (passive) {
            EXPECT_EQ(reads[4], 3u);
        }
    }
}

// The same walk with and without pipelining, in both modes: the same outcome, the same files, the
// same commands in the same order; with pipelining some reads held several commands.
TEST(Pipelining, SameConversationAsOneCommandAtATime) {
    for (const bool passive : {true, false}) {
        const WalkResult alone = Walk({}, false, passive);
        const WalkResult together = Walk({}, true, passive);
        EXPECT_EQ(alone.log,
                  (Lines{"a 1", "b 2", "missing -1", "c 3 fetched 3", "x/y refused", "d 4", "e 5 fetched 5",
                         "gone -1 error: gone: No such file or directory.\r\n", "f 6", "g 70000"}))
            << passive;
        EXPECT_EQ(together.log, alone.log) << passive;
        EXPECT_EQ(together.folder, alone.folder) << passive;
        EXPECT_EQ(together.received, alone.received) << passive;
        EXPECT_FALSE(together.fellBack) << passive;
        for (const std::size_t n : alone.reads)
            EXPECT_EQ(n, 1u) << "without pipelining every command comes alone";
        EXPECT_GT(*std::max_element(together.reads.begin(), together.reads.end()), 1u) << passive;
        EXPECT_LT(together.reads.size(), alone.reads.size()) << passive;
    }
}

// Servers that answer out of step in the middle of a batch: the client falls back to one command at
// a time and the walk ends as it does against the same server without pipelining.
TEST(Pipelining, ServerOutOfStepGivesTheSameOutcome) {
    struct Case {
        const char* what;
        Fault fault;
        long batches; // reads of several commands with pipelining: none after the fall-back
    };
    const Case cases[] = {
        {"closes at the first command of a stretch", {Fault::ClosesAt, "SIZE d"}, 2},
        {"closes in the middle of a stretch", {Fault::ClosesAt, "SIZE b"}, 1},
        {"closes at the PASV sent with a SIZE", {Fault::ClosesAt, "PASV"}, 1},
        {"a code that does not fit", {Fault::WrongCodeFor, "SIZE b"}, 1},
        {"a command never answered", {Fault::IgnoresCommand, "SIZE b"}, 1},
        {"fewer replies: the first of a read only", {Fault::FirstOfARead, ""}, 1},
        {"fewer replies: a read taken for one command", {Fault::MergesARead, ""}, 1},
        {"more replies than commands", {Fault::ExtraAfterARead, ""}, 4},
    };
    for (const Case& c : cases) {
        const WalkResult alone = Walk(c.fault, false, true);
        const WalkResult together = Walk(c.fault, true, true);
        EXPECT_EQ(together.log, alone.log) << c.what;
        EXPECT_EQ(together.folder, alone.folder) << c.what;
        EXPECT_TRUE(together.fellBack) << c.what;
        EXPECT_FALSE(alone.fellBack) << c.what;
        EXPECT_EQ(
            std::count_if(together.reads.begin(), together.reads.end(), [](std::size_t n) { return n > 1; }),
            c.batches)
            << c.what;
    }
    // What the faults do without pipelining, so the comparisons above mean something.
    EXPECT_EQ(Walk({Fault::ClosesAt, "SIZE b"}, false, true).log,
              (Lines{"a 1", "b error: Connection Closed Gracefully.", "lost"}));
    EXPECT_EQ(Walk({Fault::WrongCodeFor, "SIZE b"}, false, true).log.at(1), "b -1");
    EXPECT_EQ(Walk({Fault::IgnoresCommand, "SIZE b"}, false, true).log,
              (Lines{"a 1", "b error: Read Timeout", "lost"}));
}

// At most MaxPipelinedCommands SIZE commands go out at once; the data command rides with the last.
TEST(Pipelining, BatchesAreCappedAndPipeliningCanBeTurnedOff) {
    struct Case {
        bool pipelining;
        int most;
        std::vector<std::size_t> reads; // after the four login commands
    };
    const Case cases[] = {
        {true, 2, {2, 2, 2, 1}}, // SIZE ×2, SIZE ×2, SIZE + PASV, RETR
        {true, 100, {6, 1}},
        {false, 100, {1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        std::vector<std::size_t> reads;
        ScriptedFtpServer server([&](Session& s) { ServeFiles(s, kFiles, {}, &reads); });
        TempDir dir;
        TIdFTP ftp;
        Configure(ftp, server, c.pipelining);
        ftp.MaxPipelinedCommands = c.most;
        ftp.OpenSession(true, -1);
        EXPECT_EQ(test::WalkListing(ftp, {"a", "b", "d", "e", "c"}, {"c"}, dir.Path()),
                  (Lines{"a 1", "b 2", "d 4", "e 5", "c 3 fetched 3"}));
        ftp.CloseSession();
        server.Finish();
        EXPECT_EQ(std::vector<std::size_t>(reads.begin() + 4, reads.end()), c.reads) << c.most;
    }
}

// A plan only promises an order: a query or a download outside it costs the replies nothing.
TEST(Pipelining, LeavingThePlanKeepsRepliesMatched) {
    ScriptedFtpServer server([&](Session& s) { ServeFiles(s, kFiles, {}); });
    TempDir dir;
    TIdFTP ftp;
    Configure(ftp, server, true);
    ftp.OpenSession(true, -1);
    ftp.PlanSizes({"a", "b", "c"}, true);
    EXPECT_EQ(ftp.QuerySize("a"), 1);
    EXPECT_EQ(ftp.QuerySize("d"), 4) << "not the next planned: the plan is dropped, d asked alone";
    EXPECT_FALSE(ftp.HasSizeReply("b"));
    EXPECT_EQ(ftp.QuerySize("b"), 2);
    ftp.PlanSizes({"c"}, true);
    EXPECT_EQ(ftp.QuerySize("c"), 3);
    ftp.Download("e", dir.File("e"), true, false); // not the planned download: asks PASV itself
    EXPECT_EQ(test::ReadFile(dir.File("e")), "55555");
    ftp.PlanSizes({"f"}, true);
    EXPECT_EQ(ftp.QuerySize("f"), 6);
    ftp.EnterFolder("x"); // another command in between: the PASV sent ahead is not used
    ftp.Download("f", dir.File("f"), true, false);
    EXPECT_EQ(test::ReadFile(dir.File("f")), "666666");
    ftp.PlanSizes({"d"}, true);
    EXPECT_EQ(ftp.QuerySize("d"), 4);
    ftp.Passive = false; // the 227 sent ahead does not serve an active-mode download
    ftp.Download("d", dir.File("d"), true, false);
    EXPECT_EQ(test::ReadFile(dir.File("d")), "4444");
    EXPECT_FALSE(ftp.PipeliningFellBack());
    ftp.CloseSession();
    EXPECT_EQ(WithoutPorts(server.Finish()),
              (Lines{"USER lumbrano", "PASS segredo", "TYPE I", "SYST",     "SIZE a", "SIZE b",
                     "SIZE c",        "PASV",         "SIZE d", "SIZE b",   "SIZE c", "PASV",
                     "PASV",          "RETR e",       "SIZE f", "PASV",     "CWD x",  "PASV",
                     "RETR f",        "SIZE d",       "PASV",   "PORT ...", "RETR d", "<EOF>"}));
}

// The operator leaves while the replies of a batch are awaited: the wait ends at once, nothing of
// the plan is left.
TEST(Pipelining, ClosingTheSessionDuringABatchWait) {
    ScriptedFtpServer server([](Session& s) {
        Login(s);
        UntilClosed(s);
    });
    TIdFTP ftp;
    Configure(ftp, server, true);
    ftp.ReadTimeout = 0;
    ftp.OpenSession(true, -1);
    int slices = 0;
    ftp.WaitSliceMs = 20;
    ftp.OnWaitSlice = [&] {
        if (++slices == 3)
            ftp.CloseSession();
    };
    ftp.PlanSizes({"a", "b"}, true);
    EXPECT_THROW(ftp.QuerySize("a"), EIdNotConnected);
    EXPECT_FALSE(ftp.HasSizeReply("b"));
    EXPECT_THROW(ftp.QuerySize("b"), EIdNotConnected);
    EXPECT_EQ(server.Finish(), (Lines{"USER lumbrano", "PASS segredo", "TYPE I", "SYST", "SIZE a", "SIZE b",
                                      "PASV", "<EOF>"}));
}

TEST(Pipelining, RepliesThatFitTheirCommand) {
    struct Case {
        PipelinedKind kind;
        int code;
        bool fits;
    };
    const Case cases[] = {
        {PipelinedKind::Size, 213, true},        {PipelinedKind::Size, 550, true},
        {PipelinedKind::Size, 421, true},        {PipelinedKind::Size, 200, false},
        {PipelinedKind::Size, 227, false},       {PipelinedKind::Size, 150, false},
        {PipelinedKind::Size, 0, false},         {PipelinedKind::PassiveData, 227, true},
        {PipelinedKind::PassiveData, 425, true}, {PipelinedKind::PassiveData, 213, false},
        {PipelinedKind::ActiveData, 200, true},  {PipelinedKind::ActiveData, 501, true},
        {PipelinedKind::ActiveData, 227, false}, {PipelinedKind::Size, 600, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplyFitsCommand(c.kind, c.code), c.fits) << static_cast<int>(c.kind) << " " << c.code;
}
