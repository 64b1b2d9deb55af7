/*
 * Converts a field's stored copy of text, where an empty optional stands for NULL, into an integer
 * or into the lines of a memo.
 */
#include "db/BdeField.h"

#include <charconv>
#include <string_view>

#include "db/DatabaseError.h"

namespace vadoveru::bde {

int TField::AsInteger() const {
    if (!value_)
        return 0;
    // Only spaces are trimmed, so " 42 " reads as 42, while a tab or a leading '+' makes
    // from_chars fail.
    std::string_view text = *value_;
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    int number = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Empty or all-space text, a value outside int's range (from_chars sets result_out_of_range)
    // and trailing characters such as "12a" all raise; the message quotes the untrimmed value.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        throw EDatabaseError("'" + *value_ + "' is not a valid integer value for field " + fieldName_);
    return number;
}

std::vector<std::string> TField::AsLines() const {
    std::vector<std::string> lines;
    const std::string text = AsString();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        // A CR followed at once by LF is one break: for "a\r\nb" end moves onto the LF, so the
        // next line starts at "b". "a\n\nb" still gives an empty middle line.
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

} // namespace vadoveru::bde
