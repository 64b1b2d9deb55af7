// The client as a Windows program against a real FTP server (pyftpdlib) on 127.0.0.1, in passive and
// in active mode. scripts/test-windows starts the server and names its port (VADOVERU_FTP_PORT) and the
// folder it serves, as a Windows path (VADOVERU_FTP_ROOT); the test puts its files there.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "ftp/Errors.h"
#include "ftp/IdFTP.h"
#include "platform/Files.h"
#include "platform/win32/WideText.h"
#include "support/TempDir.h"

using namespace vadoveru;
using namespace vadoveru::ftp;
using vadoveru::test::TempDir;

namespace {

// 3 MiB is 96 blocks of 32768 bytes; the extra 123 leave a partial last block, which the OnWork
// check relies on.
constexpr std::size_t kArchiveSize = 3 * 1024 * 1024 + 123;

// An unset variable gives "", and atoi("") is 0, which SetUpTestSuite treats as no server.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    // The path is converted from Windows-1252 to wide, and "wb" writes the bytes without newline
    // translation.
    std::FILE* file = ::_wfopen(vadoveru::platform::win32::WideFromCp1252(path).c_str(), L"wb");
    // A failed ASSERT returns only from WriteBytes; SetUpTestSuite goes on.
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// The parameter is Passive in Configure: true is passive mode, false is active.
class RealServer : public ::testing::TestWithParam<bool> {
protected:
    // Runs once for both modes. Any early return leaves ready_ false, so every test then fails in
    // SetUp.
    static void SetUpTestSuite() {
        port_ = std::atoi(Environment("VADOVERU_FTP_PORT").c_str());
        const std::string root = Environment("VADOVERU_FTP_ROOT");
        if (port_ <= 0 || root.empty())
            return;
        const std::string folder = root + "\\Lumbrano";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error)
            return;
        // A fixed seed gives the same archive bytes on every run; each 32-bit draw is cut to one
        // char.
        std::mt19937 random(2026);
        archive_ = std::string(kArchiveSize, '\0');
        for (char& c : archive_)
            c = static_cast<char>(random());
        const std::string archivePath = folder + "\\Lumbrano.rar";
        WriteBytes(archivePath, archive_);
        WriteBytes(folder + "\\leia-me.txt", "leia\r\n");
        // Noon on 15 March 2024: an old file, listed with its year, the same day in any time zone.
        platform::SetFileModified(archivePath, EncodeDateTime({2024, 3, 15, 12, 0, 0, 0}));
        // Set only after every file and its time are in place.
        ready_ = true;
    }

    // A server that is missing fails every test; it is never a reason to skip.
    void SetUp() override {
        ASSERT_TRUE(ready_) << "no FTP server: run scripts/test-windows, which starts one and sets "
                               "VADOVERU_FTP_PORT and VADOVERU_FTP_ROOT (an empty folder it serves)";
    }

    void Configure(TIdFTP& ftp) const {
        ftp.Host = "127.0.0.1";
        ftp.Port = port_;
        ftp.Username = "lumbrano";
        ftp.Password = "segredo";
        ftp.Passive = GetParam();
        ftp.ReadTimeout = 20000; // a stuck server fails the test instead of hanging it
    }

    // Static, so both modes share what SetUpTestSuite wrote once.
    static int port_;
    static bool ready_;
    static std::string archive_;
};

int RealServer::port_ = 0;
bool RealServer::ready_ = false;
std::string RealServer::archive_;

} // namespace

TEST_P(RealServer, LogsInListsAndRetrievesIdenticalBytes) {
    TIdFTP ftp;
    Configure(ftp);
    ftp.OpenSession(true, -1);
    EXPECT_EQ(ftp.ServerSystem(), "UNIX Type: L8");
    ftp.EnterFolder("Lumbrano");

    std::vector<std::string> memo;
    // The folder holds exactly two entries: the archive and leia-me.txt.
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
        // The listing shows the year and no time of day, so the noon set on the file is not
        // expected back. The expected value is that date with 999 ms.
        EXPECT_DOUBLE_EQ(items[i].EntryTime, EncodeDateTime({2024, 3, 15, 0, 0, 0, 999}));
    }
    EXPECT_TRUE(found);

    // QuerySize returns -1 for a missing file rather than throwing.
    EXPECT_EQ(ftp.QuerySize("Lumbrano.rar"), static_cast<int>(kArchiveSize));
    EXPECT_EQ(ftp.QuerySize("missing.rar"), -1);

    TempDir local;
    std::int64_t lastWork = 0;
    // Keeps only the last count reported.
    ftp.OnWork = [&](TIdComponent*, TWorkMode, std::int64_t count) { lastWork = count; };
    ftp.Download("Lumbrano.rar", local.Path() + "\\Lumbrano.rar", true, false);
    EXPECT_EQ(ftp.LastTransferBytes(), static_cast<std::int64_t>(kArchiveSize));
    // 3145851 / 32768 = 96, so the last report expected is 3145728, 123 bytes short of the total.
    EXPECT_EQ(lastWork, static_cast<std::int64_t>(kArchiveSize / 32768 * 32768));
    EXPECT_TRUE(test::ReadFile(local.Path() + "\\Lumbrano.rar") == archive_) << "the bytes differ";

    // A refused RETR throws the protocol error but leaves the control connection open, as checked
    // next.
    EXPECT_THROW(ftp.Download("missing.rar", local.Path() + "\\missing.rar", true, false),
                 EIdProtocolReplyError);
    EXPECT_TRUE(ftp.IsConnected());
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
        // 530 is the server's refusal of the login.
        EXPECT_EQ(e.ReplyErrorCode(), 530);
    }
    EXPECT_FALSE(ftp.IsConnected());
}

// Runs every test in both modes, with the names ending in Passive or Active.
INSTANTIATE_TEST_SUITE_P(Modes, RealServer, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& mode) {
                             return mode.param ? "Passive" : "Active";
                         });
