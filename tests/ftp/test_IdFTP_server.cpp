// The client against a real FTP server (pyftpdlib) on 127.0.0.1, in passive and in active mode.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>
#include <utime.h>

#include "core/DateTime.h"
#include "ftp/Errors.h"
#include "ftp/IdFTP.h"
#include "support/FtpServer.h"
#include "support/TempDir.h"

using namespace vadoveru;
using namespace vadoveru::ftp;
using vadoveru::test::FtpServer;
using vadoveru::test::TempDir;

namespace {

constexpr std::size_t kArchiveSize = 3 * 1024 * 1024 + 123;

class RealServer : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() {
        root_ = std::make_unique<TempDir>();
        std::filesystem::create_directories(root_->File("Lumbrano"));
        std::mt19937 random(2026);
        archive_ = std::string(kArchiveSize, '\0');
        for (char& c : archive_)
            c = static_cast<char>(random());
        root_->Write("Lumbrano/Lumbrano.rar", archive_);
        root_->Write("Lumbrano/leia-me.txt", "leia\r\n");
        // Noon UTC on 15 March 2024: an old file, listed with its year, the same day in any time zone.
        const utimbuf times{1710504000, 1710504000};
        ::utime(root_->File("Lumbrano/Lumbrano.rar").c_str(), &times);
        try {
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
        EXPECT_DOUBLE_EQ(items[i].EntryTime, EncodeDateTime({2024, 3, 15, 0, 0, 0, 999}));
    }
    EXPECT_TRUE(found);

    EXPECT_EQ(ftp.QuerySize("Lumbrano.rar"), static_cast<int>(kArchiveSize));
    EXPECT_EQ(ftp.QuerySize("missing.rar"), -1);

    TempDir local;
    std::int64_t lastWork = 0;
    ftp.OnWork = [&](TIdComponent*, TWorkMode, std::int64_t count) { lastWork = count; };
    ftp.Download("Lumbrano.rar", local.Path() + "\\Lumbrano.rar", true, false);
    EXPECT_FALSE(ftp.LastTransferAborted());
    EXPECT_EQ(ftp.LastTransferBytes(), static_cast<std::int64_t>(kArchiveSize));
    EXPECT_EQ(lastWork, static_cast<std::int64_t>(kArchiveSize / 32768 * 32768));
    EXPECT_TRUE(test::ReadFile(local.File("Lumbrano.rar")) == archive_) << "the bytes differ";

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

INSTANTIATE_TEST_SUITE_P(Modes, RealServer, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& mode) {
                             return mode.param ? "Passive" : "Active";
                         });
