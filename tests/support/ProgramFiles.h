#pragma once

#include <string>

namespace vadoveru::test {

// Makes the machine's ProgramFilesDir name a folder for the object's lifetime: through a registry
// file in scratchFolder named by VADOVERU_REGISTRY on POSIX systems (ProgramFiles.cpp); on Windows by
// setting the machine's registry value itself and restoring it afterwards (tests/windows/support/), as
// the Windows tests run in Wine's private prefix.
class ScopedProgramFilesDir {
public:
    ScopedProgramFilesDir(const std::string& folder, const std::string& scratchFolder);
    ~ScopedProgramFilesDir();
    ScopedProgramFilesDir(const ScopedProgramFilesDir&) = delete;
    ScopedProgramFilesDir& operator=(const ScopedProgramFilesDir&) = delete;

private:
    std::string previous_;
};

} // namespace vadoveru::test
