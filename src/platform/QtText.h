#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace vadoveru {

// The one crossing between program text (Windows-1252 bytes) and Qt's UTF-16 strings.
QString ToQString(std::string_view cp1252);
std::string FromQString(const QString& text);

} // namespace vadoveru
