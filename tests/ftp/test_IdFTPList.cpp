#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DateTime.h"
#include "ftp/IdFTPList.h"

using namespace vadoveru;
using namespace vadoveru::ftp;

namespace {

// Every date in these tests is read on 10 February 2026.
TDateTime PinnedNow() {
    return EncodeDateTime({2026, 2, 10, 12, 0, 0, 0});
}

TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int ms = 0) {
    return EncodeDateTime({y, mo, d, h, mi, 0, ms});
}

// Parses a listing the way the client does: the first line chooses the format.
TIdFTPListItems Parse(const std::vector<std::string>& lines) {
    TIdFTPListItems items(PinnedNow);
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
    const Case cases[] = {
        // A time instead of a year: this year, or last year for a later month.
        {"-rw-r--r--   1 ftp ftp 1234 Mar 15 10:30 Lumbrano.rar", ekFile, "Lumbrano.rar", 1234,
         At(2025, 3, 15, 10, 30, 999), ""},
        {"-rw-r--r--   1 ftp ftp 1234 Feb 11 10:30 Lumbrano.rar", ekFile, "Lumbrano.rar", 1234,
         At(2026, 2, 11, 10, 30, 999), ""},
        {"-rw-r--r--   1 ftp ftp 1234 Jan 31 23:59 Lumbrano.rar", ekFile, "Lumbrano.rar", 1234,
         At(2026, 1, 31, 23, 59, 999), ""},
        // A year instead of a time; runs of blanks in the name become one.
        {"-rw-r--r--   1 ftp ftp 1234 Mar 15  2024 a  b.txt", ekFile, "a b.txt", 1234,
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

    const TIdFTPListItem fresh;
    EXPECT_EQ(fresh.OwnerRights, "???");
    EXPECT_EQ(fresh.OwnerLabel, "????????");
    EXPECT_EQ(fresh.EntryKind, ekFile);
}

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

TEST(LoadListing, WholeListings) {
    const std::string a = "-rw-r--r-- 1 ftp ftp 1 Feb 01 2020 a";
    const std::string b = "-rw-r--r-- 1 ftp ftp 2 Feb 01 2020 b";
    const std::string c = "-rw-r--r-- 1 ftp ftp 3 Feb 01 2020 c";
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"total line skipped", {"total 12", a, b}, {"a", "b"}},
        {"blank lines make no items", {a, "", " \t ", b}, {"a", "b"}},
        {"a failing line drops what came before", {a, "-rw-r--r-- 1 ftp short", b, c}, {"b", "c"}},
        {"unknown format", {"Lumbrano.rar", a}, {}},
        {"MS-DOS",
         {"03-15-24  10:30PM       <DIR>          sub",
          "03-15-24  10:30PM               12,345 Lumbrano.rar"},
         {"sub", "Lumbrano.rar"}},
    };
    for (const Case& k : cases) {
        const TIdFTPListItems items = Parse(k.lines);
        std::vector<std::string> names;
        for (int i = 0; i < items.Count(); ++i)
            names.push_back(items[i].EntryName);
        EXPECT_EQ(names, k.names) << k.what;
    }

    TIdFTPListItems plain(PinnedNow);
    plain.ListFormat = flfNoDetails;
    plain.LoadListing({"  a.txt ", "b"});
    ASSERT_EQ(plain.Count(), 2);
    EXPECT_EQ(plain[0].EntryName, "a.txt");
    plain.ListFormat = flfNone;
    plain.LoadListing({"  a.txt "});
    ASSERT_EQ(plain.Count(), 1);
    EXPECT_EQ(plain[0].RawLine, "  a.txt ");
    EXPECT_EQ(plain[0].EntryName, "");
}
