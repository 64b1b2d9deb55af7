#include <gtest/gtest.h>

#include <filesystem>

#include "core/Exception.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "support/TempDir.h"

using namespace vadoveru::platform;
using Args = std::vector<std::string>;

TEST(Process, CommandLinesSplitByTheWindowsRules) {
    struct Case {
        const char* line;
        Args args;
    } cases[] = {
        {R"(C:\Program Files\winrar\WinRAR.exe x -o+ Lumbrano.rar *.exe "")",
         {"C:\\Program", "Files\\winrar\\WinRAR.exe", "x", "-o+", "Lumbrano.rar", "*.exe", ""}},
        {R"("C:\Program Files\a.exe" "two words" plain)", {"C:\\Program Files\\a.exe", "two words", "plain"}},
        {R"(p a\\\"b c\\"d e" f)", {"p", "a\\\"b", "c\\d e", "f"}},
        {R"(p "a""b" c\d)", {"p", "a\"b", "c\\d"}},
        {R"(C:\dir\x.exe "" "")", {"C:\\dir\\x.exe", "", ""}},
        {"   ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

TEST(Process, StartsADetachedProgramInTheCurrentFolderWithoutWaiting) {
    vadoveru::test::TempDir dir;
    const std::string tool =
        dir.Write("Tool.SH", "#!/bin/sh\npwd > started.txt\necho \"$@\" >> started.txt\n");
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    vadoveru::test::ScopedCwd cwd(dir.Path());
    StartProcess(dir.Path() + "\\tool.sh x -o+ \"\"");
    for (int i = 0; i < 100 && !FileExists("started.txt"); ++i)
        Sleep(20);
    Sleep(50);
    EXPECT_EQ(vadoveru::test::ReadFile(dir.File("started.txt")), dir.Path() + "\nx -o+ \n");
    EXPECT_THROW(StartProcess(dir.Path() + "\\missing.exe"), vadoveru::Exception);
}

TEST(Process, HooksReplaceTheRealEffects) {
    std::string recorded;
    SetProcessStartHook([&](const std::string& line) { recorded = line; });
    StartProcess("x.exe a");
    SetProcessStartHook(nullptr);
    EXPECT_EQ(recorded, "x.exe a");
    SetHaltHook([](int code) { throw code; });
    EXPECT_THROW(Halt(2), int);
    SetHaltHook(nullptr);
}
