#pragma once

#include <optional>
#include <string>

namespace vadoveru::db::win32 {

// A library file that the system finds under a name but that is built for another width than this
// program (a 64-bit gds32.dll for a 32-bit program): the system refuses it with "not a valid Win32
// application" (error 193).
struct OtherWidthLibrary {
    std::string path; // the file found, as the system's search finds it
    int bits;         // the file's width: 32 or 64
};

// The library the system's search finds under fileName, when it is a Windows library of another
// width than this program; empty when none is found or it is of this program's width.
std::optional<OtherWidthLibrary> FindOtherWidthLibrary(const std::string& fileName);

// This program's width: 32 or 64.
constexpr int ProgramBits() {
    return static_cast<int>(sizeof(void*) * 8);
}

} // namespace vadoveru::db::win32
