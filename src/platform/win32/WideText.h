#pragma once

#include <string>
#include <string_view>

namespace vadoveru::platform::win32 {

// Program text (file names, command lines, registry values) is Windows-1252; the system's wide ("W")
// functions take UTF-16. The conversion is explicit, so a machine whose ANSI code page is another one
// (or UTF-8) reads and writes the same names as one set to Windows-1252. Characters outside
// Windows-1252 come back as '?'.
std::wstring WideFromCp1252(std::string_view text);
std::string Cp1252FromWide(std::wstring_view text);

} // namespace vadoveru::platform::win32
