/*
 * POSIX side of ScopedProgramFilesDir: it writes a REGEDIT4 file giving ProgramFilesDir and names
 * that file in VADOVERU_REGISTRY. The destructor only unsets the variable, leaving the file in
 * scratchFolder.
 */
#include "support/ProgramFiles.h"

#include <cstdlib>
#include <fstream>

namespace vadoveru::test {

ScopedProgramFilesDir::ScopedProgramFilesDir(const std::string& folder, const std::string& scratchFolder) {
    const std::string file = scratchFolder + "/registry.reg";
    // The stream is a temporary, so the file is flushed and closed before setenv names it.
    std::ofstream(file, std::ios::binary)
        << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\n"
           "\"ProgramFilesDir\"=\""
        << folder << "\"\n";
    ::setenv("VADOVERU_REGISTRY", file.c_str(), 1);
}

ScopedProgramFilesDir::~ScopedProgramFilesDir() {
    ::unsetenv("VADOVERU_REGISTRY");
}

} // namespace vadoveru::test
