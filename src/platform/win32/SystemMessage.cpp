/*
 * Turns a Windows error code into message text. FormatMessageW is asked for the system text with
 * its "%n" inserts left in place. Trailing blanks and full stops are then trimmed. The wide text
 * is converted to Windows-1252, and FillInserts fills or removes each insert.
 */
#include "platform/win32/SystemMessage.h"

#include <windows.h>

#include "platform/win32/WideText.h"

namespace vadoveru::platform::win32 {

std::string FillInserts(std::string_view text, const std::vector<std::string>& values) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An insert is '%' followed by a digit from 1 to 9; a lone '%' or "%0" is copied as it
        // stands.
        const bool insert = text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9';
        if (!insert) {
            out.push_back(text[i]);
            continue;
        }
        // One or two digits make the number: "%12" is insert 12, and "%123" is insert 12 followed
        // by the text "3".
        std::size_t end = i + 2;
        if (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        const auto number = static_cast<std::size_t>(std::stoi(std::string(text.substr(i + 1, end - i - 1))));
        if (end < text.size() && text[end] == '!') { // "%1!s!": a printf format for the value
            const std::size_t close = text.find('!', end + 1);
            if (close != std::string_view::npos)
                end = close + 1;
        }
        if (number <= values.size() && !values[number - 1].empty()) {
            out += values[number - 1];
        } else {
            // Removed: with the quotes around it when they would stand empty, and one blank beside it.
            const bool quoted = !out.empty() && (out.back() == '\'' || out.back() == '"') &&
                                end < text.size() && text[end] == out.back();
            if (quoted) {
                out.pop_back();
                ++end;
            }
            if (!out.empty() && out.back() == ' ')
                out.pop_back();
            else if (end < text.size() && text[end] == ' ')
                ++end;
        }
        // The loop adds one more, so the scan resumes at end.
        i = end - 1;
    }
    return out;
}

std::string SystemMessage(std::uint32_t code, std::string_view insert) {
    wchar_t buffer[1024];
    // Language 0 lets the system choose; the result is 0 on failure, and the buffer holds 1024
    // wide characters.
    DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                    0, buffer, sizeof buffer / sizeof buffer[0], nullptr);
    // Strips the CR LF and the full stop, and any blanks or further stops before them.
    while (length > 0 && (buffer[length - 1] <= L' ' || buffer[length - 1] == L'.'))
        --length;
    if (length == 0)
        return "System Error.  Code: " + std::to_string(code);
    std::vector<std::string> values;
    // With no insert given, values stays empty, so every insert in the text is removed.
    if (!insert.empty())
        values.emplace_back(insert);
    return FillInserts(Cp1252FromWide(std::wstring_view(buffer, length)), values);
}

} // namespace vadoveru::platform::win32
