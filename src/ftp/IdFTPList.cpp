/*
 * Turns the lines of a directory listing into TIdFTPListItem entries. DetectFormat judges from one
 * line whether a listing is Unix, VAX, MS-DOS or names only. LoadListing runs Parse on each
 * non-blank line, and Parse hands the line to ParseDosLine or ParseUnixLine according to
 * ListFormat, with clock_ giving the "now" used for years a line leaves out. A line that cannot be
 * read raises EIdInvalidFTPListingFormat, which LoadListing catches; it then drops the items
 * collected so far and counts the line as unread. itemOfLine_ pairs each input line with the index
 * of its item.
 */
#include "ftp/IdFTPList.h"

#include <algorithm>
#include <array>
#include <optional>

#include "ftp/Errors.h"
#include "ftp/Strings.h"

namespace vadoveru::ftp {
namespace {

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool IsLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

bool IsValidDate(int year, int month, int day) {
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Checked before the table lookup, so month - 1 always indexes one of the twelve entries.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    const int last = days[static_cast<std::size_t>(month - 1)] + (month == 2 && IsLeapYear(year) ? 1 : 0);
    return day <= last;
}

bool IsValidTime(int hour, int minute) {
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59;
}

bool IsOneOf(std::string_view c, std::string_view set) {
    // An empty c gives false before front() is touched.
    return c.size() == 1 && set.find(c.front()) != std::string_view::npos;
}

std::string WithoutCommas(std::string text) {
    // Drops thousands separators, so "1,234,567" parses as 1234567.
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    return text;
}

// Digits only: the date and time fields of an MS-DOS line carry no sign.
std::optional<int> ParseDigits(const std::string& text) {
    // Refuses a sign as well as an empty text, both of which ParseInt would otherwise accept or
    // handle.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return ParseInt(text);
}

// A one- or two-digit year lies in the hundred years that begin 50 years before the current one.
int WindowYear(int year, int currentYear) {
    // With current year 2024 the pivot is 1974: 24 becomes 1924, which is below the pivot, so
    // 2024; 99 becomes 1999; 74 stays 1974. The window is 1974 to 2073.
    const int pivot = currentYear - 50;
    year += pivot / 100 * 100;
    if (year < pivot)
        year += 100;
    return year;
}

// "mm/dd/yy hh:nn" with an optional AM/PM after the minutes; empty when it is no valid moment. Blanks
// before each number are skipped, so a month or day padded with a blank (" 3/ 5/24") reads like
// "03/05/24".
std::optional<TDateTime> ReadDosDateTime(const std::string& text, const CalendarTime& now) {
    const std::size_t slash1 = text.find('/');
    // Without a first slash, the second search is skipped and the text is refused.
    const std::size_t slash2 = slash1 == std::string::npos ? slash1 : text.find('/', slash1 + 1);
    if (slash2 == std::string::npos)
        return std::nullopt;
    // The year runs from its first character after the second slash to the next blank.
    const std::size_t yearStart = std::min(text.find_first_not_of(' ', slash2 + 1), text.size());
    const std::size_t yearEnd = text.find(' ', yearStart);
    // With no blank after the year there is no time text, and the empty text then fails the colon
    // check.
    const std::string time = yearEnd == std::string::npos ? std::string() : text.substr(yearEnd + 1);

    const std::string yearText = text.substr(yearStart, yearEnd - yearStart);
    const std::optional<int> month = ParseDigits(Trim(text.substr(0, slash1)));
    const std::optional<int> day = ParseDigits(Trim(text.substr(slash1 + 1, slash2 - slash1 - 1)));
    std::optional<int> year = ParseDigits(yearText);
    if (!month || !day || !year)
        return std::nullopt;
    // Only one- or two-digit years are windowed; "2024" is taken as written.
    if (yearText.size() <= 2)
        year = WindowYear(*year, now.year);

    const std::size_t colon = time.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    std::size_t end = colon + 1;
    // The minutes end at the first non-digit, so "10:30PM" gives minutes 30 and suffix "PM".
    while (end < time.size() && time[end] >= '0' && time[end] <= '9')
        ++end;
    std::optional<int> hour = ParseDigits(Trim(time.substr(0, colon)));
    const std::optional<int> minute = ParseDigits(time.substr(colon + 1, end - colon - 1));
    const std::string suffix = UpperCase(Trim(time.substr(end)));
    if (!hour || !minute)
        return std::nullopt;
    if (suffix == "AM" || suffix == "PM") {
        // On a 12-hour clock, 12AM becomes 0, 12PM stays 12 and 1PM becomes 13. Hours 0 and 13 or
        // more are refused when a suffix is present.
        if (*hour < 1 || *hour > 12)
            return std::nullopt;
        hour = *hour % 12 + (suffix == "PM" ? 12 : 0);
    } else if (!suffix.empty()) {
        return std::nullopt;
    }
    if (!IsValidDate(*year, *month, *day) || !IsValidTime(*hour, *minute))
        return std::nullopt;
    // A DOS listing carries no seconds, so they are set to zero.
    return EncodeDateTime({*year, *month, *day, *hour, *minute, 0, 0});
}

// A word of a line and where it ends in the line.
struct Word {
    std::string text;
    // Index just past the word's last character in the right-trimmed line. It is used to find
    // where the name begins.
    std::size_t end = 0;
};

std::vector<Word> SplitAtBlanks(std::string_view line) {
    std::vector<Word> words;
    // Trailing blanks are cut first, so no empty word closes the list. Only the space character
    // separates words, so a tab stays inside a word.
    const std::string rest = TrimRight(line);
    std::size_t pos = 0;
    while (pos < rest.size()) {
        if (rest[pos] == ' ') {
            ++pos;
            continue;
        }
        const std::size_t end = std::min(rest.find(' ', pos), rest.size());
        words.push_back({rest.substr(pos, end - pos), end});
        pos = end;
    }
    return words;
}

// The position of the first byte from pos on that is not a blank or a control character.
std::size_t SkipBlanks(std::string_view line, std::size_t pos) {
    // Treats tabs and other control bytes like blanks. A byte above 127 is not skipped because of
    // the unsigned cast.
    while (pos < line.size() && static_cast<unsigned char>(line[pos]) <= ' ')
        ++pos;
    return pos;
}

// The text from pos up to the next blank; pos moves past it.
std::string_view NextWord(std::string_view line, std::size_t& pos) {
    const std::size_t end = std::min(line.find(' ', pos), line.size());
    const std::string_view word = line.substr(pos, end - pos);
    pos = end;
    return word;
}

int MonthNumber(const std::string& word) {
    // Compared upper-cased, so "mar" and "Mar" both give 3. An unknown word gives 0, which
    // IsValidDate later refuses.
    static constexpr std::array<std::string_view, 12> months{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                             "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    const std::string upper = UpperCase(word);
    for (std::size_t i = 0; i < months.size(); ++i)
        if (upper == months[i])
            return static_cast<int>(i) + 1;
    return 0;
}

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

void ParseDosLine(TIdFTPListItem& item, std::string_view line, TDateTime now) {
    // Copy counts from 1, so "03-15-24" gives "03/15/24 ". Characters 3 and 6 are replaced by "/"
    // whatever they are.
    std::string dateText = std::string(Copy(line, 1, 2)) + "/" + std::string(Copy(line, 4, 2)) + "/" +
                           std::string(Copy(line, 7, 2)) + " ";
    // The time starts after the eight-character date. The blanks before it are skipped.
    std::size_t pos = SkipBlanks(line, std::min<std::size_t>(8, line.size()));
    // dateText now reads like "03/15/24 10:30PM".
    dateText += NextWord(line, pos);

    pos = SkipBlanks(line, pos);
    const std::string sizeWord = WithoutCommas(std::string(NextWord(line, pos)));
    if (UpperCase(sizeWord) == "<DIR>") {
        item.EntryKind = ekDirectory;
        item.EntrySize = 0;
        pos = SkipBlanks(line, pos); // "<DIR>" is padded to the name's column
    } else {
        item.EntryKind = ekFile;
        // An unreadable size gives 0 instead of failing the line.
        item.EntrySize = ParseInt64(sizeWord).value_or(0);
        pos = std::min(pos + 1, line.size()); // one blank ends the size field
    }
    // Everything after the skipped blank is the name, so further leading blanks stay part of it.
    item.EntryName = std::string(line.substr(pos));
    // An unreadable date or time leaves EntryTime at 0; it does not make the line fail.
    item.EntryTime = ReadDosDateTime(dateText, DecodeDateTime(now)).value_or(0);
}

void ParseUnixLine(TIdFTPListItem& item, std::string_view line, TDateTime now) {
    const CalendarTime today = DecodeDateTime(now);
    std::vector<Word> columns = SplitAtBlanks(line);
    // Eight columns with a letter in the size's place, such as "Mar", mean one column is missing.
    // An empty word at index 2 moves the size, month, day and year-or-time to indexes 4 to 7. Only
    // columns[7].end is read later, so the empty word's end of 0 does no harm.
    if (columns.size() == 8 && IsLetter(columns[4].text.front()))
        columns.insert(columns.begin() + 2, Word{}); // no group column
    std::vector<std::string> words;
    for (const Word& column : columns)
        words.push_back(column.text);
    // An eight-word line is still read, with an empty name.
    if (words.size() < 8)
        throw EIdInvalidFTPListingFormat();

    const std::string upperKind = UpperCase(words[0].substr(0, 1));
    // The first character is compared upper-cased. Anything but d or l, including '-', is a file.
    item.EntryKind = upperKind == "D" ? ekDirectory : upperKind == "L" ? ekSymbolicLink : ekFile;
    // From "-rw-r--r--", characters 2-4, 5-7 and 8-10 give "rw-", "r--" and "r--". A shorter word
    // gives shorter or empty parts.
    item.OwnerRights = Copy(words[0], 2, 3);
    item.GroupRights = Copy(words[0], 5, 3);
    item.OtherRights = Copy(words[0], 8, 3);
    item.LinkCount = ParseInt(words[1]).value_or(0);
    item.OwnerLabel = words[2];
    item.GroupLabel = words[3];
    item.EntrySize = ParseInt64(words[4]).value_or(0);

    const int month = MonthNumber(words[5]);
    // A day that is not a number falls back to today's day.
    const int day = ParseInt(words[6]).value_or(today.day);
    int year = today.year;
    int hour = 0;
    int minute = 0;
    const std::string& yearOrTime = words[7];
    const std::size_t colon = yearOrTime.find(':');
    if (colon != std::string::npos) {
        // A time instead of a year means a recent date. A month later than today's belongs to last
        // year, so "Dec 1 10:30" read in March 2024 becomes 2023-12-01.
        if (today.month < month)
            --year;
        hour = ParseInt(yearOrTime.substr(0, colon)).value_or(0);
        minute = ParseInt(yearOrTime.substr(colon + 1)).value_or(0);
    } else {
        // A year that is not a number falls back to the current year.
        year = ParseInt(yearOrTime).value_or(today.year);
    }
    if (!IsValidDate(year, month, day) || !IsValidTime(hour, minute))
        throw EIdInvalidFTPListingFormat();
    item.EntryTime = EncodeDateTime({year, month, day, hour, minute, 0, 999});

    // The name is the rest of the line after the date/time field and its one blank, exactly as the
    // server wrote it: joining its words would change a name with runs of blanks.
    const std::string name = words.size() > 8 ? std::string(line.substr(columns[7].end + 1)) : std::string();
    const std::size_t arrow = name.find(" -> ");
    // Only a symbolic link is split: "a -> b" gives the name "a" and the target "b", skipping the
    // four characters of " -> ". For other kinds the arrow stays in the name.
    if (item.EntryKind == ekSymbolicLink && arrow != std::string::npos) {
        item.EntryName = name.substr(0, arrow);
        item.LinkTarget = name.substr(arrow + 4);
    } else {
        item.EntryName = name;
    }
}

TIdFTPListFormat TIdFTPListItems::DetectFormat(std::string_view line, bool details) {
    if (!details)
        return flfNoDetails;
    const std::string upper = UpperCase(line);
    const std::string_view u = upper;
    // Matches ten characters compared upper-cased: the first is '-', 'D' or 'L', and the other
    // nine are '-', 'R', 'W' or 'X'. For example "drwxr-xr-x" or "-rw-r--r--".
    const bool unixRights = u.size() >= 10 && IsOneOf(u.substr(0, 1), "-DL") &&
                            std::all_of(u.begin() + 1, u.begin() + 10,
                                        [](char c) { return IsOneOf(std::string_view(&c, 1), "-RWX"); });
    // The Unix checks come first, so they win over the VAX and DOS tests.
    if (unixRights || u.starts_with("TOTAL"))
        return flfUnix;
    if (u.find("DSK:") != std::string_view::npos)
        return flfVax;
    // Counting from 1, "03-15-24" has separators at characters 3 and 6.
    if (!IsOneOf(Copy(u, 3, 1), "-/") || !IsOneOf(Copy(u, 6, 1), "-/"))
        return flfUnknown;
    // Characters 25 to 30 hold "<DIR>" on a directory line and are blank on a file line, whose
    // size then sits in characters 31 to 38.
    const std::string directory = Trim(Copy(u, 25, 6));
    if (directory == "<DIR>")
        return flfDos;
    const std::optional<int> size = ParseInt(WithoutCommas(Trim(Copy(u, 31, 8))));
    if (directory.empty() && size && *size != -1)
        return flfDos;
    return flfUnknown;
}

void TIdFTPListItems::Parse(TIdFTPListItem& item, const std::string& line) const {
    // flfNone leaves only the RawLine that LoadListing set. VAX lines go through the Unix parser.
    // flfUnknown and flfCustom fall out of the switch and raise, so LoadListing counts each such
    // line as unread.
    switch (ListFormat) {
    case flfNone:
        return;
    case flfDos:
        ParseDosLine(item, line, clock_());
        return;
    case flfUnix:
    case flfVax:
        ParseUnixLine(item, line, clock_());
        return;
    case flfNoDetails:
        item.EntryName = Trim(line);
        return;
    case flfUnknown:
    case flfCustom: // no custom parser is offered
        break;
    }
    throw EIdInvalidFTPListingFormat();
}

void TIdFTPListItems::LoadListing(const std::vector<std::string>& lines) {
    items_.clear();
    // Sized to every input line, so a skipped line keeps -1 and indexes match the caller's line
    // numbers.
    itemOfLine_.assign(lines.size(), -1);
    unreadLines_ = 0;
    std::size_t first = 0;
    // Only the first line is checked, and only for the Unix format.
    if (ListFormat == flfUnix && !lines.empty() && StartsWithIgnoringCase(lines.front(), "TOTAL"))
        first = 1;
    for (std::size_t i = first; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        // The item is added before parsing, so its RawLine is set and the parser fills it in
        // place.
        items_.push_back(TIdFTPListItem{});
        items_.back().RawLine = line;
        try {
            Parse(items_.back(), line);
            itemOfLine_[i] = static_cast<int>(items_.size()) - 1;
        } catch (const std::exception&) {
            items_.clear();
            std::fill(itemOfLine_.begin(), itemOfLine_.begin() + static_cast<std::ptrdiff_t>(i), -1);
            ++unreadLines_;
        }
    }
}

int TIdFTPListItems::ItemOfLine(std::size_t line) const {
    // Any line number past the last load's lines gives -1.
    return line < itemOfLine_.size() ? itemOfLine_[line] : -1;
}

} // namespace vadoveru::ftp
