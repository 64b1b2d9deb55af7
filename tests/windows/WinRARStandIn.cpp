// A stand-in for WinRAR.exe in the Windows end-to-end run. It appends its working folder and its
// command line, exactly as it received them, to winrar.log beside itself, and carries out
// "x -o+ ARCHIVE *.exe DEST" on the test's archive, which holds the new executable's bytes as they are:
// they are written to Lumbrano.exe in the working folder.
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string log(self, length);
    log = log.substr(0, log.find_last_of('\\') + 1) + "winrar.log";
    char folder[MAX_PATH];
    ::GetCurrentDirectoryA(MAX_PATH, folder);
    const std::string commandLine = ::GetCommandLineA();
    std::ofstream(log, std::ios::app | std::ios::binary) << folder << "\n" << commandLine << "\n";

    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (!argv || argc < 4 || std::wstring(argv[1]) != L"x")
        return 0;
    std::ifstream archive(argv[3], std::ios::binary);
    if (!archive)
        return 1;
    const std::string bytes((std::istreambuf_iterator<char>(archive)), std::istreambuf_iterator<char>());
    std::ofstream("Lumbrano.exe", std::ios::binary) << bytes;
    return 0;
}
