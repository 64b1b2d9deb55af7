// Files through the system's API. Windows itself takes "\" paths and ignores letter case in names.
#include <windows.h>
// The system's names for its ANSI functions would rename the program's own.
#undef CopyFile
#undef DeleteFile

#include "platform/Files.h"

#include "core/Exception.h"
#include "core/Text1252.h"
#include "platform/win32/SystemMessage.h"

namespace vadoveru::platform {
namespace {

std::optional<DWORD> Attributes(std::string_view path) {
    const DWORD attributes = ::GetFileAttributesA(std::string(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return std::nullopt;
    return attributes;
}

// The system keeps file times in UTC; the program reads and sets them in local time.
TDateTime LocalDateTime(const FILETIME& utc) {
    SYSTEMTIME universal{}, local{};
    if (!::FileTimeToSystemTime(&utc, &universal) ||
        !::SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
        return 0;
    return EncodeDateTime(
        {local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond, 0});
}

std::optional<FILETIME> UtcFileTime(TDateTime when) {
    const CalendarTime t = DecodeDateTime(when);
    if (t.year < 1601 || t.year > 30827)
        return std::nullopt;
    const SYSTEMTIME local{
        static_cast<WORD>(t.year),   static_cast<WORD>(t.month), 0,
        static_cast<WORD>(t.day),    static_cast<WORD>(t.hour),  static_cast<WORD>(t.minute),
        static_cast<WORD>(t.second), static_cast<WORD>(t.msec)};
    SYSTEMTIME universal{};
    FILETIME result{};
    if (!::TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal) ||
        !::SystemTimeToFileTime(&universal, &result))
        return std::nullopt;
    return result;
}

} // namespace

std::string ResolvePath(std::string_view windowsPath) {
    return std::string(windowsPath);
}

bool FileExists(std::string_view path) {
    const auto attributes = Attributes(path);
    return attributes && !(*attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(std::string_view path) {
    const auto attributes = Attributes(path);
    return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DeleteFile(std::string_view path) {
    return ::DeleteFileA(std::string(path).c_str()) != 0;
}

bool RenameFile(std::string_view from, std::string_view to) {
    return ::MoveFileExA(std::string(from).c_str(), std::string(to).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != 0;
}

bool CopyFile(std::string_view from, std::string_view to, bool failIfExists) {
    return ::CopyFileA(std::string(from).c_str(), std::string(to).c_str(), failIfExists) != 0;
}

std::vector<std::string> FindFiles(std::string_view pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry{};
    const HANDLE search = ::FindFirstFileA(std::string(pattern).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::string_view name = entry.cFileName;
        if (name != "." && name != "..")
            names.emplace_back(name);
    } while (::FindNextFileA(search, &entry));
    ::FindClose(search);
    return names;
}

std::optional<TDateTime> GetFileModified(std::string_view path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExA(std::string(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    return RoundToFileTime(LocalDateTime(data.ftLastWriteTime));
}

void SetFileModified(std::string_view path, TDateTime when) {
    const std::optional<FILETIME> time = UtcFileTime(RoundToFileTime(when));
    DWORD error = ERROR_INVALID_PARAMETER;
    if (time) {
        const HANDLE file = ::CreateFileA(std::string(path).c_str(), FILE_WRITE_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            const bool set = ::SetFileTime(file, nullptr, nullptr, &*time);
            error = set ? ERROR_SUCCESS : ::GetLastError();
            ::CloseHandle(file);
        } else {
            error = ::GetLastError();
        }
    }
    if (error != ERROR_SUCCESS)
        throw Exception(W("Não foi possível alterar a data do arquivo ") + std::string(path) + ": " +
                        win32::SystemMessage(error));
}

std::string CurrentDirectory() {
    char buffer[MAX_PATH + 1];
    const DWORD length = ::GetCurrentDirectoryA(sizeof buffer, buffer);
    return length > 0 && length < sizeof buffer ? std::string(buffer, length) : std::string(".");
}

} // namespace vadoveru::platform
