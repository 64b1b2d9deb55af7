/*
 * Converts Windows-1252 text to and from the system's wide strings through char16_t strings,
 * copying code units one for one.
 */
#include "platform/win32/WideText.h"

#include "core/Text1252.h"

namespace vadoveru::platform::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16 code units");

std::wstring WideFromCp1252(std::string_view text) {
    const std::u16string wide = Utf16FromCp1252(text);
    return std::wstring(wide.begin(), wide.end());
}

std::string Cp1252FromWide(std::wstring_view text) {
    return Cp1252FromUtf16(std::u16string(text.begin(), text.end()));
}

} // namespace vadoveru::platform::win32
