// ProgramFilesDir in the machine's registry, for the Windows tests under Wine (a private prefix). The
// value is set where the program reads it: through the test's own view of the registry, the 32-bit one.
#include "support/ProgramFiles.h"

#include <windows.h>

#include <stdexcept>

#include "platform/win32/WideText.h"

namespace vadoveru::test {

namespace {

constexpr const wchar_t* kKey = L"Software\\Microsoft\\Windows\\CurrentVersion";

void SetValue(const std::string& value) {
    const std::wstring wide = platform::win32::WideFromCp1252(value);
    const LSTATUS rc = ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, kKey, L"ProgramFilesDir", REG_SZ, wide.c_str(),
                                         static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
    if (rc != ERROR_SUCCESS)
        throw std::runtime_error("cannot set ProgramFilesDir in the registry (error " + std::to_string(rc) +
                                 ")");
}

} // namespace

ScopedProgramFilesDir::ScopedProgramFilesDir(const std::string& folder, const std::string&) {
    wchar_t value[MAX_PATH] = {};
    DWORD size = sizeof value;
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, kKey, L"ProgramFilesDir", RRF_RT_REG_SZ, nullptr, value, &size) ==
        ERROR_SUCCESS)
        previous_ = platform::win32::Cp1252FromWide(value);
    SetValue(folder);
}

ScopedProgramFilesDir::~ScopedProgramFilesDir() {
    if (!previous_.empty())
        SetValue(previous_);
}

} // namespace vadoveru::test
