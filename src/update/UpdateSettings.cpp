/*
 * Reads the two small settings files through FirstFourLines, so a short file gives empty trailing
 * lines instead of an error. The FTP file is optional and its defaults stand when it is absent.
 * Its values are taken as written. The database file must exist, and its values pass through
 * Unscramble.
 */
#include "update/UpdateSettings.h"

#include <array>
#include <cctype>
#include <charconv>
#include <fstream>

#include "core/Exception.h"
#include "core/Unscramble.h"
#include "platform/Files.h"

namespace vadoveru::update {
namespace {

// The first four lines of a text file; missing lines are empty. Line ends may be CR LF or LF.
std::array<std::string, 4> FirstFourLines(const std::string& path) {
    std::ifstream in(platform::ResolvePath(path), std::ios::binary);
    if (!in)
        throw Exception("Cannot open file \"" + path + "\"");
    std::array<std::string, 4> lines;
    for (std::string& line : lines) {
        // A failed getline ends the loop, and the remaining entries keep their empty value.
        if (!std::getline(in, line))
            break;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
    }
    // Reaching the end of the file sets eof and fail but not bad, so only a real read error throws
    // here.
    if (in.bad())
        throw Exception("Error reading file \"" + path + "\"");
    return lines;
}

std::string Upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

int ParsePort(const std::string& text, const std::string& path) {
    std::string_view t = text;
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
        t.remove_suffix(1);
    int port = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), port);
    // Empty text, a non-number or trailing text such as "21x" all throw. from_chars also refuses a
    // leading '+' and a value out of int's range.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size())
        throw Exception("'" + text + "' is not a valid integer value (" + path + ", line 2)");
    return port;
}

} // namespace

FtpSettings ReadFtpSettings(const std::string& path) {
    FtpSettings settings;
    if (!platform::FileExists(path))
        return settings;
    const auto lines = FirstFourLines(path);
    settings.host = lines[0];
    settings.port = ParsePort(lines[1], path);
    // Any text other than FALSE in any letter case, an empty line included, keeps passive mode.
    settings.passive = Upper(lines[2]) != "FALSE";
    settings.secondPassword = !lines[3].empty();
    return settings;
}

DatabaseSettings ReadDatabaseSettings(const std::string& path) {
    const auto lines = FirstFourLines(path);
    // The second line, lines[1], is read but never used.
    return {Unscramble(lines[0]), Unscramble(lines[2]), Unscramble(lines[3])};
}

} // namespace vadoveru::update
