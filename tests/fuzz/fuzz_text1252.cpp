// The Windows-1252 conversions on any input: UTF-8 and UTF-16 text in (from registry values, Qt
// controls and literals), Windows-1252 bytes out and back. Checks that each conversion keeps
// Windows-1252 text whole and that ill-formed input never grows the result.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/Text1252.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vadoveru;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::string fromUtf8 = Cp1252FromUtf8(bytes);
    if (fromUtf8.size() > size)
        __builtin_trap(); // one character out per character or broken part in
    std::u16string utf16(size / 2, u'\0');
    std::memcpy(utf16.data(), data, utf16.size() * 2);
    const std::string fromUtf16 = Cp1252FromUtf16(utf16);
    if (fromUtf16.size() > utf16.size())
        __builtin_trap();

    // Windows-1252 bytes survive the way to Unicode and back unchanged.
    if (Cp1252FromUtf8(Utf8FromCp1252(bytes)) != bytes || Cp1252FromUtf16(Utf16FromCp1252(bytes)) != bytes)
        __builtin_trap();
    return 0;
}
