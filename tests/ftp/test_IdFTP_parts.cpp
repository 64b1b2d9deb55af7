// The client's pure pieces and its connection layer: replies, PASV/PORT, events, socket errors.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "ftp/DataAddress.h"
#include "ftp/Errors.h"
#include "ftp/Events.h"
#include "ftp/IdFTP.h"
#include "ftp/Reply.h"

using namespace vadoveru;
using namespace vadoveru::ftp;

namespace {

// Reads one reply from the lines; also tells how many lines it took.
TIdRFCReply ReadFrom(const std::vector<std::string>& lines, std::size_t& used) {
    // used is reset first so it counts only this reply's lines. The lambda hands out lines in
    // order, and once they run out it returns a complete "999" line, so a reader that wants more
    // lines stops instead of failing. The used count then shows whether it read past the given
    // data.
    used = 0;
    return ReadReplyLines(
        [&] { return used < lines.size() ? lines[used++] : std::string("999 end of test data"); });
}

} // namespace

TEST(Reply, SingleAndMultiLineReplies) {
    struct Case {
        std::vector<std::string> lines;
        int code;
        std::string textCode;
        std::vector<std::string> text;
        std::size_t used;
    };
    // Each case gives input lines, the expected code, text code, text and number of lines
    // consumed. In {"230-a", "", "230-b", "230 c", "200 next"}, the blank line is skipped and the
    // reply ends at "230 c" after 4 lines, leaving "200 next" for the next reply. "2ab-x" gives
    // NumericCode 0 while TextCode keeps "2ab".
    const Case cases[] = {
        {{"220 Ready"}, 220, "220", {"Ready"}, 1},
        {{"", " \t", "  220 Ready \r"}, 220, "220", {"Ready"}, 3},
        // Every kept line loses its first four characters, continuation lines too.
        {{"220-Welcome", "Second line", "220 Ready"}, 220, "220", {"Welcome", "nd line", "Ready"}, 3},
        {{"230-a", "", "230-b", "230 c", "200 next"}, 230, "230", {"a", "b", "c"}, 4},
        // A line shorter than four characters ends the reply.
        {{"230-a", "ok", "230 late"}, 230, "230", {"a", ""}, 2},
        {{"2ab-x", "2AB y"}, 0, "2ab", {"x", "y"}, 2},
        {{"abc def"}, 0, "abc", {"def"}, 1},
        {{"22"}, 22, "22", {""}, 1},
        {{"220"}, 220, "220", {""}, 1},
    };
    for (const Case& c : cases) {
        std::size_t used = 0;
        const TIdRFCReply reply = ReadFrom(c.lines, used);
        // The first input line labels the failing case in the output.
        EXPECT_EQ(reply.NumericCode, c.code) << c.lines.front();
        EXPECT_EQ(reply.TextCode, c.textCode) << c.lines.front();
        EXPECT_EQ(reply.Text, c.text) << c.lines.front();
        EXPECT_EQ(used, c.used) << c.lines.front();
    }
}

TEST(Reply, CodeOutsideTheAllowedListRaisesWithTheText) {
    std::size_t used = 0;
    const TIdRFCReply reply = ReadFrom({"530-Login incorrect.", "530 Bye"}, used);
    // An empty allowed list accepts any code; a non-empty list must contain the reply's code.
    EXPECT_NO_THROW(CheckReply(reply, {}));
    EXPECT_NO_THROW(CheckReply(reply, {230, 530}));
    try {
        CheckReply(reply, {230, 331});
        FAIL() << "no error";
    } catch (const EIdProtocolReplyError& e) {
        EXPECT_EQ(e.ReplyErrorCode(), 530);
        // The message joins the text lines, each followed by CRLF: "Login incorrect." + "\r\n" +
        // "Bye" + "\r\n".
        EXPECT_EQ(e.Message(), "Login incorrect.\r\nBye\r\n");
    }
}

TEST(DataAddress, PasvRepliesAndPortCommands) {
    struct Case {
        std::string line;
        std::string address;
        int port;
    };
    // The port is the fifth field times 256 plus the sixth: 4*256+1 = 1025, and 255*256+255 =
    // 65535. 256*256 is past the port range, so it gives -1 rather than an error. The parentheses
    // are optional, and a trailing "." after them is accepted.
    const Case cases[] = {
        {"Entering Passive Mode (192,168,0,5,4,1)", "192.168.0.5", 1025},
        {"Entering Passive Mode 192,168,0,5,4,1", "192.168.0.5", 1025},
        {"Entering Passive Mode (127,0,0,1,255,255).", "127.0.0.1", 65535},
        {"Entering Passive Mode (127,0,0,1,256,0)", "127.0.0.1", -1}, // no such port
    };
    for (const Case& c : cases) {
        const DataAddress a = ParsePasvReply(c.line);
        EXPECT_EQ(a.address, c.address) << c.line;
        EXPECT_EQ(a.port, c.port) << c.line;
    }
    // Each of the six fields must parse as an integer, and the error quotes the offending field. A
    // missing or empty field is quoted as '', and 99999999999 is rejected because it does not fit
    // an integer.
    for (const auto& [line, message] : std::vector<std::pair<std::string, std::string>>{
             {"Entering Passive Mode (192,168,0,5,x,1)", "'x' is not a valid integer value"},
             // an address field is a number too, never a host name to look up
             {"Entering Passive Mode (x,168,0,5,4,1)", "'x' is not a valid integer value"},
             {"Entering Passive Mode (ftp,example,com,,4,1)", "'ftp' is not a valid integer value"},
             {"Entering Passive Mode (192,168,0,,4,1)", "'' is not a valid integer value"},
             {"Entering Passive Mode (192,168,0,5)", "'' is not a valid integer value"},
             {"Entering Passive Mode (192,168,0,5,99999999999,1)",
              "'99999999999' is not a valid integer value"}}) {
        try {
            ParsePasvReply(line);
            ADD_FAILURE() << line;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), message);
        }
    }
    // PortCommand splits the port the other way: 1025 becomes 4,1 and 255 becomes 0,255.
    EXPECT_EQ(PortCommand("192.168.0.5", 1025), "PORT 192,168,0,5,4,1");
    EXPECT_EQ(PortCommand("127.0.0.1", 255), "PORT 127,0,0,1,0,255");
}

TEST(Events, StatusTexts) {
    struct Case {
        TIdStatus status;
        std::string argument;
        std::string text;
    };
    // The hs statuses put the argument into fixed text. hsStatusText and the ftp statuses pass the
    // argument through unchanged.
    const Case cases[] = {
        {hsResolving, "ftp.example.com", "Resolving hostname ftp.example.com."},
        {hsConnecting, "192.168.0.5", "Connecting to 192.168.0.5."},
        {hsConnected, "", "Connected."},
        {hsDisconnecting, "", "Disconnecting."},
        {hsDisconnected, "", "Disconnected."},
        {hsStatusText, "", ""},
        {ftpTransfer, "Starting FTP transfer", "Starting FTP transfer"},
        {ftpReady, "Transfer complete", "Transfer complete"},
        {ftpAborted, "Transfer aborted", "Transfer aborted"},
    };
    TIdComponent component;
    // Raised before OnStatus is set.
    component.RaiseStatus(hsConnected); // no handler: nothing happens
    std::vector<std::string> seen;
    component.OnStatus = [&](TIdComponent* sender, TIdStatus, const std::string& text) {
        EXPECT_EQ(sender, &component);
        seen.push_back(text);
    };
    for (const Case& c : cases) {
        seen.clear();
        component.RaiseStatus(c.status, c.argument);
        // Each raise must call the handler exactly once.
        EXPECT_EQ(seen, std::vector<std::string>{c.text});
    }
}

TEST(Events, WorkIsReportedForTheOutermostLevelWithRunningTotals) {
    TIdComponent component;
    std::vector<std::string> seen;
    component.OnWorkBegin = [&](TIdComponent*, TWorkMode mode, std::int64_t max) {
        seen.push_back("begin " + std::to_string(mode) + " " + std::to_string(max));
    };
    component.OnWork = [&](TIdComponent*, TWorkMode mode, std::int64_t count) {
        seen.push_back("work " + std::to_string(mode) + " " + std::to_string(count));
    };
    component.OnWorkEnd = [&](TIdComponent*, TWorkMode mode) {
        seen.push_back("end " + std::to_string(mode));
    };

    // Trace: this AddWork comes before any StartWork, so nothing is reported. The second
    // StartWork(wmRead) nests, so only max 10 is reported. The read count accumulates, 5 then 5+7
    // = 12, while wmWrite is tracked separately. In the strings, wmRead prints as 0 and wmWrite as
    // 1.
    component.AddWork(wmRead, 5); // outside any work: nothing
    component.StartWork(wmRead, 10);
    component.StartWork(wmRead, 99); // nested: no second begin
    component.AddWork(wmRead, 5);
    component.StartWork(wmWrite, 3); // the other mode counts apart
    component.AddWork(wmRead, 7);
    component.FinishWork(wmWrite);
    // Only this second FinishWork(wmRead) closes the outermost read level and reports "end 0"; the
    // first one ends the nested level silently.
    component.FinishWork(wmRead);
    component.FinishWork(wmRead);
    EXPECT_EQ(seen, (std::vector<std::string>{"begin 0 10", "work 0 5", "begin 1 3", "work 0 12", "end 1",
                                              "end 0"}));
}

TEST(Sockets, EveryClientObjectHoldsTheSocketLayer) {
    // The count is compared with its value before, so client objects alive elsewhere do not affect
    // the check.
    const int before = platform::SocketLayerUsers();
    {
        TIdFTP a;
        TIdFTP b;
        EXPECT_EQ(platform::SocketLayerUsers(), before + 2);
    }
    EXPECT_EQ(platform::SocketLayerUsers(), before);
}

TEST(Sockets, ConnectFailuresCarryTheirMessages) {
    int freePort = 0;
    {
        // Listening on port 0 lets the system pick a free port. The probe goes out of scope at the
        // end of the block, and the test expects a connect to that port to be refused afterwards.
        const platform::Socket probe = platform::Socket::Listen("127.0.0.1", 0, 1);
        freePort = probe.LocalPort();
    }
    TIdFTP ftp;
    ftp.Host = "127.0.0.1";
    ftp.Port = freePort;
    std::vector<std::string> statuses;
    ftp.OnStatus = [&](TIdComponent*, TIdStatus, const std::string& text) { statuses.push_back(text); };
    try {
        ftp.OpenSession(true, -1);
        FAIL() << "connected to a closed port";
    } catch (const EIdSocketError& e) {
        EXPECT_EQ(e.LastError(), ECONNREFUSED);
        EXPECT_EQ(e.Message(), "Socket Error # " + std::to_string(ECONNREFUSED) + "\r\nConnection refused.");
    }
    // A refused connect still reports Disconnecting and Disconnected after Connecting. It leaves
    // the client unconnected, so a command raises EIdNotConnected.
    EXPECT_EQ(statuses,
              (std::vector<std::string>{"Connecting to 127.0.0.1.", "Disconnecting.", "Disconnected."}));
    EXPECT_FALSE(ftp.IsConnected());
    EXPECT_THROW(ftp.SendCommand("NOOP", {}), EIdNotConnected);

    // A listener whose queue is full leaves a connect unanswered.
    const platform::Socket full = platform::Socket::Listen("127.0.0.1", 0, 0);
    // The connected sockets are kept in this vector so they keep occupying the listener's queue.
    std::vector<platform::Socket> waiting;
    try {
        // Connects continue until one times out at 200 ms or eight have been made. The timeout is
        // caught and ignored, because either way the queue should be full.
        for (int i = 0; i < 8; ++i)
            waiting.push_back(platform::Socket::Connect("127.0.0.1", full.LocalPort(), 200));
    } catch (const EIdConnectTimeout&) {
    }
    ftp.Port = full.LocalPort();
    ftp.ReadTimeout = 1000; // should the connect succeed after all, do not wait for a greeting forever
    try {
        // The 200 ms connect limit is expected to end in EIdConnectTimeout, not EIdSocketError.
        ftp.OpenSession(true, 200);
        FAIL() << "connect did not time out";
    } catch (const EIdConnectTimeout& e) {
        EXPECT_EQ(e.Message(), "Connect timed out.");
    }
}
