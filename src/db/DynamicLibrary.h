#pragma once

#include <memory>
#include <string>

namespace vadoveru::db {

// A shared library loaded at run time and unloaded with the object: dlopen on POSIX systems,
// LoadLibrary on Windows (DynamicLibrary.cpp, win32/DynamicLibrary.cpp).
class DynamicLibrary {
public:
    // Raises EIBClientError naming the file and the system's reason when it cannot be loaded.
    explicit DynamicLibrary(const std::string& fileName);
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    const std::string& FileName() const { return fileName_; }
    // The address of an exported entry point; nullptr when the library has none of that name.
    void* Symbol(const char* name) const;

private:
    std::string fileName_;
    void* handle_ = nullptr;
};

// The Firebird client library of this platform, loaded: libfbclient.so.2 on POSIX systems; on
// Windows gds32.dll, else fbclient.dll (FirebirdClient.cpp, win32/FirebirdClient.cpp). Raises
// EIBClientError when none can be loaded.
std::unique_ptr<DynamicLibrary> LoadFirebirdClient();

} // namespace vadoveru::db
