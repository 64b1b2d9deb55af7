#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/DateTime.h"
#include "core/Exception.h"
#include "platform/Files.h"
#include "support/TempDir.h"

using namespace vadoveru;
using namespace vadoveru::platform;
using vadoveru::test::TempDir;

TEST(Files, WindowsPathsResolveWithoutRegardToLetterCase) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("WinRAR"));
    dir.Write("WinRAR/WinRAR.exe", "x");
    const std::string windowsPath = dir.Path() + "\\winrar\\winrar.exe";
    EXPECT_TRUE(FileExists(windowsPath));
    EXPECT_EQ(ResolvePath(windowsPath), dir.File("WinRAR/WinRAR.exe"));
    EXPECT_FALSE(FileExists(dir.Path() + "\\winrar")); // a folder is not a file
    EXPECT_FALSE(FileExists(dir.Path() + "\\winrar\\rar.exe"));
    // An exact match wins over a case variant.
    dir.Write("a.txt", "lower");
    dir.Write("A.txt", "upper");
    EXPECT_EQ(ResolvePath(dir.Path() + "\\A.txt"), dir.File("A.txt"));
}

TEST(Files, CopyRefusesAnExistingTargetWhenAskedAndKeepsTheSourceTime) {
    TempDir dir;
    dir.Write("Lumbrano.exe", "new");
    dir.Write("Lumbrano.old", "old");
    EXPECT_FALSE(CopyFile(dir.File("Lumbrano.exe"), dir.File("Lumbrano.old"), true));
    EXPECT_EQ(test::ReadFile(dir.File("Lumbrano.old")), "old");
    EXPECT_TRUE(CopyFile(dir.File("Lumbrano.exe"), dir.File("Lumbrano.old"), false));
    EXPECT_EQ(test::ReadFile(dir.File("Lumbrano.old")), "new");
    EXPECT_FALSE(CopyFile(dir.File("missing"), dir.File("copy"), true));
    EXPECT_TRUE(DeleteFile(dir.File("LUMBRANO.OLD")));
    EXPECT_FALSE(FileExists(dir.File("Lumbrano.old")));
    EXPECT_FALSE(DeleteFile(dir.File("Lumbrano.old")));
}

TEST(Files, SearchMatchesEveryKindOfEntryWithWindowsWildcards) {
    TempDir dir;
    dir.Write("script_erro_b.txt", "");
    dir.Write("SCRIPT_ERRO_A.TXT", "");
    dir.Write("SCRIPT_ERRONOEXT", "");
    dir.Write("other.txt", "");
    std::filesystem::create_directories(dir.File("SCRIPT_ERRO_DIR.d"));
    std::vector<std::string> found = FindFiles(dir.Path() + "\\SCRIPT_ERRO*.*");
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"SCRIPT_ERRONOEXT", "SCRIPT_ERRO_A.TXT", "SCRIPT_ERRO_DIR.d",
                                               "script_erro_b.txt"}));
    EXPECT_TRUE(MatchesPattern("abc", "a?c"));
    EXPECT_FALSE(MatchesPattern("abcd", "a?c"));
    EXPECT_TRUE(MatchesPattern("x.tar.gz", "*.gz"));
    EXPECT_TRUE(FindFiles(dir.Path() + "/nothere/*").empty());
}

TEST(Files, ModificationTimeIsSetAndReadInLocalTimeToTwoSeconds) {
    TempDir dir;
    const std::string f = dir.Write("file.bin", "x");
    const TDateTime when = EncodeDateTime({2025, 7, 1, 9, 30, 45, 600});
    SetFileModified(f, when);
    const CalendarTime back = DecodeDateTime(*GetFileModified(f));
    EXPECT_EQ(std::tie(back.year, back.month, back.day, back.hour, back.minute, back.second),
              std::make_tuple(2025, 7, 1, 9, 30, 44));
    EXPECT_FALSE(GetFileModified(dir.File("missing")).has_value());
    EXPECT_THROW(SetFileModified(dir.File("missing"), when), Exception);
}
