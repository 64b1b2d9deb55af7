// Files through the system's wide ("W") API, names converted from Windows-1252. Windows itself takes
// "\" paths and ignores letter case in names.
#include <windows.h>
// The system's names for its functions would rename the program's own.
#undef CopyFile
#undef DeleteFile

#include <fcntl.h>
#include <io.h>

#include "platform/Files.h"

#include "core/Exception.h"
#include "core/Text1252.h"
#include "platform/win32/SystemMessage.h"
#include "platform/win32/WideText.h"

namespace vadoveru::platform {
namespace {

thread_local std::string lastFileError;

void Record(DWORD code) {
    lastFileError = win32::SystemMessage(code);
}

std::wstring Wide(std::string_view path) {
    return win32::WideFromCp1252(path);
}

std::optional<DWORD> Attributes(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return std::nullopt;
    return attributes;
}

// The errors that say there is no such file (or no folder for it); any other error when asking for a
// file's attributes (access denied, a delete pending, a sharing violation) means the name is there.
bool MeansNotFound(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_PATHNAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_NOT_READY:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_PARAMETER:
        return true;
    default:
        return false;
    }
}

// A virus scanner, the search indexer or another terminal holds a file for a moment: access denied or a
// sharing violation ends within a second or two.
constexpr ULONGLONG kRetryMilliseconds = 2000;
constexpr DWORD kRetryStepMilliseconds = 50;

// Runs the attempt until it succeeds, fails with another error, or the retry time has passed; a
// failure's reason is recorded for LastFileError().
template <class Attempt> bool Retrying(Attempt attempt) {
    const ULONGLONG start = ::GetTickCount64();
    for (;;) {
        if (attempt())
            return true;
        const DWORD error = ::GetLastError();
        const bool passing = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
        if (!passing || ::GetTickCount64() - start >= kRetryMilliseconds) {
            Record(error);
            return false;
        }
        ::Sleep(kRetryStepMilliseconds);
    }
}

// Clears the read-only attribute of an existing file; returns the attributes it had, to put back when
// the file stays, or nothing when there was nothing to clear.
std::optional<DWORD> ClearReadOnly(const std::wstring& path) {
    const auto attributes = Attributes(path);
    if (!attributes || (*attributes & FILE_ATTRIBUTE_DIRECTORY) || !(*attributes & FILE_ATTRIBUTE_READONLY))
        return std::nullopt;
    if (!::SetFileAttributesW(path.c_str(), *attributes & ~FILE_ATTRIBUTE_READONLY))
        return std::nullopt;
    return attributes;
}

void PutBack(const std::wstring& path, std::optional<DWORD> attributes) {
    if (attributes)
        ::SetFileAttributesW(path.c_str(), *attributes);
}

// A name that begins with a dot: hidden by convention on POSIX systems, created hidden here.
bool IsDotName(const std::wstring& path) {
    const auto slash = path.find_last_of(L"\\/:");
    const std::size_t start = slash == std::wstring::npos ? 0 : slash + 1;
    return start < path.size() && path[start] == L'.';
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
    const auto attributes = Attributes(Wide(path));
    if (!attributes)
        return !MeansNotFound(::GetLastError());
    return !(*attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(std::string_view path) {
    const auto attributes = Attributes(Wide(path));
    return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DeleteFile(std::string_view path) {
    const std::wstring name = Wide(path);
    if (const auto attributes = Attributes(name); attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        Record(ERROR_ACCESS_DENIED); // a folder is not a file
        return false;
    }
    const auto readOnly = ClearReadOnly(name);
    if (Retrying([&] { return ::DeleteFileW(name.c_str()) != 0; }))
        return true;
    PutBack(name, readOnly);
    return false;
}

bool RenameFile(std::string_view from, std::string_view to) {
    const std::wstring source = Wide(from), target = Wide(to);
    // A download kept hidden under its dot name becomes a visible file under its real name.
    std::optional<DWORD> hidden;
    if (const auto attributes = Attributes(source);
        attributes && (*attributes & FILE_ATTRIBUTE_HIDDEN) && IsDotName(source) && !IsDotName(target)) {
        if (::SetFileAttributesW(source.c_str(), *attributes & ~FILE_ATTRIBUTE_HIDDEN))
            hidden = attributes;
    }
    const auto readOnly = ClearReadOnly(target);
    // Write-through: the move is on the disk when the call returns.
    if (Retrying([&] {
            return ::MoveFileExW(source.c_str(), target.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED |
                                     MOVEFILE_WRITE_THROUGH) != 0;
        }))
        return true;
    PutBack(target, readOnly);
    PutBack(source, hidden);
    return false;
}

bool CopyFile(std::string_view from, std::string_view to, bool failIfExists) {
    const std::wstring source = Wide(from), target = Wide(to);
    const auto readOnly = failIfExists ? std::nullopt : ClearReadOnly(target);
    if (!Retrying([&] { return ::CopyFileW(source.c_str(), target.c_str(), failIfExists) != 0; })) {
        PutBack(target, readOnly);
        return false;
    }
    // The copy takes the source's attributes; the program's own copy (Lumbrano.old) must stay
    // replaceable and deletable.
    ClearReadOnly(target);
    return true;
}

std::vector<std::string> FindFiles(std::string_view pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry{};
    const HANDLE search = ::FindFirstFileW(Wide(pattern).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring_view name = entry.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(win32::Cp1252FromWide(name));
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    return names;
}

std::optional<TDateTime> GetFileModified(std::string_view path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    return RoundToFileTime(LocalDateTime(data.ftLastWriteTime));
}

void SetFileModified(std::string_view path, TDateTime when) {
    const std::optional<FILETIME> time = UtcFileTime(RoundToFileTime(when));
    DWORD error = ERROR_INVALID_PARAMETER;
    if (time) {
        const HANDLE file = ::CreateFileW(Wide(path).c_str(), FILE_WRITE_ATTRIBUTES,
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
    std::wstring buffer(MAX_PATH, L'\0');
    DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length >= buffer.size()) { // too small: the length asked for includes the terminating zero
        buffer.resize(length);
        length = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    }
    if (length == 0 || length >= buffer.size())
        return ".";
    return win32::Cp1252FromWide(std::wstring_view(buffer.data(), length));
}

std::string LastFileError() {
    return lastFileError;
}

std::FILE* OpenFileForWriting(std::string_view path, bool append) {
    const std::wstring name = Wide(path);
    DWORD attributes = IsDotName(name) ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL;
    // The system refuses to empty a hidden or system file unless it is asked with those attributes.
    if (const auto existing = Attributes(name); existing && !(*existing & FILE_ATTRIBUTE_DIRECTORY) &&
                                                (*existing & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
        attributes = *existing & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    HANDLE handle = INVALID_HANDLE_VALUE;
    // A file left from an earlier run may still be held for a moment by a virus scanner.
    if (!Retrying([&] {
            handle = ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   append ? OPEN_ALWAYS : CREATE_ALWAYS, attributes, nullptr);
            return handle != INVALID_HANDLE_VALUE;
        }))
        return nullptr;
    const int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                             _O_BINARY | _O_WRONLY | (append ? _O_APPEND : 0));
    if (descriptor < 0) {
        ::CloseHandle(handle);
        Record(ERROR_TOO_MANY_OPEN_FILES);
        return nullptr;
    }
    std::FILE* file = ::_fdopen(descriptor, append ? "ab" : "wb");
    if (!file) {
        ::_close(descriptor); // closes the handle too
        Record(ERROR_NOT_ENOUGH_MEMORY);
    }
    return file;
}

bool FlushFileToDisk(std::FILE* file) {
    if (std::fflush(file) != 0) {
        Record(ERROR_WRITE_FAULT);
        return false;
    }
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
    if (handle == INVALID_HANDLE_VALUE || !::FlushFileBuffers(handle)) {
        Record(handle == INVALID_HANDLE_VALUE ? ERROR_INVALID_HANDLE : ::GetLastError());
        return false;
    }
    return true;
}

std::optional<std::string> FolderWriteProblem(std::string_view folder) {
    std::wstring probe = Wide(folder);
    if (!probe.empty() && probe.back() != L'\\' && probe.back() != L'/')
        probe += L'\\';
    probe += L".vadoveru-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
             std::to_wstring(::GetTickCount64()) + L".probe";
    const HANDLE handle =
        ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return win32::SystemMessage(::GetLastError());
    ::CloseHandle(handle); // removes the probe
    return std::nullopt;
}

} // namespace vadoveru::platform
