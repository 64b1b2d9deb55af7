/*
 * Checks the directory listing parser from outside: format detection from one line, the fields and
 * dates of Unix and MS-DOS lines, whole listings with the map from each line to its item, and
 * listings copied byte for byte from real servers. Every parse reads "now" from PinnedNow, so a
 * Unix line with a time instead of a year always resolves to the same year. Parse works like the
 * client: it picks the format from the first line only, then loads every line in that one format.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DateTime.h"
#include "ftp/IdFTPList.h"
#include "ftp/Strings.h"

using namespace vadoveru;
using namespace vadoveru::ftp;

namespace {

// Every date in these tests is read on 10 February 2026.
TDateTime PinnedNow() {
    // This is the only clock the parser sees in these tests; see At for how the expected moments
    // are built.
    return EncodeDateTime({2026, 2, 10, 12, 0, 0, 0});
}

// Seconds are always 0. ms lets a Unix expectation carry the 999 milliseconds the Unix parser
// sets, while MS-DOS expectations keep 0.
TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int ms = 0) {
    return EncodeDateTime({y, mo, d, h, mi, 0, ms});
}

// Parses a listing the way the client does: the first line chooses the format.
TIdFTPListItems Parse(const std::vector<std::string>& lines) {
    // The items call the clock function they are given, so no test depends on the system date.
    TIdFTPListItems items(PinnedNow);
    // front() needs at least one line, so Parse must never be called with an empty list.
    items.ListFormat = TIdFTPListItems::DetectFormat(lines.front(), true);
    items.LoadListing(lines);
    return items;
}

} // namespace

TEST(DetectFormat, FirstLineDecides) {
    struct Case {
        std::string line;
        bool details;
        TIdFTPListFormat expected;
    };
    // "-rw-r--r-" is nine characters, one short of the type and rights field. A size with a minus
    // sign or letters makes an MS-DOS-looking line unknown. With details false every line counts
    // as plain names.
    const Case cases[] = {
        {"-rw-r--r--   1 ftp      ftp         48213 Mar 15 10:30 Lumbrano.rar", true, flfUnix},
        {"drwxr-xr-x   2 ftp      ftp          4096 Jan 02  2020 sub", true, flfUnix},
        {"lrwxrwxrwx 1 ftp ftp 7 Jan 02 2020 current -> v1", true, flfUnix},
        {"total 12", true, flfUnix},
        {"-rw-r--r-", true, flfUnknown}, // too short for the rights test
        {"USER:[DIR]FILE.TXT;1  DSK:", true, flfVax},
        {"03-15-24  10:30PM               12,345 Lumbrano.rar", true, flfDos},
        {"03/15/24  10:30PM       <DIR>          sub", true, flfDos},
        {"03-15-24  10:30PM                   -1 odd", true, flfUnknown},
        {"03-15-24  10:30PM                 12ab odd", true, flfUnknown},
        {"Lumbrano.rar", true, flfUnknown},
        {"-rw-r--r--   1 ftp      ftp         48213 Mar 15 10:30 Lumbrano.rar", false, flfNoDetails},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TIdFTPListItems::DetectFormat(c.line, c.details), c.expected) << c.line;
}

TEST(ListingParsers, FieldsAndDatesOfSingleLines) {
    struct Case {
        std::string line;
        TIdEntryKind kind;
        std::string name;
        std::int64_t size;
        TDateTime time;
        std::string target;
    };
    // With "now" pinned in February, Mar 15 is a later month and falls in the year before. Feb 11
    // stays in the pinned year although it is one day after "now", so only the month is compared.
    // The two-digit year 76 reads as 1976 and 75 as 2075. 12:05AM becomes 00:05, 12:00PM becomes
    // noon, and a bare 23:15 is accepted. "sub -> x" is split only on a link. The 5000000000 size
    // needs 64 bits.
    const Case cases[] = {
        // A time instead of a year: this year, or last year for a later month.
        {"-rw-r--r--   1 ftp ftp 1234 Mar 15 10:30 Lumbrano.rar", ekFile, "Lumbrano.rar", 1234,
         At(2025, 3, 15, 10, 30, 999), ""},
        {"-rw-r--r--   1 ftp ftp 1234 Feb 11 10:30 Lumbrano.rar", ekFile, "Lumbrano.rar", 1234,
         At(2026, 2, 11, 10, 30, 999), ""},
        {"-rw-r--r--   1 ftp ftp 1234 Jan 31 23:59 Lumbrano.rar", ekFile, "Lumbrano.rar", 1234,
         At(2026, 1, 31, 23, 59, 999), ""},
        // A year instead of a time; the name as written, runs of blanks kept.
        {"-rw-r--r--   1 ftp ftp 1234 Mar 15  2024 a  b.txt", ekFile, "a  b.txt", 1234,
         At(2024, 3, 15, 0, 0, 999), ""},
        {"lrwxrwxrwx 1 ftp ftp 7 Jan 02 2020 current -> v1", ekSymbolicLink, "current", 7,
         At(2020, 1, 2, 0, 0, 999), "v1"},
        {"drwxr-xr-x 2 ftp ftp 4096 Jan 02 2020 sub -> x", ekDirectory, "sub -> x", 4096,
         At(2020, 1, 2, 0, 0, 999), ""},
        {"-rw-r--r-- 1 ftp ftp 5000000000 Dec 31 1999 big.bin", ekFile, "big.bin", 5000000000LL,
         At(1999, 12, 31, 0, 0, 999), ""},
        {"03-15-24  10:30PM               12,345 Lumbrano.rar", ekFile, "Lumbrano.rar", 12345,
         At(2024, 3, 15, 22, 30), ""},
        {"03-15-24  12:05AM       <DIR>          my folder", ekDirectory, "my folder", 0,
         At(2024, 3, 15, 0, 5), ""},
        {"03-15-24  10:30PM                   45 Nota  Fiscal.txt", ekFile, "Nota  Fiscal.txt", 45,
         At(2024, 3, 15, 22, 30), ""},
        {"03-15-76  12:00PM                  100 a", ekFile, "a", 100, At(1976, 3, 15, 12, 0), ""},
        {"03-15-75  23:15                    100 a", ekFile, "a", 100, At(2075, 3, 15, 23, 15), ""},
        // Month and day padded with a blank, as some servers write them.
        {" 3-15-24  10:30PM               12,345 Lumbrano.rar", ekFile, "Lumbrano.rar", 12345,
         At(2024, 3, 15, 22, 30), ""},
        {" 3- 5-24   9:07AM                  100 a", ekFile, "a", 100, At(2024, 3, 5, 9, 7), ""},
        // Not a valid moment: the line still counts, with time 0.
        {"02-30-24  10:30PM                  100 a", ekFile, "a", 100, 0, ""},
        {"03-15-24  13:30PM                  100 a", ekFile, "a", 100, 0, ""},
    };
    // Each line is parsed as a listing of its own, so it also decides its own format.
    for (const Case& c : cases) {
        const TIdFTPListItems items = Parse({c.line});
        ASSERT_EQ(items.Count(), 1) << c.line;
        const TIdFTPListItem& item = items[0];
        EXPECT_EQ(item.RawLine, c.line);
        EXPECT_EQ(item.EntryKind, c.kind) << c.line;
        EXPECT_EQ(item.EntryName, c.name) << c.line;
        EXPECT_EQ(item.EntrySize, c.size) << c.line;
        EXPECT_DOUBLE_EQ(item.EntryTime, c.time) << c.line;
        EXPECT_EQ(item.LinkTarget, c.target) << c.line;
    }
}

TEST(ListingParsers, UnixColumnsAndMissingGroup) {
    TIdFTPListItems items =
        Parse({"-rwxr-x--- 3 owner group 10 Feb 10 08:00 x", "-rw-r--r-- 1 ftp 1234 Mar 15 10:30 nogroup"});
    ASSERT_EQ(items.Count(), 2);
    EXPECT_EQ(items[0].OwnerRights, "rwx");
    EXPECT_EQ(items[0].GroupRights, "r-x");
    EXPECT_EQ(items[0].OtherRights, "---");
    EXPECT_EQ(items[0].LinkCount, 3);
    EXPECT_EQ(items[0].OwnerLabel, "owner");
    EXPECT_EQ(items[0].GroupLabel, "group");
    // Eight words with a month in the size column: the owner column is taken as missing.
    EXPECT_EQ(items[1].OwnerLabel, "");
    EXPECT_EQ(items[1].GroupLabel, "ftp");
    EXPECT_EQ(items[1].EntrySize, 1234);
    EXPECT_EQ(items[1].EntryName, "nogroup");

    // A default item holds placeholder rights and labels and counts as a file until a line is
    // parsed into it.
    const TIdFTPListItem fresh;
    EXPECT_EQ(fresh.OwnerRights, "???");
    EXPECT_EQ(fresh.OwnerLabel, "????????");
    EXPECT_EQ(fresh.EntryKind, ekFile);
}

// Unlike the MS-DOS lines above, where an invalid moment gives time 0 and the line is kept, a bad
// month name, day 30 of February, hour 24, minute 60 or missing columns make the Unix parser
// throw.
TEST(ListingParsers, UnreadableUnixLinesFail) {
    const TDateTime now = PinnedNow();
    for (const std::string line :
         {"-rw-r--r-- 1 ftp ftp 1 Foo 15 10:30 bad-month", "-rw-r--r-- 1 ftp ftp 1 Feb 30 2024 bad-day",
          "-rw-r--r-- 1 ftp ftp 1 Feb 3 24:00 x", "-rw-r--r-- 1 ftp ftp 1 Feb 3 10:60 x",
          "-rw-r--r-- 1 ftp ftp Feb 3"}) {
        TIdFTPListItem item;
        EXPECT_ANY_THROW(ParseUnixLine(item, line, now)) << line;
    }
}

// ItemOfLine gives -1 for a line with no item and for an index past the end. UnreadLines counts
// the lines that failed.
TEST(LoadListing, WholeListingsAndTheItemOfEachLine) {
    const std::string a = "-rw-r--r-- 1 ftp ftp 1 Feb 01 2020 a";
    const std::string b = "-rw-r--r-- 1 ftp ftp 2 Feb 01 2020 b";
    const std::string c = "-rw-r--r-- 1 ftp ftp 3 Feb 01 2020 c";
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::vector<std::string> names;
        std::vector<int> itemOfLine; // per line
        int unread;
    };
    // After a failing line, the items of earlier lines are dropped: a has no item and b, c get 0
    // and 1. A "total" line counts only as the first line; later it is a failure that drops a.
    // With an unknown format, every line is unread.
    const Case cases[] = {
        {"total line skipped", {"total 12", a, b}, {"a", "b"}, {-1, 0, 1}, 0},
        {"blank lines make no items", {a, "", " \t ", b}, {"a", "b"}, {0, -1, -1, 1}, 0},
        {"a failing line drops what came before",
         {a, "-rw-r--r-- 1 ftp short", b, c},
         {"b", "c"},
         {-1, -1, 0, 1},
         1},
        {"unknown format", {"Lumbrano.rar", a}, {}, {-1, -1}, 2},
        {"MS-DOS",
         {"03-15-24  10:30PM       <DIR>          sub",
          "03-15-24  10:30PM               12,345 Lumbrano.rar"},
         {"sub", "Lumbrano.rar"},
         {0, 1},
         0},
        {"a later \"total\" line is a line that cannot be read", {a, "total 3"}, {}, {-1, -1}, 1},
    };
    for (const Case& k : cases) {
        const TIdFTPListItems items = Parse(k.lines);
        std::vector<std::string> names;
        for (int i = 0; i < items.Count(); ++i)
            names.push_back(items[i].EntryName);
        EXPECT_EQ(names, k.names) << k.what;
        std::vector<int> itemOfLine;
        for (std::size_t i = 0; i < k.lines.size(); ++i)
            itemOfLine.push_back(items.ItemOfLine(i));
        EXPECT_EQ(itemOfLine, k.itemOfLine) << k.what;
        EXPECT_EQ(items.ItemOfLine(k.lines.size()), -1) << k.what;
        EXPECT_EQ(items.UnreadLines(), k.unread) << k.what;
    }

    TIdFTPListItems plain(PinnedNow);
    EXPECT_EQ(plain.ItemOfLine(0), -1); // nothing loaded yet
    plain.ListFormat = flfNoDetails;
    // With flfNoDetails the name is the line with its surrounding blanks trimmed. With flfNone the
    // raw line is kept and the name stays empty.
    plain.LoadListing({"  a.txt ", "b"});
    ASSERT_EQ(plain.Count(), 2);
    EXPECT_EQ(plain[0].EntryName, "a.txt");
    EXPECT_EQ(plain.ItemOfLine(1), 1);
    plain.ListFormat = flfNone;
    plain.LoadListing({"  a.txt "});
    ASSERT_EQ(plain.Count(), 1);
    EXPECT_EQ(plain[0].RawLine, "  a.txt ");
    EXPECT_EQ(plain[0].EntryName, "");
}

// Whole listings of one folder as Debian's FTP servers sent them (after TYPE I; vsftpd 3.0.3
// with use_localtime=YES, proftpd 1.3.8 with TimesGMT off, pure-ftpd 1.0.50, inetutils ftpd 2.4), the
// same files on each: a file older than a year, names with one and two blanks, two folders and a
// symbolic link. Each line's item carries the name exactly as the server wrote it.
TEST(LoadListing, ListingsOfRealServers) {
    struct Entry {
        TIdEntryKind kind;
        std::string name;
        std::int64_t size;
        TDateTime time;
        std::string target;
    };
    // Dec is later than the pinned February, so the year is the one before. A year column, padded
    // or not ("May 04" or "May  4"), gives midnight plus 999 ms.
    const TDateTime dec13 = At(2025, 12, 13, 5, 55, 999); // "Dec 13 05:55" read on 10 February 2026
    const TDateTime may4 = At(2023, 5, 4, 0, 0, 999);
    const std::vector<Entry> expected = {
        {ekDirectory, "Arquivos_dlls", 4096, dec13, ""},
        {ekFile, "LEIAME.TXT", 5, dec13, ""},
        {ekFile, "Lumbrano.rar", 4, dec13, ""},
        {ekDirectory, "Manuais", 4096, dec13, ""},
        {ekFile, "Nota Fiscal.txt", 5, dec13, ""},
        {ekFile, "Relatorio  Mensal.txt", 4, dec13, ""},
        {ekFile, "antigo.txt", 4, may4, ""},
        {ekSymbolicLink, "atalho.txt", 10, dec13, "LEIAME.TXT"},
        {ekFile, "relatorios.dll", 4, dec13, ""},
    };
    struct Server {
        const char* name;
        std::string listing; // the bytes of the data connection
    };
    const Server servers[] = {
        {"vsftpd", "drwxr-xr-x    2 0        0            4096 Dec 13 05:55 Arquivos_dlls\r\n"
                   "-rw-r--r--    1 0        0               5 Dec 13 05:55 LEIAME.TXT\r\n"
                   "-rw-r--r--    1 0        0               4 Dec 13 05:55 Lumbrano.rar\r\n"
                   "drwxr-xr-x    2 0        0            4096 Dec 13 05:55 Manuais\r\n"
                   "-rw-r--r--    1 0        0               5 Dec 13 05:55 Nota Fiscal.txt\r\n"
                   "-rw-r--r--    1 0        0               4 Dec 13 05:55 Relatorio  Mensal.txt\r\n"
                   "-rw-r--r--    1 0        0               4 May 04  2023 antigo.txt\r\n"
                   "lrwxrwxrwx    1 0        0              10 Dec 13 05:55 atalho.txt -> LEIAME.TXT\r\n"
                   "-rw-r--r--    1 0        0               4 Dec 13 05:55 relatorios.dll\r\n"},
        {"proftpd", "drwxr-xr-x   2 0        0            4096 Dec 13 05:55 Arquivos_dlls\r\n"
                    "-rw-r--r--   1 0        0               5 Dec 13 05:55 LEIAME.TXT\r\n"
                    "-rw-r--r--   1 0        0               4 Dec 13 05:55 Lumbrano.rar\r\n"
                    "drwxr-xr-x   2 0        0            4096 Dec 13 05:55 Manuais\r\n"
                    "-rw-r--r--   1 0        0               5 Dec 13 05:55 Nota Fiscal.txt\r\n"
                    "-rw-r--r--   1 0        0               4 Dec 13 05:55 Relatorio  Mensal.txt\r\n"
                    "-rw-r--r--   1 0        0               4 May  4  2023 antigo.txt\r\n"
                    "lrwxrwxrwx   1 0        0              10 Dec 13 05:55 atalho.txt -> LEIAME.TXT\r\n"
                    "-rw-r--r--   1 0        0               4 Dec 13 05:55 relatorios.dll\r\n"},
        {"pure-ftpd",
         "drwxr-xr-x    2 0          0                4096 Dec 13 05:55 Arquivos_dlls\r\n"
         "-rw-r--r--    1 0          0                   5 Dec 13 05:55 LEIAME.TXT\r\n"
         "-rw-r--r--    1 0          0                   4 Dec 13 05:55 Lumbrano.rar\r\n"
         "drwxr-xr-x    2 0          0                4096 Dec 13 05:55 Manuais\r\n"
         "-rw-r--r--    1 0          0                   5 Dec 13 05:55 Nota Fiscal.txt\r\n"
         "-rw-r--r--    1 0          0                   4 Dec 13 05:55 Relatorio  Mensal.txt\r\n"
         "-rw-r--r--    1 0          0                   4 May  4  2023 antigo.txt\r\n"
         "lrwxrwxrwx    1 0          0                  10 Dec 13 05:55 atalho.txt -> LEIAME.TXT\r\n"
         "-rw-r--r--    1 0          0                   4 Dec 13 05:55 relatorios.dll\r\n"},
        {"inetutils ftpd", // a "total" line first, lines ended by LF alone
         "total 32\n"
         "drwxr-xr-x  2 root  root  4096 Dec 13 05:55 Arquivos_dlls\n"
         "-rw-r--r--  1 root  root     5 Dec 13 05:55 LEIAME.TXT\n"
         "-rw-r--r--  1 root  root     4 Dec 13 05:55 Lumbrano.rar\n"
         "drwxr-xr-x  2 root  root  4096 Dec 13 05:55 Manuais\n"
         "-rw-r--r--  1 root  root     5 Dec 13 05:55 Nota Fiscal.txt\n"
         "-rw-r--r--  1 root  root     4 Dec 13 05:55 Relatorio  Mensal.txt\n"
         "-rw-r--r--  1 root  root     4 May  4  2023 antigo.txt\n"
         "lrwxrwxrwx  1 root  root    10 Dec 13 05:55 atalho.txt -> LEIAME.TXT\n"
         "-rw-r--r--  1 root  root     4 Dec 13 05:55 relatorios.dll\n"},
    };
    for (const Server& server : servers) {
        SCOPED_TRACE(server.name);
        // Lines end in CR LF or LF alone and both must split the same. The test relies on no empty
        // entry after the final line ending; otherwise first below would shift by one.
        const std::vector<std::string> lines = SplitLines(server.listing);
        const TIdFTPListItems items = Parse(lines);
        EXPECT_EQ(items.UnreadLines(), 0);
        ASSERT_EQ(items.Count(), static_cast<int>(expected.size()));
        // first is 0 for the three CR LF listings and 1 for the LF listing, whose "total" line
        // gets no item.
        const std::size_t first = lines.size() - expected.size(); // 1 after a "total" line
        for (std::size_t i = 0; i < first; ++i)
            EXPECT_EQ(items.ItemOfLine(i), -1);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const int index = items.ItemOfLine(first + i);
            ASSERT_GE(index, 0) << lines[first + i];
            const TIdFTPListItem& item = items[index];
            EXPECT_EQ(item.RawLine, lines[first + i]);
            EXPECT_EQ(item.EntryKind, expected[i].kind) << item.RawLine;
            EXPECT_EQ(item.EntryName, expected[i].name) << item.RawLine;
            EXPECT_EQ(item.EntrySize, expected[i].size) << item.RawLine;
            EXPECT_DOUBLE_EQ(item.EntryTime, expected[i].time) << item.RawLine;
            EXPECT_EQ(item.LinkTarget, expected[i].target) << item.RawLine;
        }
    }
}

// The name is the rest of the line after the date/time field and its one blank, whatever it holds.
TEST(ListingParsers, NamesAreTheLinesOwnText) {
    const TDateTime now = PinnedNow();
    struct Case {
        std::string line;
        std::string name;
        std::string target;
    };
    // Only the single blank after the date or time is consumed: "2020  leading blank" keeps one
    // leading blank, and "10:00 10:00 x" yields "10:00 x". A link with no arrow has no target, and
    // a line that ends after the time gives an empty name.
    const Case cases[] = {
        {"-rw-r--r-- 1 ftp ftp 1 Feb 01 10:00 Nota Fiscal.txt", "Nota Fiscal.txt", ""},
        {"-rw-r--r-- 1 ftp ftp 1 Feb 01 10:00 Relatorio  Mensal.txt", "Relatorio  Mensal.txt", ""},
        {"-rw-r--r-- 1 ftp ftp 1 Feb 01  2020  leading blank", " leading blank", ""},
        {"-rw-r--r-- 1 ftp ftp 1 Feb 01 10:00 trailing blanks  ", "trailing blanks  ", ""},
        {"-rw-r--r-- 1 ftp ftp 1 Feb 01 10:00 a -> b", "a -> b", ""}, // only a link has a target
        {"-rw-r--r-- 1 ftp ftp 1 Feb 01 10:00 10:00 x", "10:00 x", ""},
        {"-rw-r--r-- 1 ftp 1 Feb 01 10:00 semgrupo", "semgrupo", ""}, // the group column inserted
        {"lrwxrwxrwx 1 ftp ftp 9 Feb 01 10:00 meu  atalho -> Nota  Fiscal.txt", "meu  atalho",
         "Nota  Fiscal.txt"},
        {"lrwxrwxrwx 1 ftp ftp 9 Feb 01 10:00 sem destino", "sem destino", ""},
        {"-rw-r--r-- 1 ftp ftp 1 Feb 01 10:00", "", ""},
    };
    for (const Case& c : cases) {
        TIdFTPListItem item;
        ParseUnixLine(item, c.line, now);
        EXPECT_EQ(item.EntryName, c.name) << c.line;
        EXPECT_EQ(item.LinkTarget, c.target) << c.line;
    }
}
