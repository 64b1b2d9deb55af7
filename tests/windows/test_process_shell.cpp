// Process start and shell open through the system, with batch files standing in for the programs.
#include <gtest/gtest.h>

#include "core/Exception.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/Shell.h"
#include "support/TempDir.h"

using namespace vadoveru;
using namespace vadoveru::platform;
using vadoveru::test::ReadFile;
using vadoveru::test::ScopedCwd;
using vadoveru::test::TempDir;

namespace {

// Waits up to ten seconds for a batch file to write a whole line into the file; returns the text.
std::string LineWritten(const std::string& path) {
    std::string text;
    for (int i = 0; i < 500; ++i) {
        text = ReadFile(path);
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
            break;
        Sleep(20);
    }
    return text;
}

} // namespace

TEST(Process, StartsTheCommandLineAsGivenInTheCurrentFolderWithoutWaiting) {
    TempDir dir;
    ScopedCwd cwd(dir.Path());
    // Records its folder and arguments once the test has gone on after the start; gives up after a
    // while, so a start that waited for it fails instead of hanging.
    dir.Write("wait for go.bat", "@echo off\r\n"
                                 "set n=0\r\n"
                                 ":wait\r\n"
                                 "set /a n=n+1\r\n"
                                 "if %n% gtr 20000 exit\r\n"
                                 "if not exist go.txt goto wait\r\n"
                                 "echo %CD%^|%~1^|%2> started.txt\r\n");
    StartProcess("\"" + dir.Path() + "\\wait for go.bat\" \"two words\" x");
    dir.Write("go.txt", "");
    EXPECT_EQ(LineWritten(dir.File("started.txt")), CurrentDirectory() + "|two words|x\r\n");

    try {
        StartProcess("\"" + dir.Path() + "\\missing.exe\" x");
        ADD_FAILURE() << "started a missing program";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message().rfind("Cannot start ", 0), 0u) << e.Message();
    }
}

TEST(Shell, OpensWithTheDefaultActionAndRefusesWhatNothingOpens) {
    TempDir dir;
    ScopedCwd cwd(dir.Path());
    dir.Write("abrir.bat", "@echo aberto> aberto.txt\r\n");
    ShellOpen(dir.Path() + "\\abrir.bat");
    EXPECT_EQ(LineWritten(dir.File("aberto.txt")), "aberto\r\n");
    EXPECT_THROW(ShellOpen(dir.Path() + "\\missing.txt"), Exception);

    std::string opened;
    SetShellOpenHook([&](const std::string& address) { opened = address; });
    ShellOpen("mailto:suporte@example.com");
    SetShellOpenHook(nullptr);
    EXPECT_EQ(opened, "mailto:suporte@example.com");
}
