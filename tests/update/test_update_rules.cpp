/*
 * Tests the update rules that need no network: reading the FTP and database settings files,
 * turning FTP listing lines into file entries, deciding whether a listed file must be fetched,
 * refusing names that leave the folder, and formatting transfer progress. Each test builds its
 * input in a temporary folder or in memory and checks the results case by case. The FTP settings
 * and fetch tests switch the working directory, because ReadFtpSettings and NeedsFetch take bare
 * file names.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "core/Exception.h"
#include "core/Unscramble.h"
#include "platform/Files.h"
#include "support/TempDir.h"
#include "update/ProgressDisplay.h"
#include "update/UpdateRules.h"
#include "update/UpdateSettings.h"

using namespace vadoveru;
using namespace vadoveru::update;

namespace {
// TDateTime counts days, so this divides by 86400: Seconds(60) is 60/86400, about 0.000694 of a
// day.
TDateTime Seconds(double s) {
    return s / 86400.0;
}
} // namespace

TEST(FtpSettings, FileVariants) {
    test::TempDir dir;
    // ReadFtpSettings takes no path, so the empty folder becomes the working directory; with no
    // vadoveru.cfg there the defaults below apply.
    test::ScopedCwd cwd(dir.Path());
    FtpSettings none = ReadFtpSettings();
    EXPECT_EQ(none.host, "ftp.ordanix.com.br");
    EXPECT_EQ(none.port, 21);
    EXPECT_TRUE(none.passive);
    EXPECT_FALSE(none.secondPassword);

    // Line one is the host and line two the port, with blanks around it accepted (" 990 " gives
    // 990). Line three turns passive mode off only when it reads false in any letter case, so nao
    // and TRUE leave it on. Any text on line four turns the second password on; an empty or
    // missing line leaves it off. CRLF and LF both work, and lines past the fourth are ignored.
    struct Case {
        const char* file;
        bool passive, second;
        int port;
    } cases[] = {
        {"127.0.0.1\r\n2121\r\nfalse\r\n", false, false, 2121},
        {"127.0.0.1\n21\nFaLsE\nx\n", false, true, 21},
        {"127.0.0.1\n21\nnao\n\n", true, false, 21},
        {"127.0.0.1\n21\n", true, false, 21},
        {"h\n 990 \nTRUE\n2\nextra\nlines\n", true, true, 990},
    };
    for (const auto& c : cases) {
        dir.Write("vadoveru.cfg", c.file);
        const FtpSettings s = ReadFtpSettings();
        EXPECT_EQ(s.passive, c.passive) << c.file;
        EXPECT_EQ(s.secondPassword, c.second) << c.file;
        EXPECT_EQ(s.port, c.port) << c.file;
    }
    // A port line that is not a number fails the whole read with Exception instead of falling back
    // to 21.
    dir.Write("vadoveru.cfg", "host\nporta\n");
    EXPECT_THROW(ReadFtpSettings(), Exception);
    dir.Write("vadoveru.cfg", "host\n");
    EXPECT_THROW(ReadFtpSettings(), Exception); // an empty port line is not a number either
}

TEST(DatabaseSettings, UnscramblesLinesOneThreeAndFour) {
    test::TempDir dir;
    // Lines one, three and four are each scrambled with a different second argument and all still
    // read back, while line two is skipped whatever it holds.
    dir.Write("conf_my.cfg", Scramble("Check", 3) + "\r\nignored\r\n" + Scramble("root", 4) + "\r\n" +
                                 Scramble("s3nha", 7) + "\r\n");
    const DatabaseSettings s = ReadDatabaseSettings(dir.File("conf_my.cfg"));
    EXPECT_EQ(s.aliasName, "Check");
    EXPECT_EQ(s.userName, "root");
    EXPECT_EQ(s.password, "s3nha");
    // A single line without a line break gives the alias and leaves user and password empty.
    dir.Write("one.cfg", Scramble("Check", 1));
    const DatabaseSettings one = ReadDatabaseSettings(dir.File("one.cfg"));
    EXPECT_EQ(one.aliasName, "Check");
    EXPECT_EQ(one.userName, "");
    EXPECT_EQ(one.password, "");
    EXPECT_THROW(ReadDatabaseSettings(dir.File("missing.cfg")), Exception);
}

// Each line of a listing gives the run its own file or none; the file keeps the name as listed.
TEST(ListedFileOf, EachLineItsOwnFileOrNone) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::vector<std::string> files; // per line: the name, or "-" for none
    };
    const Case cases[] = {
        {"inetutils ftpd: a \"total\" line first",
         {"total 12", "drwxr-xr-x  2 root  root  4096 Dec 13 05:55 Manuais",
          "-rw-r--r--  1 root  root     5 Dec 13 05:55 Nota Fiscal.txt",
          "lrwxrwxrwx  1 root  root    10 Dec 13 05:55 atalho.txt -> LEIAME.TXT",
          "-rw-r--r--  1 root  root     4 Dec 13 05:55 Relatorio  Mensal.txt"},
         {"-", "-", "Nota Fiscal.txt", "atalho.txt", "Relatorio  Mensal.txt"}},
        {"a blank line in the middle",
         {"-rw-r--r-- 1 ftp ftp 1 Feb 01 2020 a", "", "drwxr-xr-x 2 ftp ftp 4096 Feb 01 2020 Arquivos_dlls",
          "-rw-r--r-- 1 ftp ftp 1 Feb 01 2020 b"},
         {"a", "-", "-", "b"}},
        {"MS-DOS",
         {"03-15-24  10:30PM       <DIR>          sub", "03-15-24  10:30PM       12 a  b"},
         {"-", "a  b"}},
        {"a line that cannot be read drops the files before it",
         {"-rw-r--r-- 1 ftp ftp 1 Feb 01 2020 a", "-rw-r--r-- short", "-rw-r--r-- 1 ftp ftp 1 Feb 01 2020 b"},
         {"-", "-", "b"}},
    };
    // The listing clock is fixed, so dates without a year resolve the same way on any day the test
    // runs.
    const TDateTime now = EncodeDateTime({2026, 2, 10, 12, 0, 0, 0});
    for (const Case& c : cases) {
        ftp::TIdFTPListItems items([now] { return now; });
        items.ListFormat = ftp::TIdFTPListItems::DetectFormat(c.lines.front(), true);
        items.LoadListing(c.lines);
        std::vector<std::string> files;
        // Indexes follow the loaded lines one to one, blank and unreadable lines included.
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            const std::optional<ListedFile> file = ListedFileOf(items, i);
            files.push_back(file ? file->name : "-");
        }
        EXPECT_EQ(files, c.files) << c.what;
        // An index one past the last line gives no file instead of failing.
        EXPECT_FALSE(ListedFileOf(items, c.lines.size())) << c.what;
    }
    ftp::TIdFTPListItems items([now] { return now; });
    // This listing is loaded without DetectFormat. 15 March is after the fixed 10 February 2026,
    // so the year taken is 2025, and the expected time carries 999 milliseconds.
    items.LoadListing({"-rw-r--r-- 1 ftp ftp 1 Mar 15 10:30 a"});
    ASSERT_TRUE(ListedFileOf(items, 0));
    EXPECT_DOUBLE_EQ(ListedFileOf(items, 0)->time, EncodeDateTime({2025, 3, 15, 10, 30, 0, 999}));
}

TEST(NeedsFetch, ComparesToTheMinute) {
    test::TempDir dir;
    test::ScopedCwd cwd(dir.Path());
    dir.Write("Lumbrano.exe", "x");
    platform::SetFileModified("Lumbrano.exe", EncodeDateTime({2026, 2, 10, 14, 5, 58, 0}));
    // Only the minute counts: 14:05:01 matches the local 14:05:58, while 14:04:59 falls in another
    // minute and is fetched. Arquivos_dlls is not in the folder and its time in 2000 lies before
    // today, so, like missing.dll below, it is not fetched.
    struct Case {
        const char* name;
        CalendarTime remote;
        bool fetch;
    } cases[] = {
        {"Lumbrano.exe", {2026, 2, 10, 14, 5, 1, 0}, false},
        {"Lumbrano.exe", {2026, 2, 10, 14, 4, 59, 0}, true},
        {"Lumbrano.exe", {2025, 2, 10, 14, 5, 58, 0}, true}, // older remote files are fetched too
        {"Arquivos_dlls", {2000, 1, 1, 0, 0, 0, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NeedsFetch(c.name, EncodeDateTime(c.remote)), c.fetch) << c.remote.minute;
    // For a file the folder lacks, a remote time of exactly Date() is not fetched, and one minute
    // past it is.
    EXPECT_FALSE(NeedsFetch("missing.dll", Date()));
    EXPECT_TRUE(NeedsFetch("missing.dll", Date() + Seconds(60)));
}

// Empty names, dot names, either slash, a single letter followed by a colon, and absolute paths
// are refused; dots leading or inside a longer name and a colon later in the name are accepted.
TEST(IsUnsafeFileName, RefusesNamesLeavingTheFolder) {
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "C:x", "/etc/passwd"})
        EXPECT_TRUE(IsUnsafeFileName(bad)) << bad;
    for (const char* good : {"Lumbrano.exe", "..hidden", "a..b", "ab:c"})
        EXPECT_FALSE(IsUnsafeFileName(good)) << good;
}

TEST(WorkProgress, WorkedExamples) {
    double rate = 0;
    // 2 MiB announced and 1 MiB done after 2.5 s: the counter shows 1,048,576/1024 = 1.024 Kb with
    // a dot for thousands, the gauge shows 1 MiB*100/2 MiB = 50, and the rate is 1024 KB/2.5 s =
    // 409.6 KB/s, printed with a decimal comma and the time cut to whole seconds.
    WorkTexts t = WorkProgress(2097152, Seconds(2.5), 1048576, rate);
    EXPECT_EQ(t.counter, "Transferidos: 1.024 Kb de 2.048 Kb");
    EXPECT_EQ(t.gauge, 50);
    EXPECT_NEAR(rate, 409.6, 1e-9);
    EXPECT_EQ(t.status, "Taxa de Transferencia: 409,60 KB/s; Tempo de download  0: 0: 2");

    // 3723 s splits into 1 h, 2 min and 3 s; a finished transfer fills the gauge.
    t = WorkProgress(2097152, Seconds(3723), 2097152, rate);
    EXPECT_EQ(t.status.substr(t.status.find("Tempo")), "Tempo de download  1: 2: 3");
    EXPECT_EQ(t.gauge, 100);

    rate = 0;
    // With no time elapsed the rate is not recomputed and the status has no time part.
    t = WorkProgress(2097152, 0, 1000, rate);
    EXPECT_EQ(t.status, "Taxa de Transferencia: 0,00 KB/s; ");
    rate = 12.5; // the same millisecond keeps the previous rate
    EXPECT_EQ(WorkProgress(2097152, 0, 1000, rate).status, "Taxa de Transferencia: 12,50 KB/s; ");

    // The largest 32-bit size gives 4,294,967,295/1024 = 4.194.303 Kb after truncation, and
    // 40,000,000 bytes give 39.062 Kb. Since 40,000,000*100/4,294,967,295 is below 1, the gauge
    // shows 0.
    t = WorkProgress(4294967295u, Seconds(1), 40000000, rate);
    EXPECT_EQ(t.counter, "Transferidos: 39.062 Kb de 4.194.303 Kb");
    EXPECT_EQ(t.gauge, 0);

    EXPECT_EQ(WorkProgress(0, Seconds(1), 5000, rate).gauge, 0);        // a listing: size 0
    EXPECT_EQ(WorkProgress(100, Seconds(1), 1 << 30, rate).gauge, 100); // more than announced
    // 65,536 seconds wrap the 16-bit count to 0, leaving only the milliseconds.
    t = WorkProgress(1024, Seconds(65536.25), 1024, rate);
    // The 0.25 s left after the wrap carry 1024 bytes, so the rate is 1 KB/0.25 s = 4 KB/s.
    EXPECT_NEAR(rate, 4.0, 1e-9);
    // The closing counter shows only the total: 2,097,152/1024 = 2.048 Kb.
    EXPECT_EQ(WorkEndCounter(2097152), "Transferidos: 2.048 Kb");
}
