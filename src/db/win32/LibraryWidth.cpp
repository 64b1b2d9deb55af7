/*
 * Finds a library through the system's search path and reports it only when its executable headers
 * name a machine of the other width than this program. FindOtherWidthLibrary searches for the
 * name, Machine reads the machine field behind the PE signature, Bits maps that field to 32 or 64,
 * and the result is kept only when it differs from ProgramBits. Files that cannot be opened, that
 * are not PE images, or whose machine is not listed give nothing. Names cross between CP1252
 * narrow text and wide text on the way in and out.
 */
#include "db/win32/LibraryWidth.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "platform/win32/WideText.h"

namespace vadoveru::db::win32 {
namespace {

// The machine a Windows executable file is built for, from its headers (the "MZ" header points at the
// "PE" signature, which the machine field follows); nothing when the file is not one.
std::optional<std::uint16_t> Machine(const std::wstring& path) {
    // The wide path is opened as given, and the file is closed at the single exit below.
    std::FILE* file = ::_wfopen(path.c_str(), L"rb");
    if (!file)
        return std::nullopt;
    std::optional<std::uint16_t> machine;
    unsigned char dos[64] = {}, pe[6] = {};
    if (std::fread(dos, 1, sizeof dos, file) == sizeof dos && dos[0] == 'M' && dos[1] == 'Z') {
        // The four bytes at 0x3C hold a little-endian offset, so bytes 80 00 00 00 give 0x80. The
        // top byte is widened to uint32 so that shifting it by 24 cannot overflow int.
        const long offset = static_cast<long>(dos[0x3C] | dos[0x3D] << 8 | dos[0x3E] << 16 |
                                              static_cast<std::uint32_t>(dos[0x3F]) << 24);
        // A failed seek, a short read or any mismatching signature byte leaves machine empty.
        if (std::fseek(file, offset, SEEK_SET) == 0 && std::fread(pe, 1, sizeof pe, file) == sizeof pe &&
            pe[0] == 'P' && pe[1] == 'E' && pe[2] == 0 && pe[3] == 0)
            machine = static_cast<std::uint16_t>(pe[4] | pe[5] << 8);
    }
    std::fclose(file);
    return machine;
}

// Only these five machine values are classified; any other value gives nothing, so the caller
// reports no library.
std::optional<int> Bits(std::uint16_t machine) {
    switch (machine) {
    case IMAGE_FILE_MACHINE_I386:
    case IMAGE_FILE_MACHINE_ARMNT:
        return 32;
    case IMAGE_FILE_MACHINE_AMD64:
    case IMAGE_FILE_MACHINE_ARM64:
    case IMAGE_FILE_MACHINE_IA64:
        return 64;
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<OtherWidthLibrary> FindOtherWidthLibrary(const std::string& fileName) {
    wchar_t found[MAX_PATH * 4];
    const DWORD length = ::SearchPathW(nullptr, platform::win32::WideFromCp1252(fileName).c_str(), nullptr,
                                       sizeof found / sizeof found[0], found, nullptr);
    // 0 means not found. A result at or above the buffer's length is the size the buffer would
    // need, so the path was not written.
    if (length == 0 || length >= sizeof found / sizeof found[0])
        return std::nullopt;
    const std::wstring path(found, length);
    const auto machine = Machine(path);
    const auto bits = machine ? Bits(*machine) : std::nullopt;
    // A file of unknown width, or of this program's own width, gives nothing.
    if (!bits || *bits == ProgramBits())
        return std::nullopt;
    return OtherWidthLibrary{platform::win32::Cp1252FromWide(path), *bits};
}

} // namespace vadoveru::db::win32
