// ProgramFilesDir in the machine's registry, for the Windows tests under Wine (a private prefix).
#include "support/ProgramFiles.h"

#include <windows.h>

#include <stdexcept>

namespace vadoveru::test {

namespace {

constexpr const char* kKey = "Software\\Microsoft\\Windows\\CurrentVersion";

void SetValue(const std::string& value) {
    const LSTATUS rc = ::RegSetKeyValueA(HKEY_LOCAL_MACHINE, kKey, "ProgramFilesDir", REG_SZ, value.c_str(),
                                         static_cast<DWORD>(value.size() + 1));
    if (rc != ERROR_SUCCESS)
        throw std::runtime_error("cannot set ProgramFilesDir in the registry (error " + std::to_string(rc) +
                                 ")");
}

} // namespace

ScopedProgramFilesDir::ScopedProgramFilesDir(const std::string& folder, const std::string&) {
    char value[MAX_PATH] = {};
    DWORD size = sizeof value;
    if (::RegGetValueA(HKEY_LOCAL_MACHINE, kKey, "ProgramFilesDir", RRF_RT_REG_SZ, nullptr, value, &size) ==
        ERROR_SUCCESS)
        previous_ = value;
    SetValue(folder);
}

ScopedProgramFilesDir::~ScopedProgramFilesDir() {
    if (!previous_.empty())
        SetValue(previous_);
}

} // namespace vadoveru::test
