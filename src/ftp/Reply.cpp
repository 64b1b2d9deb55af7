/*
 * Builds a TIdRFCReply from raw control-connection lines, checks its code against an allowed list,
 * and reads the byte count from a SIZE reply.
 */
#include "ftp/Reply.h"

#include <algorithm>

#include "ftp/Errors.h"
#include "ftp/Strings.h"

namespace vadoveru::ftp {
namespace {

// Keeps pulling lines until one is not blank. It returns only when nextLine gives such a line or
// raises.
std::string NextNonEmpty(const std::function<std::string()>& nextLine) {
    for (;;) {
        std::string line = Trim(nextLine());
        if (!line.empty())
            return line;
    }
}

} // namespace

TIdRFCReply ReadReplyLines(const std::function<std::string()>& nextLine) {
    std::vector<std::string> lines{NextNonEmpty(nextLine)};
    const std::string& first = lines.front();
    // "150-" opens a multi-line reply; "150 text" or a bare "150" is a single line.
    if (first.size() > 3 && first[3] == '-') {
        const std::string terminator = first.substr(0, 3) + " ";
        for (;;) {
            lines.push_back(NextNonEmpty(nextLine));
            const std::string& line = lines.back();
            if (line.size() < 4 || StartsWithIgnoringCase(line, terminator))
                break;
        }
    }

    TIdRFCReply reply;
    // "213 4096" gives "213"; "150-" is cut to "150" below.
    reply.TextCode = Trim(lines.front().substr(0, 4));
    if (reply.TextCode.size() == 4 && reply.TextCode.back() == '-')
        reply.TextCode.pop_back();
    reply.NumericCode = ParseInt(reply.TextCode).value_or(0);
    for (const std::string& line : lines)
        reply.Text.push_back(line.size() > 4 ? line.substr(4) : std::string());
    return reply;
}

void CheckReply(const TIdRFCReply& reply, const ReplyCodes& allowed) {
    // An empty list accepts any code.
    if (allowed.empty() || std::find(allowed.begin(), allowed.end(), reply.NumericCode) != allowed.end())
        return;
    std::string message;
    for (const std::string& line : reply.Text)
        message += line + "\r\n";
    throw EIdProtocolReplyError(reply.NumericCode, message);
}

int SizeFromReply(const TIdRFCReply& reply) {
    if (reply.NumericCode != 213)
        return -1;
    std::string text;
    for (const std::string& line : reply.Text)
        text += line + "\r\n";
    // With the lines ["4096"], the joined text "4096\r\n" trims to "4096", so the result is 4096.
    // "size 4096" also gives 4096 after the first blank is cut. A value above int's range gives
    // -1.
    text = Trim(text);
    const std::size_t blank = text.find(' ');
    if (blank != std::string::npos)
        text.erase(0, blank + 1);
    return ParseInt(text).value_or(-1);
}

} // namespace vadoveru::ftp
