#include <cstdlib>

#include <windows.h>

#include <shlobj.h>

#include "db/AliasStore.h"
#include "platform/win32/WideText.h"

namespace vadoveru::bde {

// The store is machine-wide, as the BDE's own configuration is: every operator account of a shop
// machine sees the same aliases. Names come from the system in UTF-16 and become Windows-1252 here.
std::string AliasStore::DefaultPath() {
    using platform::win32::Cp1252FromWide;
    if (const wchar_t* p = ::_wgetenv(L"VADOVERU_BDE_CONFIG"); p && *p)
        return Cp1252FromWide(p);
    wchar_t folder[MAX_PATH];
    if (::SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder) == S_OK)
        return Cp1252FromWide(folder) + "\\vadoveru\\bde.cfg";
    const wchar_t* programData = ::_wgetenv(L"ProgramData");
    return (programData && *programData ? Cp1252FromWide(programData) : std::string("C:\\ProgramData")) +
           "\\vadoveru\\bde.cfg";
}

} // namespace vadoveru::bde
