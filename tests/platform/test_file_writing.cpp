// Files written to survive a power cut, the reasons of file failures, the check of the product folder,
// and the other Program Files folder named in the registry file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/Files.h"
#include "platform/Registry.h"
#include "support/TempDir.h"

using namespace vadoveru;
using namespace vadoveru::platform;
using vadoveru::test::ReadFile;
using vadoveru::test::TempDir;

TEST(FileWriting, CreatesAppendsFlushesAndSaysWhyItCannot) {
    TempDir dir;
    const std::string path = dir.File(".download.part");
    std::FILE* file = OpenFileForWriting(path, false);
    ASSERT_NE(file, nullptr);
    std::fputs("first", file);
    EXPECT_TRUE(FlushFileToDisk(file));
    EXPECT_EQ(ReadFile(path), "first"); // on the disk before the file is closed
    std::fclose(file);

    file = OpenFileForWriting(path, true);
    ASSERT_NE(file, nullptr);
    std::fputs(" second", file);
    EXPECT_TRUE(FlushFileToDisk(file));
    std::fclose(file);
    EXPECT_EQ(ReadFile(path), "first second");

    file = OpenFileForWriting(path, false); // anew: empty again
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_EQ(ReadFile(path), "");

    EXPECT_EQ(OpenFileForWriting(dir.File("missing/x.part"), false), nullptr);
    EXPECT_EQ(LastFileError(), "No such file or directory");
}

TEST(FileWriting, AFolderThatCannotBeWrittenIsNamedWithTheReason) {
    TempDir dir;
    EXPECT_EQ(FolderWriteProblem(dir.Path()), std::nullopt);
    EXPECT_EQ(FindFiles(dir.Path() + "/*"), std::vector<std::string>{}); // the probe is gone
    EXPECT_EQ(FolderWriteProblem(dir.File("missing")),
              std::optional<std::string>("No such file or directory"));
    // Not even the superuser creates files in a process's folder of /proc.
    EXPECT_NE(FolderWriteProblem("/proc/self"), std::nullopt);
}

TEST(OtherProgramFilesDir, ComesFromTheRegistryFileWhenItNamesAnotherFolder) {
    TempDir dir;
    const std::string reg = dir.File("registry.reg");
    const char* previous = std::getenv("VADOVERU_REGISTRY");
    const std::string saved = previous ? previous : "";
    ::setenv("VADOVERU_REGISTRY", reg.c_str(), 1);
    struct Case {
        const char* values;
        std::optional<std::string> other;
    } cases[] = {
        {R"reg("ProgramFilesDir"="/opt/x86")reg", std::nullopt},
        {R"reg("ProgramFilesDir"="/opt/x86"
"ProgramW6432Dir"="/opt/x64")reg",
         "/opt/x64"},
        {R"reg("ProgramFilesDir"="/opt/x64"
"ProgramW6432Dir"="/opt/x64"
"ProgramFilesDir (x86)"="/opt/x86")reg",
         "/opt/x86"},
        {R"reg("ProgramFilesDir"="/opt/x86"
"ProgramW6432Dir"=dword:00000001
"ProgramFilesDir (x86)"="")reg",
         "1"}, // read as the program reads ProgramFilesDir: a number as its digits
        {R"reg("ProgramW6432Dir"=hex:01)reg", std::nullopt},
    };
    for (const Case& c : cases) {
        std::ofstream(reg, std::ios::binary)
            << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\n"
            << c.values << "\n";
        EXPECT_EQ(ReadOtherProgramFilesDir(), c.other) << c.values;
    }
    ::unlink(reg.c_str()); // no file: the one folder every machine has
    EXPECT_EQ(ReadOtherProgramFilesDir(), std::nullopt);
    if (previous)
        ::setenv("VADOVERU_REGISTRY", saved.c_str(), 1);
    else
        ::unsetenv("VADOVERU_REGISTRY");
}
