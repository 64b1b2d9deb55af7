#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vadoveru::platform::win32 {

// The system's text for an error code (FormatMessage, in the system's language), in Windows-1252,
// without the line break and the full stop that the system puts at its end. Some texts hold inserts
// ("%1 is not a valid Win32 application"): the first is filled with `insert` when one is given (the
// file concerned), and every insert left is taken out, so no "%1" ever reaches a message.
std::string SystemMessage(std::uint32_t code, std::string_view insert = {});

// The inserts of a system text ("%1" to "%99", each perhaps followed by a "!format!" part) replaced by
// the given values in order, those without a value removed with the blank before them, and an empty
// pair of quotes left by a removal taken out as well.
std::string FillInserts(std::string_view text, const std::vector<std::string>& values);

} // namespace vadoveru::platform::win32
