// Another program that holds a file, as a virus scanner, the search indexer or another terminal does:
//   hold_file PATH MILLISECONDS
// opens PATH sharing nothing (no reading, writing or deleting by others), says so by creating
// PATH.held, keeps it open for the time given, then closes it and ends.
#include <windows.h>

#include <cstdlib>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3)
        return 2;
    const std::wstring path = argv[1];
    const HANDLE held = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (held == INVALID_HANDLE_VALUE)
        return 1;
    const HANDLE marker = ::CreateFileW((path + L".held").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    ::CloseHandle(marker);
    ::Sleep(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
    ::CloseHandle(held);
    return 0;
}
