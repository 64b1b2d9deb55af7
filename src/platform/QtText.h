#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace vadoveru {

// The one crossing between program text (Windows-1252 bytes) and Qt's UTF-16 strings.
QString ToQString(std::string_view cp1252);
std::string FromQString(const QString& text);

// A text for a message box or a label. The program's texts break their lines with CR, CR LF or LF;
// Qt lays out only LF as a line break on every platform (a lone CR shows as a blank on Windows), so
// each of the three becomes one LF here: "a\rb", "a\r\nb" and "a\nb" all show as two lines, and
// "a\r\rb" as three.
QString ToDisplayText(std::string_view cp1252);

} // namespace vadoveru
