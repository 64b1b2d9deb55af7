#pragma once

// Listing items and the parsers that fill them from the lines of a LIST reply.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/DateTime.h"

namespace vadoveru::ftp {

enum TIdFTPListFormat { flfNone, flfDos, flfUnix, flfVax, flfNoDetails, flfUnknown, flfCustom };

enum TIdEntryKind { ekDirectory, ekFile, ekSymbolicLink };

struct TIdFTPListItem {
    std::string RawLine;
    std::string EntryName;
    std::int64_t EntrySize = 0;
    TDateTime EntryTime = 0; // 0: unknown
    TIdEntryKind EntryKind = ekFile;
    int LinkCount = 0;
    std::string OwnerRights = "???";
    std::string GroupRights = "???";
    std::string OtherRights = "???";
    std::string OwnerLabel = "????????";
    std::string GroupLabel = "????????";
    std::string LinkTarget;
};

// Where the parsers take "now" from: the year of two-digit years and of times without a year.
using ListingClock = std::function<TDateTime()>;

// Line parsers. Each fills the item from one line and raises on a line it cannot read. The name is
// the line's text as the server wrote it, runs of blanks included.
// MS-DOS style: "03-15-24  10:30PM       <DIR>          sub"; the name follows the size field and
// its one blank, or the blanks after "<DIR>".
void ParseDosLine(TIdFTPListItem& item, std::string_view line, TDateTime now);
// Unix style: "-rw-r--r--   1 ftp      ftp         48213 Mar 15 10:30 Lumbrano.rar"; the name follows
// the date/time field and its one blank (a symbolic link's name ends before " -> ").
void ParseUnixLine(TIdFTPListItem& item, std::string_view line, TDateTime now);

class TIdFTPListItems {
public:
    explicit TIdFTPListItems(ListingClock clock = Now) : clock_(std::move(clock)) {}

    TIdFTPListFormat ListFormat = flfUnix;

    // The format a listing has, judged from one line.
    static TIdFTPListFormat DetectFormat(std::string_view line, bool details);

    // Replaces the items by those of the lines, parsed with ListFormat. Blank lines make no item; a
    // Unix listing's leading "total" line is skipped; a line that fails to parse drops every item
    // collected so far, itself included, and the following lines go on.
    void LoadListing(const std::vector<std::string>& lines);

    // The index of the item that line number `line` of the last LoadListing made, or -1: a line that
    // is no entry (the "total" line, a blank line), that could not be read, or whose item a later
    // unreadable line dropped. Lines and items pair here, never by counting.
    int ItemOfLine(std::size_t line) const;
    // How many lines of the last LoadListing could not be read.
    int UnreadLines() const { return unreadLines_; }

    int Count() const { return static_cast<int>(items_.size()); }
    const TIdFTPListItem& Items(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    const TIdFTPListItem& operator[](int index) const { return Items(index); }

private:
    void Parse(TIdFTPListItem& item, const std::string& line) const;

    std::vector<TIdFTPListItem> items_;
    std::vector<int> itemOfLine_; // per line of the last LoadListing: its item's index, or -1
    int unreadLines_ = 0;
    ListingClock clock_;
};

} // namespace vadoveru::ftp
