// A stand-in for WinRAR.exe in the Windows end-to-end run. It appends its working folder and its
// command line, exactly as it received them, to winrar.log beside itself, and carries out
// "x -o+ ARCHIVE *.exe DEST" on the test's archive, which holds the new executable's bytes as they are:
// they are written to Lumbrano.exe in the working folder. Names go through the wide calls; the log is
// written in UTF-8.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const std::wstring& text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr,
                          nullptr);
    return out;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    wchar_t self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring log(self, length);
    log = log.substr(0, log.find_last_of(L'\\') + 1) + L"winrar.log";
    wchar_t folder[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, folder);
    if (std::FILE* out = ::_wfopen(log.c_str(), L"ab")) {
        const std::string record = Utf8(folder) + "\n" + Utf8(::GetCommandLineW()) + "\n";
        std::fwrite(record.data(), 1, record.size(), out);
        std::fclose(out);
    }

    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (!argv || argc < 4 || std::wstring(argv[1]) != L"x")
        return 0;
    std::FILE* archive = ::_wfopen(argv[3], L"rb");
    if (!archive)
        return 1;
    std::string bytes;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, archive)) > 0;)
        bytes.append(buffer, n);
    std::fclose(archive);
    std::FILE* executable = ::_wfopen(L"Lumbrano.exe", L"wb");
    if (!executable)
        return 1;
    std::fwrite(bytes.data(), 1, bytes.size(), executable);
    return std::fclose(executable) == 0 ? 0 : 1;
}
