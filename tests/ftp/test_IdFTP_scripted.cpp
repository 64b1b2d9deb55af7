// The client against a scripted server: exact reply sequences, broken servers, events on the wire.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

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

const char* StatusName(TIdStatus s) {
    // The array is indexed by the TIdStatus value itself, so its order has to follow the order of
    // the enumerators; a status added to the enum needs its name added here at the same position.
    static const char* const names[] = {"hsResolving",     "hsConnecting",   "hsConnected",
                                        "hsDisconnecting", "hsDisconnected", "hsStatusText",
                                        "ftpTransfer",     "ftpReady",       "ftpAborted"};
    return names[s];
}

// A client for the scripted server. Its reads give up after a few seconds, so a script that does not
// answer fails the test instead of hanging it.
void Configure(TIdFTP& ftp, const ScriptedFtpServer& server) {
    ftp.Host = "127.0.0.1";
    ftp.Port = server.Port();
    ftp.Username = "lumbrano";
    ftp.Password = "segredo";
    ftp.Passive = true;
    ftp.ReadTimeout = 5000;
}

// Records statuses as "<sender> <status> <text>", the sender being "ftp" or "socket" (any other object).
struct StatusLog {
    explicit StatusLog(TIdFTP& ftp) {
        // The handler writes into this instance through the captured pointer, and it tells the two
        // senders apart only by comparing with the client's own address. That comparison is what
        // shows the resolving and connecting statuses coming from a different object than the
        // login and transfer statuses.
        ftp.OnStatus = [this, &ftp](TIdComponent* sender, TIdStatus status, const std::string& text) {
            entries.push_back(std::string(sender == &ftp ? "ftp " : "socket ") + StatusName(status) + " " +
                              text);
        };
    }
    Lines entries;
};

// Each Answer reads the client's next command and then sends the given reply. The four replies
// match, in order, the four commands in kLoginLines: USER, PASS, TYPE and SYST.
void Login(Session& s) {
    s.Send("220 Ready");
    s.Answer("331 Password required");
    s.Answer("230 Logged in");
    s.Answer("200 Type set");
    s.Answer("215 UNIX Type: L8");
}

// Finish returns every line the script received, ending with "<EOF>" once the client has closed.
// Tests compare against these four lines followed by whatever came after the login.
const Lines kLoginLines{"USER lumbrano", "PASS segredo", "TYPE I", "SYST"};

// The first argument is taken by value, so the shared kLoginLines is never changed by appending.
Lines With(Lines lines, const Lines& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

// One passive transfer: PASV, the command, a preliminary reply, the data, the closing reply.
void ServePassive(Session& s, std::string_view data, std::string_view closing = "226 Transfer complete") {
    // The first Receive takes the client's PASV and the second takes the transfer command (LIST or
    // RETR). The closing reply is sent only after the data, which is the order the client reads
    // them in.
    s.Receive();
    s.Passive();
    s.Receive();
    s.Send("150 Opening data connection");
    s.SendData(data);
    s.Send(closing);
}

// A passive listing whose 227 reply names namedAddress while the data listener is on listenAddress.
void ServePassiveNaming(Session& s, const std::string& listenAddress, const std::string& namedAddress) {
    s.Receive();
    s.Passive(listenAddress, namedAddress);
    s.Receive();
    s.Send("150 Opening data connection");
    s.SendData("listed");
    s.Send("226 Transfer complete");
}

void UntilClosed(Session& s) {
    // Commands are read and dropped without any reply until the client closes. A client that waits
    // for an answer here therefore runs into its own read timeout.
    while (s.Receive() != "<EOF>") {
    }
}

std::string Bytes(std::size_t n) {
    // Each byte is i * 7 plus one for every full 256 bytes before it, truncated to a char. For
    // example, index 1 gives 7 and index 256 gives 1793, whose low byte is 1. The shift every 256
    // bytes keeps blocks from repeating, so a block written twice or in the wrong order changes
    // the file.
    std::string data(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        data[i] = static_cast<char>(i * 7 + i / 256);
    return data;
}

} // namespace

// A server cannot steer the data connection to another host: it goes to the control connection's
// host, on the port the 227 reply names, unless PassiveUseReplyHost asks for the reply's address.
// Every address here is a loopback one (127.0.0.2 is this machine too), so nothing leaves it.
TEST(ScriptedSession, PassiveDataGoesToTheControlHostUnlessTheReplysHostIsAsked) {
    struct Case {
        const char* name;
        bool useReplyHost;
        std::string listen, named;
    } cases[] = {
        {"another address named", false, "127.0.0.1", "127.0.0.2"},
        {"the reply's address asked for", true, "127.0.0.2", "127.0.0.2"},
    };
    for (const Case& c : cases) {
        ScriptedFtpServer server([&](Session& s) {
            Login(s);
            ServePassiveNaming(s, c.listen, c.named);
            s.Receive();
            // The second PASV gets a reply whose first address field is not a number. The client
            // fails before sending LIST, which is why the recorded commands end with a lone PASV.
            s.Send("227 Entering Passive Mode (x,0,0,1,4,1)");
            UntilClosed(s);
        });
        TIdFTP ftp;
        Configure(ftp, server);
        ftp.PassiveUseReplyHost = c.useReplyHost;
        ftp.OpenSession(true, -1);
        Lines listing;
        EXPECT_NO_THROW(ftp.FetchListing(&listing, "", true)) << c.name;
        EXPECT_EQ(listing, Lines{"listed"}) << c.name;
        // The address fields are still read as numbers.
        try {
            // This throws even when PassiveUseReplyHost is false, so every address field is
            // converted before the client decides which host to use.
            ftp.FetchListing(&listing, "", true);
            ADD_FAILURE() << c.name << ": a non-numeric address was taken";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "'x' is not a valid integer value") << c.name;
        }
        ftp.CloseSession();
        EXPECT_EQ(server.Finish(), With(kLoginLines, {"PASV", "LIST", "PASV", "<EOF>"})) << c.name;
    }
}

TEST(ScriptedSession, LoginListingAndCloseOnTheWire) {
    ScriptedFtpServer server([](Session& s) {
        Login(s);
        s.Answer("250 Folder changed");
        ServePassive(
            s, "total 2\r\n-rw-r--r-- 1 ftp ftp 5 Feb 01 2020 a\n-rw-r--r-- 1 ftp ftp 6 Feb 01 2020 b\rlast");
        ServePassive(s, "");
        s.Answer("200 Type set to A");
        UntilClosed(s);
    });
    TIdFTP ftp;
    Configure(ftp, server);
    // A host name instead of an address makes the resolving step show up in the status log with
    // the name, followed by the address it connected to.
    ftp.Host = "localhost";
    StatusLog log(ftp);

    ftp.OpenSession(true, -1);
    EXPECT_TRUE(ftp.IsConnected());
    EXPECT_EQ(ftp.WelcomeReply().Text, Lines{"Ready"});
    EXPECT_EQ(ftp.LoginReply().NumericCode, 230);
    EXPECT_EQ(ftp.ServerSystem(), "UNIX Type: L8");
    ftp.SetTransferType(ftBinary); // already binary: nothing is sent
    ftp.EnterFolder("Lumbrano");

    Lines memo{"old content"};
    // A mask made of spaces alone is dropped, since the server records a bare "LIST". The memo's
    // old line is replaced, not appended to.
    ftp.FetchListing(&memo, "  ", true);
    const Lines expected{"total 2", "-rw-r--r-- 1 ftp ftp 5 Feb 01 2020 a",
                         "-rw-r--r-- 1 ftp ftp 6 Feb 01 2020 b", "last"};
    EXPECT_EQ(memo, expected);
    EXPECT_EQ(ftp.RawListing(), expected);
    ASSERT_EQ(ftp.ParsedListing().Count(), 0); // "last" fails and drops the items before it
    // With no memo, only RawListing is filled. An empty transfer leaves it empty instead of
    // keeping the previous listing.
    ftp.FetchListing(nullptr, "", true);
    EXPECT_TRUE(ftp.RawListing().empty());
    EXPECT_EQ(ftp.ParsedListing().Count(), 0);

    ftp.SetTransferType(ftASCII);
    ftp.CloseSession();
    EXPECT_FALSE(ftp.IsConnected());

    EXPECT_EQ(server.Finish(),
              With(kLoginLines, {"CWD Lumbrano", "PASV", "LIST", "PASV", "LIST", "TYPE A", "<EOF>"}));
    // Only connecting, the end of the login, each transfer and closing raise statuses here. CWD,
    // TYPE and SYST raise none. The first two entries come from an object other than the client.
    EXPECT_EQ(log.entries, (Lines{"socket hsResolving Resolving hostname localhost.",
                                  "socket hsConnecting Connecting to 127.0.0.1.",
                                  "ftp hsConnected Connected.", "ftp ftpReady Connection established",
                                  "ftp ftpTransfer Starting FTP transfer", "ftp ftpReady Transfer complete",
                                  "ftp ftpTransfer Starting FTP transfer", "ftp ftpReady Transfer complete",
                                  "ftp hsDisconnecting Disconnecting.", "ftp hsDisconnected Disconnected."}));
}

TEST(ScriptedSession, GreetingAndLoginOutcomes) {
    struct Case {
        const char* what;
        Lines replies; // the greeting, then one reply per command
        Lines sent;
        int errorCode; // 0: the session opens
        std::string message;
        std::string system;
    };
    // A greeting of 120 or 421 makes the session fail right away with that code, and the client
    // sends nothing before closing. A 230 answer to USER skips PASS. A 500 answer to SYST still
    // opens the session with "Unknown" as the system, while 502 fails it.
    const Case cases[] = {
        {"greeting 120",
         {"120 Service ready in 5 minutes"},
         {"<EOF>"},
         120,
         "Service ready in 5 minutes\r\n",
         ""},
        {"greeting 421", {"421 Too many users"}, {"<EOF>"}, 421, "Too many users\r\n", ""},
        {"multi-line greeting",
         {"220-Welcome\r\nSecond line\r\n220 Ready", "230 In", "200 Ok", "215 UNIX"},
         {"USER lumbrano", "TYPE I", "SYST", "<EOF>"},
         0,
         "",
         "UNIX"},
        {"USER answered 230 sends no PASS",
         {"220 Hi", "230 In", "200 Ok", "215 UNIX"},
         {"USER lumbrano", "TYPE I", "SYST", "<EOF>"},
         0,
         "",
         "UNIX"},
        {"wrong password",
         {"220 Hi", "331 Pass", "530 Login incorrect."},
         {"USER lumbrano", "PASS segredo", "<EOF>"},
         530,
         "Login incorrect.\r\n",
         ""},
        {"SYST 500",
         {"220 Hi", "230 In", "200 Ok", "500 What?"},
         {"USER lumbrano", "TYPE I", "SYST", "<EOF>"},
         0,
         "",
         "Unknown"},
        {"SYST 502",
         {"220 Hi", "230 In", "200 Ok", "502 Not implemented"},
         {"USER lumbrano", "TYPE I", "SYST", "<EOF>"},
         502,
         "Not implemented\r\n",
         ""},
    };
    for (const Case& c : cases) {
        ScriptedFtpServer server([&c](Session& s) {
            // The first reply is sent unasked as the greeting, and each later one answers the next
            // command. The multi-line greeting is sent as a single piece with its CRLFs inside.
            s.Send(c.replies.front());
            for (std::size_t i = 1; i < c.replies.size(); ++i)
                s.Answer(c.replies[i]);
            UntilClosed(s);
        });
        TIdFTP ftp;
        Configure(ftp, server);
        StatusLog log(ftp);
        try {
            // A failed opening closes the connection itself. The catch block checks this through
            // IsConnected and through the two last statuses, so no CloseSession is needed on that
            // path.
            ftp.OpenSession(true, -1);
            EXPECT_EQ(c.errorCode, 0) << c.what;
            EXPECT_EQ(ftp.ServerSystem(), c.system) << c.what;
            ftp.CloseSession();
        } catch (const EIdProtocolReplyError& e) {
            EXPECT_EQ(e.ReplyErrorCode(), c.errorCode) << c.what;
            EXPECT_EQ(e.Message(), c.message) << c.what;
            EXPECT_FALSE(ftp.IsConnected()) << c.what;
            EXPECT_EQ(Lines(log.entries.end() - 2, log.entries.end()),
                      (Lines{"ftp hsDisconnecting Disconnecting.", "ftp hsDisconnected Disconnected."}))
                << c.what;
        }
        EXPECT_EQ(server.Finish(), c.sent) << c.what;
    }
}

TEST(ScriptedSession, SizeReplies) {
    // A 213 reply yields its number even with a word before it. A number too large for int, a
    // non-numeric value, a 550 and a success code other than 213 all give -1 instead of throwing.
    // All six run on one session, so none of them may break it.
    const std::vector<std::pair<std::string, int>> cases{
        {"550 No such file", -1}, {"213 48213", 48213},    {"213 file 77", 77},
        {"213 abc", -1},          {"213 99999999999", -1}, {"250 48213", -1},
    };
    ScriptedFtpServer server([&](Session& s) {
        Login(s);
        for (const auto& c : cases)
            s.Answer(c.first);
        UntilClosed(s);
    });
    TIdFTP ftp;
    Configure(ftp, server);
    ftp.OpenSession(true, -1);
    for (const auto& [reply, size] : cases)
        EXPECT_EQ(ftp.QuerySize("Lumbrano.rar"), size) << reply;
    ftp.CloseSession();
    // Index 4 is the first command after the four login lines.
    EXPECT_EQ(server.Finish().at(4), "SIZE Lumbrano.rar");
}

TEST(ScriptedSession, ClosingRepliesOfADownload) {
    struct Case {
        Lines closing;
        bool aborted;
    };
    // A 226 or 250 closing reply is a normal end. A 426 or 450 followed by a second reply marks
    // the transfer aborted, and the client must read both replies; the data still counts in full.
    const Case cases[] = {
        {{"226 Transfer complete"}, false},
        {{"250 Ok"}, false},
        {{"426 Connection closed; transfer aborted", "226 Abort successful"}, true},
        {{"450 Aborted", "225 Abort done"}, true},
    };
    for (const Case& c : cases) {
        ScriptedFtpServer server([&c](Session& s) {
            Login(s);
            ServePassive(s, "hello", c.closing.front());
            for (std::size_t i = 1; i < c.closing.size(); ++i)
                s.Send(c.closing[i]);
            // SIZE gets its own reply only if the client read every closing reply of the download.
            // A leftover 226 would otherwise be taken as the answer to SIZE.
            s.Answer("213 5");
            UntilClosed(s);
        });
        TempDir dir;
        TIdFTP ftp;
        Configure(ftp, server);
        ftp.OpenSession(true, -1);
        // The log starts after the login, so it holds only the statuses of the download.
        StatusLog log(ftp);
        ftp.Download("Lumbrano.rar", dir.File("part.tmp"), true, false);
        EXPECT_EQ(ftp.LastTransferAborted(), c.aborted) << c.closing.front();
        EXPECT_EQ(ftp.LastTransferBytes(), 5);
        EXPECT_EQ(test::ReadFile(dir.File("part.tmp")), "hello");
        EXPECT_EQ(ftp.QuerySize("Lumbrano.rar"), 5) << "the replies of the transfer were all consumed";
        Lines statuses{"ftp ftpTransfer Starting FTP transfer", "ftp ftpReady Transfer complete"};
        if (c.aborted)
            statuses.push_back("ftp ftpAborted Transfer aborted");
        EXPECT_EQ(log.entries, statuses);
        ftp.CloseSession();
        EXPECT_EQ(server.Finish(),
                  With(kLoginLines, {"PASV", "RETR Lumbrano.rar", "SIZE Lumbrano.rar", "<EOF>"}));
    }
}

TEST(ScriptedSession, WorkEventsComePerWholeBlockFromTheDataConnection) {
    struct Case {
        std::size_t size;
        Lines events;
    };
    // Work events fire once per whole 32768-byte block read, carrying the running total. With
    // 65536 bytes there are two events. With 65537 bytes the trailing byte raises none. With 100
    // bytes only begin and end fire, and begin always reports 0 as its maximum.
    const Case cases[] = {
        {65536, {"begin 0", "work 32768", "work 65536", "end"}},
        {65537, {"begin 0", "work 32768", "work 65536", "end"}},
        {100, {"begin 0", "end"}},
    };
    for (const Case& c : cases) {
        const std::string data = Bytes(c.size);
        ScriptedFtpServer server([&](Session& s) {
            Login(s);
            ServePassive(s, data);
            UntilClosed(s);
        });
        TempDir dir;
        TIdFTP ftp;
        Configure(ftp, server);
        Lines events;
        TIdComponent* sender = nullptr;
        // Every work event must come from the data channel: never the client itself, always the
        // same object, and equal to DataChannel() while the transfer runs. After the download,
        // DataChannel() is back to null.
        auto check = [&](TIdComponent* from) {
            EXPECT_NE(from, &ftp);
            EXPECT_TRUE(sender == nullptr || sender == from);
            EXPECT_EQ(from, ftp.DataChannel());
            sender = from;
        };
        ftp.OnWorkBegin = [&](TIdComponent* from, TWorkMode mode, std::int64_t max) {
            check(from);
            EXPECT_EQ(mode, wmRead);
            events.push_back("begin " + std::to_string(max));
        };
        ftp.OnWork = [&](TIdComponent* from, TWorkMode, std::int64_t count) {
            check(from);
            events.push_back("work " + std::to_string(count));
        };
        ftp.OnWorkEnd = [&](TIdComponent* from, TWorkMode) {
            check(from);
            events.push_back("end");
        };
        ftp.OpenSession(true, -1);
        EXPECT_TRUE(events.empty()) << "commands and replies raise no work events";
        ftp.Download("file.bin", dir.File("file.bin"), true, false);
        EXPECT_EQ(ftp.DataChannel(), nullptr);
        ftp.CloseSession();
        server.Finish();
        EXPECT_EQ(events, c.events) << c.size;
        EXPECT_EQ(test::ReadFile(dir.File("file.bin")), data);
        EXPECT_EQ(ftp.LastTransferBytes(), static_cast<std::int64_t>(c.size));
    }
}

TEST(ScriptedSession, ActiveModeSendsTheListenerAddress) {
    std::string portLine;
    ScriptedFtpServer server([&](Session& s) {
        Login(s);
        // Answer returns the command it answered, so portLine is the client's PORT command. Active
        // then connects to the address that command names.
        portLine = s.Answer("200 PORT command successful");
        s.Active(portLine);
        s.Answer("150 Opening data connection");
        s.SendData("-rw-r--r-- 1 ftp ftp 5 Feb 01 2020 a\r\n");
        s.Send("226 Transfer complete");
        UntilClosed(s);
    });
    TIdFTP ftp;
    Configure(ftp, server);
    ftp.Passive = false;
    ftp.OpenSession(true, -1);
    ftp.FetchListing(nullptr, "", true);
    ftp.CloseSession();
    EXPECT_EQ(server.Finish(), With(kLoginLines, {portLine, "LIST", "<EOF>"}));
    // The data arrived, so the two port numbers named the listener.
    int high = -1, low = -1;
    // The pattern only matches if the host fields are 127,0,0,1. The two remaining fields are
    // parsed as the port's two bytes.
    EXPECT_EQ(std::sscanf(portLine.c_str(), "PORT 127,0,0,1,%d,%d", &high, &low), 2) << portLine;
    EXPECT_TRUE(high >= 0 && high < 256 && low >= 0 && low < 256) << portLine;
    EXPECT_EQ(ftp.RawListing(), Lines{"-rw-r--r-- 1 ftp ftp 5 Feb 01 2020 a"});
    ASSERT_EQ(ftp.ParsedListing().Count(), 1);
    EXPECT_EQ(ftp.ParsedListing()[0].EntryName, "a");
}

TEST(ScriptedSession, DownloadAgainstTheLocalFile) {
    struct Case {
        const char* what;
        bool present;
        bool resume;
        std::string restReply; // the answer to the support probe "REST 1"
        bool canOverwrite;
        std::string content; // empty: EIdFTPFileAlreadyExists
        Lines sent;
    };
    const Lines retr{"PASV", "RETR f", "<EOF>"};
    // A resume probe is always REST 1 followed by REST 0. When continuing, the offset is the local
    // file's size: "old" is 3 bytes, so REST 3 is sent and "new" is appended, giving "oldnew". An
    // absent file continues from REST 0. A present file with resume and overwrite both set, or
    // with neither, throws and keeps "old". A server that refuses REST 1 gets a plain RETR that
    // replaces the file.
    const Case cases[] = {
        {"absent", false, false, "", false, "new", retr},
        {"present, replaced", true, false, "", true, "new", retr},
        {"present, continued",
         true,
         true,
         "350 Ok",
         false,
         "oldnew",
         {"REST 1", "REST 0", "PASV", "REST 3", "RETR f", "<EOF>"}},
        {"absent, continued from 0",
         false,
         true,
         "350 Ok",
         false,
         "new",
         {"REST 1", "REST 0", "PASV", "REST 0", "RETR f", "<EOF>"}},
        {"present, kept", true, false, "", false, "", {"<EOF>"}},
        {"present, resume and overwrite", true, true, "350 Ok", true, "", {"REST 1", "REST 0", "<EOF>"}},
        {"present, server without restart",
         true,
         true,
         "502 No",
         true,
         "new",
         {"REST 1", "REST 0", "PASV", "RETR f", "<EOF>"}},
    };
    for (const Case& c : cases) {
        ScriptedFtpServer server([&c](Session& s) {
            Login(s);
            // REST 1 gets the case's own answer, and any other REST gets 350. Any command that is
            // neither REST nor PASV is taken as the RETR and served "new".
            for (std::string line = s.Receive(); line != "<EOF>"; line = s.Receive()) {
                if (line == "REST 1")
                    s.Send(c.restReply);
                else if (line.rfind("REST", 0) == 0)
                    s.Send("350 Restarting");
                else if (line == "PASV")
                    s.Passive();
                else {
                    s.Send("150 Opening");
                    s.SendData("new");
                    s.Send("226 Done");
                }
            }
        });
        TempDir dir;
        if (c.present)
            dir.Write("f", "old");
        TIdFTP ftp;
        Configure(ftp, server);
        ftp.OpenSession(true, -1);
        // The path keeps its Windows form and finds the file without regard to letter case.
        const std::string path = dir.Path() + "\\F";
        // An empty expected content marks the cases where Download must refuse with
        // EIdFTPFileAlreadyExists.
        if (c.content.empty()) {
            EXPECT_THROW(ftp.Download("f", path, c.canOverwrite, c.resume), EIdFTPFileAlreadyExists)
                << c.what;
            EXPECT_EQ(test::ReadFile(dir.File("f")), "old") << c.what;
        } else {
            ftp.Download("f", path, c.canOverwrite, c.resume);
            EXPECT_EQ(test::ReadFile(dir.File(c.present ? "f" : "F")), c.content) << c.what;
        }
        // The probe happens exactly when resume was asked for, whether the download then succeeds
        // or throws.
        EXPECT_EQ(ftp.ResumeProbed(), c.resume) << c.what;
        ftp.CloseSession();
        EXPECT_EQ(server.Finish(), With(kLoginLines, c.sent)) << c.what;
    }
}

TEST(ScriptedSession, ReplyLinesLongerThanTheLimit) {
    struct Case {
        std::string greeting; // sent as it stands
        TIdMaxLineAction action;
        bool opens;
    };
    // The first line is 4 + 16380 = 16384 characters and is accepted, while 16385 characters is
    // rejected. A megabyte with no line end fails the same way instead of being buffered. With
    // maSplit the long line is accepted, and the reply text's first line keeps 16380 characters.
    const Case cases[] = {
        {"220 " + std::string(16380, 'x') + "\r\n", maException, true},
        {"220 " + std::string(16381, 'x') + "\r\n", maException, false},
        {"220 " + std::string(1 << 20, 'x'), maException, false}, // no line end at all
        {"220 " + std::string(16381, 'x') + "\r\n", maSplit, true},
    };
    for (const Case& c : cases) {
        ScriptedFtpServer server([&c](Session& s) {
            s.SendRaw(c.greeting);
            UntilClosed(s);
        });
        TIdFTP ftp;
        Configure(ftp, server);
        ftp.MaxLineAction = c.action;
        try {
            ftp.OpenSession(false, -1);
            EXPECT_TRUE(c.opens);
            EXPECT_EQ(ftp.WelcomeReply().Text.front().size(), 16380u);
            ftp.CloseSession();
        } catch (const EIdReadLnMaxLineLengthExceeded& e) {
            EXPECT_FALSE(c.opens);
            EXPECT_EQ(e.Message(), "Max line length exceeded.");
            EXPECT_FALSE(ftp.IsConnected());
        }
        server.Finish();
    }
}

TEST(ScriptedSession, ServerClosingMidReply) {
    ScriptedFtpServer greeting([](Session& s) {
        // Only the first line of a multi-line greeting arrives before the close. The client must
        // report a graceful close instead of treating the partial reply as complete.
        s.SendRaw("220-Welcome\r\n");
        s.Close();
    });
    TIdFTP first;
    Configure(first, greeting);
    try {
        first.OpenSession(true, -1);
        FAIL() << "opened";
    } catch (const EIdConnClosedGracefully& e) {
        EXPECT_EQ(e.Message(), "Connection Closed Gracefully.");
    }
    EXPECT_FALSE(first.IsConnected());
    greeting.Finish();

    ScriptedFtpServer later([](Session& s) {
        Login(s);
        s.Receive();
        // The SIZE reply is cut off in the middle of a multi-line reply.
        s.SendRaw("213-partial\r\n");
        s.Close();
    });
    TIdFTP ftp;
    Configure(ftp, later);
    ftp.OpenSession(true, -1);
    StatusLog log(ftp);
    EXPECT_THROW(ftp.QuerySize("f"), EIdConnClosedGracefully);
    EXPECT_FALSE(ftp.IsConnected());
    // The second call checks that asking again raises no second Disconnected status.
    EXPECT_FALSE(ftp.IsConnected());
    EXPECT_EQ(log.entries, Lines{"ftp hsDisconnected Disconnected."}) << "noticed once";
    // Until CloseSession, commands keep failing as a closed connection. After it, they fail as
    // EIdNotConnected.
    EXPECT_THROW(ftp.QuerySize("f"), EIdConnClosedGracefully); // writing after the server closed
    ftp.CloseSession();
    EXPECT_THROW(ftp.QuerySize("f"), EIdNotConnected);
    later.Finish();
}

TEST(ScriptedSession, ServerClosingMidTransfer) {
    const std::string data = Bytes(300000);
    // The data connection is reset halfway: the download fails, and the server's answer to the broken
    // transfer is read with it, so the next command gets its own reply.
    ScriptedFtpServer reset([&](Session& s) {
        Login(s);
        s.Receive();
        s.Passive();
        s.Receive();
        s.Send("150 Opening");
        // The second argument makes the data connection end abruptly after the first 150000 bytes.
        // That end is what produces the ECONNRESET checked below.
        s.SendData(std::string_view(data).substr(0, 150000), true);
        s.Send("426 Connection closed; transfer aborted");
        s.Answer("213 300000");
        UntilClosed(s);
    });
    TempDir dir;
    TIdFTP ftp;
    Configure(ftp, reset);
    ftp.OpenSession(true, -1);
    StatusLog log(ftp);
    try {
        ftp.Download("big", dir.File("big"), true, false);
        FAIL() << "a reset transfer succeeded";
    } catch (const EIdSocketError& e) {
        EXPECT_EQ(e.LastError(), ECONNRESET);
        EXPECT_EQ(e.Message(),
                  "Socket Error # " + std::to_string(ECONNRESET) + "\r\nConnection reset by peer.");
    }
    EXPECT_LT(ftp.LastTransferBytes(), 300000);
    EXPECT_EQ(ftp.DataChannel(), nullptr);
    // The transfer still ends with ftpReady, and no ftpAborted is logged even though a 426 came.
    EXPECT_EQ(log.entries,
              (Lines{"ftp ftpTransfer Starting FTP transfer", "ftp ftpReady Transfer complete"}));
    EXPECT_TRUE(ftp.IsConnected());
    // The 426 was read as part of the failed download, so SIZE here gets its own 213 reply.
    EXPECT_EQ(ftp.QuerySize("big"), 300000);
    ftp.CloseSession();
    reset.Finish();

    // The control connection goes after the data: no closing reply comes.
    ScriptedFtpServer gone([&](Session& s) {
        Login(s);
        s.Receive();
        s.Passive();
        s.Receive();
        s.Send("150 Opening");
        s.SendData(data);
        s.Close();
    });
    TIdFTP second;
    Configure(second, gone);
    second.OpenSession(true, -1);
    // All the data arrived, but the control connection closed before any closing reply. The
    // download therefore fails as a graceful close, and the session is not connected afterwards.
    EXPECT_THROW(second.Download("big", dir.File("second"), true, false), EIdConnClosedGracefully);
    EXPECT_EQ(test::ReadFile(dir.File("second")), data) << "what arrived stays on disk";
    EXPECT_FALSE(second.IsConnected());
    gone.Finish();
}

TEST(ScriptedSession, ReadTimeoutAndAlreadyConnected) {
    ScriptedFtpServer server([](Session& s) {
        Login(s);
        s.Receive(); // SIZE, never answered
        UntilClosed(s);
    });
    TIdFTP ftp;
    Configure(ftp, server);
    ftp.OpenSession(true, -1);
    // A second OpenSession on a connected client throws and leaves the existing connection
    // untouched.
    EXPECT_THROW(ftp.OpenSession(true, -1), EIdAlreadyConnected);
    EXPECT_TRUE(ftp.IsConnected());
    // The new limit applies to the next read even though the session is already open.
    ftp.ReadTimeout = 100;
    try {
        ftp.QuerySize("f");
        FAIL() << "no timeout";
    } catch (const EIdReadTimeout& e) {
        EXPECT_EQ(e.Message(), "Read Timeout");
    }
    EXPECT_FALSE(ftp.IsConnected()) << "a reply that did not come leaves the session out of step: closed";
    server.Finish();
}

// Every wait runs in slices with the caller's handler between them; closing the session there ends
// the wait at once. A server that never opens the active-mode data connection meets AcceptTimeout.
TEST(ScriptedSession, WaitsInSlicesAndTheirLimits) {
    ScriptedFtpServer silent([](Session& s) {
        Login(s);
        s.Receive(); // SIZE, never answered
        UntilClosed(s);
    });
    TIdFTP ftp;
    Configure(ftp, silent);
    ftp.ReadTimeout = 0; // no limit: only the handler ends the wait
    ftp.OpenSession(true, -1);
    int slices = 0;
    // The handler runs between slices of WaitSliceMs milliseconds. Closing the session on the
    // third call ends the wait with EIdNotConnected, and exactly three calls show that no slice
    // runs after the close.
    ftp.OnWaitSlice = [&] {
        if (++slices == 3)
            ftp.CloseSession();
    };
    ftp.WaitSliceMs = 20;
    EXPECT_THROW(ftp.QuerySize("f"), EIdNotConnected);
    EXPECT_EQ(slices, 3);
    silent.Finish();

    ScriptedFtpServer noDataConnection([](Session& s) {
        Login(s);
        s.Answer("200 PORT command successful.");
        // The server answers PORT and then RETR with 150 but never connects. The client's wait for
        // the data connection therefore ends after AcceptTimeout, 100 ms.
        s.Answer("150 Opening data connection."); // RETR, and no connection comes
        UntilClosed(s);
    });
    TIdFTP active;
    Configure(active, noDataConnection);
    active.Passive = false;
    active.AcceptTimeout = 100;
    active.OpenSession(true, -1);
    // The read limit is raised after the login, so the accept limit is reached first.
    active.ReadTimeout = 300; // the closing reply, which never comes either
    TempDir dir;
    try {
        active.Download("f", dir.File("f"), true, false);
        FAIL() << "no accept limit";
    } catch (const EIdAcceptTimeout& e) {
        EXPECT_EQ(e.Message(), "Accept timed out.");
    }
    active.CloseSession();
    noDataConnection.Finish();
}

// The update form lets clicks run inside the work events; its exit button closes the session there.
TEST(ScriptedSession, CloseSessionFromAWorkHandler) {
    const std::string data = Bytes(100000);
    ScriptedFtpServer server([&](Session& s) {
        Login(s);
        ServePassive(s, data);
        UntilClosed(s);
    });
    TempDir dir;
    TIdFTP ftp;
    Configure(ftp, server);
    ftp.OpenSession(true, -1);
    // The first whole block closes the session. The IsConnected check keeps any later call from
    // closing it again. The download then throws EIdNotConnected and leaves part of the file
    // written, and no command follows RETR.
    ftp.OnWork = [&](TIdComponent*, TWorkMode, std::int64_t) {
        if (ftp.IsConnected())
            ftp.CloseSession();
    };
    EXPECT_THROW(ftp.Download("f", dir.File("f"), true, false), EIdNotConnected);
    EXPECT_LT(test::ReadFile(dir.File("f")).size(), data.size())
        << "the data connection closed with the session";
    EXPECT_FALSE(ftp.IsConnected());
    EXPECT_EQ(server.Finish(), With(kLoginLines, {"PASV", "RETR f", "<EOF>"}));
}

// A server that cannot open the active-mode data connection says so on the control connection; the
// client hears it while it waits, with no limit and no slices of its own.
TEST(ScriptedSession, ActiveModeRefusalWhileWaitingForTheConnection) {
    ScriptedFtpServer server([](Session& s) {
        Login(s);
        s.Answer("200 PORT command successful.");
        s.Answer("150 Opening data connection.");
        // The refusal comes on the control connection after the 150, while the client is still
        // waiting for the data connection.
        s.Send("425 Can't open data connection.");
        UntilClosed(s);
    });
    TIdFTP active;
    Configure(active, server);
    active.Passive = false;
    active.ReadTimeout = 0;
    active.OpenSession(true, -1);
    TempDir dir;
    try {
        active.Download("f", dir.File("f"), true, false);
        FAIL() << "no refusal";
    } catch (const EIdProtocolReplyError& e) {
        EXPECT_EQ(e.ReplyErrorCode(), 425);
    }
    // A refused data connection is a reply error, not a broken session, so the client stays
    // connected.
    EXPECT_TRUE(active.IsConnected());
    active.CloseSession();
    server.Finish();
}
