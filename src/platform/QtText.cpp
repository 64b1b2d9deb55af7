/*
 * Converts between the program's Windows-1252 bytes and QString by way of a UTF-16 buffer from the
 * core text tables. ToDisplayText first turns every line break into one LF and then converts in
 * the same way.
 */
#include "platform/QtText.h"

#include "core/Text1252.h"

namespace vadoveru {

QString ToQString(std::string_view cp1252) {
    const std::u16string u = Utf16FromCp1252(cp1252);
    return QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
}

// utf16() and size() give the QString's own UTF-16 code units and their count, so the view covers
// the whole text with no terminator.
std::string FromQString(const QString& text) {
    return Cp1252FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                               static_cast<std::size_t>(text.size())));
}

QString ToDisplayText(std::string_view cp1252) {
    std::string lines;
    lines.reserve(cp1252.size());
    // Each CR is written as LF, and an LF right after it is skipped; a lone LF passes through
    // unchanged.
    for (std::size_t i = 0; i < cp1252.size(); ++i) {
        if (cp1252[i] != '\r') {
            lines.push_back(cp1252[i]);
            continue;
        }
        lines.push_back('\n');
        if (i + 1 < cp1252.size() && cp1252[i + 1] == '\n')
            ++i; // CR LF is one break
    }
    return ToQString(lines);
}

} // namespace vadoveru
