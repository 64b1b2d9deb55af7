// The client against a real FTP server (pyftpdlib) on 127.0.0.1, in passive and in active mode.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <utime.h>

#include "ListingWalk.h"
#include "core/DateTime.h"
#include "ftp/Errors.h"
#include "ftp/IdFTP.h"
#include "support/FtpServer.h"
#include "support/ScriptedFtpServer.h"
#include "support/TempDir.h"

using namespace vadoveru;
using namespace vadoveru::ftp;
using vadoveru::test::FtpServer;
using vadoveru::test::TempDir;

namespace {

// The size is not a multiple of 32768, so the last work event is below the full size. There are 96
// whole blocks, giving 3145728, and the remaining 123 bytes raise no event.
constexpr std::size_t kArchiveSize = 3 * 1024 * 1024 + 123;

class RealServer : public ::testing::TestWithParam<bool> {
protected:
    // The tree and the server are built once and shared by both modes and every test. A fixed seed
    // makes the archive bytes the same on every run. Muitos holds f1.bin to f12.bin, with file i
    // made of i * 1000 + 7 bytes, so f3.bin is 3007 bytes.
    static void SetUpTestSuite() {
        root_ = std::make_unique<TempDir>();
        std::filesystem::create_directories(root_->File("Lumbrano"));
        std::mt19937 random(2026);
        archive_ = std::string(kArchiveSize, '\0');
        for (char& c : archive_)
            c = static_cast<char>(random());
        root_->Write("Lumbrano/Lumbrano.rar", archive_);
        root_->Write("Lumbrano/leia-me.txt", "leia\r\n");
        std::filesystem::create_directories(root_->File("Muitos"));
        for (int i = 1; i <= 12; ++i)
            root_->Write("Muitos/f" + std::to_string(i) + ".bin",
                         std::string(i * 1000 + 7, static_cast<char>('a' + i)));
        // Noon UTC on 15 March 2024: an old file, listed with its year, the same day in any time zone.
        const utimbuf times{1710504000, 1710504000};
        ::utime(root_->File("Lumbrano/Lumbrano.rar").c_str(), &times);
        try {
            // A server that fails to start leaves server_ null and keeps its message. SetUp then
            // fails each test with that message.
            server_ = std::make_unique<FtpServer>(root_->Path(), "lumbrano", "segredo");
        } catch (const std::exception& e) {
            startError_ = e.what();
        }
    }
    static void TearDownTestSuite() {
        server_.reset();
        root_.reset();
    }

    // A server that did not start fails every test; it is never a reason to skip.
    void SetUp() override { ASSERT_TRUE(server_) << startError_; }

    void Configure(TIdFTP& ftp) const {
        ftp.Host = "127.0.0.1";
        ftp.Port = server_->Port();
        ftp.Username = "lumbrano";
        ftp.Password = "segredo";
        // The test parameter chooses the mode: true runs passive and false runs active.
        ftp.Passive = GetParam();
        ftp.ReadTimeout = 20000; // a stuck server fails the test instead of hanging it
    }

    static std::unique_ptr<TempDir> root_;
    static std::unique_ptr<FtpServer> server_;
    static std::string archive_;
    static std::string startError_;
};

std::unique_ptr<TempDir> RealServer::root_;
std::unique_ptr<FtpServer> RealServer::server_;
std::string RealServer::archive_;
std::string RealServer::startError_;

} // namespace

TEST_P(RealServer, LogsInListsAndRetrievesIdenticalBytes) {
    TIdFTP ftp;
    Configure(ftp);
    ftp.OpenSession(true, -1);
    EXPECT_EQ(ftp.ServerSystem(), "UNIX Type: L8");
    ftp.SetTransferType(ftBinary);
    ftp.EnterFolder("Lumbrano");

    std::vector<std::string> memo;
    ftp.FetchListing(&memo, "", true);
    ASSERT_EQ(memo.size(), 2u);
    const TIdFTPListItems& items = ftp.ParsedListing();
    ASSERT_EQ(items.Count(), 2);
    bool found = false;
    for (int i = 0; i < items.Count(); ++i) {
        if (items[i].EntryName != "Lumbrano.rar")
            continue;
        found = true;
        EXPECT_EQ(items[i].EntrySize, static_cast<std::int64_t>(kArchiveSize));
        // The file is old, so its listing line shows a year instead of a time. The parsed time is
        // therefore compared with a value whose hour, minute and second fields are zero.
        EXPECT_DOUBLE_EQ(items[i].EntryTime, EncodeDateTime({2024, 3, 15, 0, 0, 0, 999}));
    }
    EXPECT_TRUE(found);

    EXPECT_EQ(ftp.QuerySize("Lumbrano.rar"), static_cast<int>(kArchiveSize));
    EXPECT_EQ(ftp.QuerySize("missing.rar"), -1);

    TempDir local;
    std::int64_t lastWork = 0;
    ftp.OnWork = [&](TIdComponent*, TWorkMode, std::int64_t count) { lastWork = count; };
    // The backslash joins the path in Windows form, as in the scripted tests, and the file is
    // still read back through the normal path.
    ftp.Download("Lumbrano.rar", local.Path() + "\\Lumbrano.rar", true, false);
    EXPECT_FALSE(ftp.LastTransferAborted());
    EXPECT_EQ(ftp.LastTransferBytes(), static_cast<std::int64_t>(kArchiveSize));
    EXPECT_EQ(lastWork, static_cast<std::int64_t>(kArchiveSize / 32768 * 32768));
    EXPECT_TRUE(test::ReadFile(local.File("Lumbrano.rar")) == archive_) << "the bytes differ";

    // A missing file fails RETR with a reply error but keeps the session. The next SIZE works, and
    // "leia\r\n" is 6 bytes.
    EXPECT_THROW(ftp.Download("missing.rar", local.File("missing.rar"), true, false), EIdProtocolReplyError);
    EXPECT_TRUE(ftp.IsConnected());
    EXPECT_EQ(ftp.QuerySize("leia-me.txt"), 6);
    ftp.CloseSession();
    EXPECT_FALSE(ftp.IsConnected());
}

TEST_P(RealServer, WrongPasswordClosesTheSession) {
    TIdFTP ftp;
    Configure(ftp);
    ftp.Password = "errada";
    try {
        ftp.OpenSession(true, -1);
        FAIL() << "logged in with a wrong password";
    } catch (const EIdProtocolReplyError& e) {
        EXPECT_EQ(e.ReplyErrorCode(), 530);
    }
    EXPECT_FALSE(ftp.IsConnected());
}

// A walk over listed names, some fetched, with and without pipelining: the server records the same
// commands in the same order (a relay in front of it keeps them), the same files arrive.
TEST_P(RealServer, PipelinedWalkSendsTheSameCommands) {
    const std::vector<std::string> names{"f1.bin", "f2.bin",  "missing", "f3.bin", "f4.bin",
                                         "f5.bin", "f6.bin",  "f7.bin",  "gone",   "f8.bin",
                                         "f9.bin", "f10.bin", "f11.bin", "f12.bin"};
    // "missing" is only sized and never fetched. "gone" is fetched but does not exist, so its RETR
    // fails, yet it leaves an empty local file, which is counted as the fourth file below.
    const std::set<std::string> fetched{"f3.bin", "f4.bin", "gone", "f9.bin"};
    struct Walked {
        std::vector<std::string> log, received;
        std::vector<std::string> files;
        bool fellBack = true;
    };
    auto walk = [&](bool pipelining) {
        Walked result;
        // The relay sits between the client and the real server and records each command it passes
        // on. This is why ftp.Port is pointed at the relay below.
        test::ScriptedFtpServer relay([&](test::ScriptedFtpServer::Session& s) { s.Relay(server_->Port()); });
        TempDir local;
        TIdFTP ftp;
        Configure(ftp);
        ftp.Port = relay.Port();
        ftp.Pipelining = pipelining;
        ftp.OpenSession(true, -1);
        ftp.EnterFolder("Muitos");
        result.log = test::WalkListing(ftp, names, fetched, local.Path());
        result.fellBack = ftp.PipeliningFellBack();
        ftp.CloseSession();
        for (std::string line : relay.Finish())
            result.received.push_back(line.rfind("PORT ", 0) == 0 ? "PORT ..." : line);
        for (const std::string& name : names)
            if (std::filesystem::exists(local.File(name)))
                result.files.push_back(name + " " + test::ReadFile(local.File(name)));
        return result;
    };
    const Walked alone = walk(false);
    const Walked together = walk(true);
    // Entry 3 is f3.bin: a size of 3007 from SIZE and 3007 bytes fetched. Entry 8 is "gone", which
    // has no size and an error message.
    EXPECT_EQ(alone.log[3], "f3.bin 3007 fetched 3007");
    EXPECT_EQ(alone.log[8].rfind("gone -1 error: ", 0), 0u) << alone.log[8];
    EXPECT_EQ(alone.log.size(), names.size());
    const std::string data = GetParam() ? "PASV" : "PORT ...";
    EXPECT_EQ(alone.received,
              (std::vector<std::string>{
                  "USER lumbrano", "PASS segredo", "TYPE I",       "SYST",        "CWD Muitos",
                  "SIZE f1.bin",   "SIZE f2.bin",  "SIZE missing", "SIZE f3.bin", data,
                  "RETR f3.bin",   "SIZE f4.bin",  data,           "RETR f4.bin", "SIZE f5.bin",
                  "SIZE f6.bin",   "SIZE f7.bin",  "SIZE gone",    data,          "RETR gone",
                  "SIZE f8.bin",   "SIZE f9.bin",  data,           "RETR f9.bin", "SIZE f10.bin",
                  "SIZE f11.bin",  "SIZE f12.bin", "<EOF>"}));
    EXPECT_EQ(together.log, alone.log);
    EXPECT_EQ(together.received, alone.received);
    EXPECT_EQ(together.files, alone.files);
    EXPECT_EQ(together.files.size(), 4u) << "three files, and the empty start of the one that failed";
    // fellBack starts out true, so this passes only if the pipelined walk reported that it did not
    // fall back.
    EXPECT_FALSE(together.fellBack);
}

// Each test runs twice, named Passive for true and Active for false.
INSTANTIATE_TEST_SUITE_P(Modes, RealServer, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& mode) {
                             return mode.param ? "Passive" : "Active";
                         });
