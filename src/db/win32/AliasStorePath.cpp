#include <cstdlib>

#include <windows.h>

#include <shlobj.h>

#include "db/AliasStore.h"

namespace vadoveru::bde {

// The store is machine-wide, as the BDE's own configuration is: every operator account of a shop
// machine sees the same aliases.
std::string AliasStore::DefaultPath() {
    if (const char* p = std::getenv("VADOVERU_BDE_CONFIG"); p && *p)
        return p;
    char folder[MAX_PATH];
    if (::SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder) == S_OK)
        return std::string(folder) + "\\vadoveru\\bde.cfg";
    const char* programData = std::getenv("ProgramData");
    return std::string(programData && *programData ? programData : "C:\\ProgramData") + "\\vadoveru\\bde.cfg";
}

} // namespace vadoveru::bde
