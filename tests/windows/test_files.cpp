// Files through the system's API, as a Windows program.
#include <gtest/gtest.h>

#include <windows.h>
#undef CopyFile
#undef DeleteFile

#include <algorithm>

#include "core/DateTime.h"
#include "core/Exception.h"
#include "core/Text1252.h"
#include "platform/Files.h"
#include "support/TempDir.h"

using namespace vadoveru;
using namespace vadoveru::platform;
using vadoveru::test::TempDir;

TEST(Files, SearchFindsEveryKindOfEntryThatMatchesWhateverItsAttributes) {
    TempDir dir;
    const std::string folder = dir.Path() + "\\";
    dir.Write("script_erro_b.txt", "");
    dir.Write("SCRIPT_ERRO_A.TXT", "");
    dir.Write("other.txt", "");
    ASSERT_TRUE(::CreateDirectoryA((folder + "SCRIPT_ERRO_DIR.d").c_str(), nullptr));
    const std::string hidden = dir.Write("SCRIPT_ERRO_H.TXT", "");
    ASSERT_TRUE(::SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    std::vector<std::string> found = FindFiles(folder + "SCRIPT_ERRO*.*");
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"SCRIPT_ERRO_A.TXT", "SCRIPT_ERRO_DIR.d", "SCRIPT_ERRO_H.TXT",
                                               "script_erro_b.txt"}));
    EXPECT_TRUE(FindFiles(folder + "nothere\\*").empty());
    EXPECT_TRUE(FindFiles(folder + "*.rar").empty());
}

TEST(Files, ExistenceCopyRenameAndDelete) {
    TempDir dir;
    const std::string folder = dir.Path() + "\\";
    dir.Write("Lumbrano.exe", "new");
    dir.Write("Lumbrano.old", "old");
    ASSERT_TRUE(::CreateDirectoryA((folder + "WinRAR").c_str(), nullptr));
    EXPECT_TRUE(FileExists(folder + "LUMBRANO.EXE"));
    EXPECT_FALSE(FileExists(folder + "winrar")); // a folder is not a file
    EXPECT_TRUE(DirectoryExists(folder + "winrar"));
    EXPECT_FALSE(DirectoryExists(folder + "Lumbrano.exe"));

    const TDateTime past = EncodeDateTime({2024, 3, 15, 10, 30, 0, 0});
    SetFileModified(folder + "Lumbrano.exe", past);
    EXPECT_FALSE(CopyFile(folder + "Lumbrano.exe", folder + "Lumbrano.old", true));
    EXPECT_EQ(test::ReadFile(folder + "Lumbrano.old"), "old");
    EXPECT_TRUE(CopyFile(folder + "Lumbrano.exe", folder + "Lumbrano.old", false));
    EXPECT_EQ(test::ReadFile(folder + "Lumbrano.old"), "new");
    EXPECT_EQ(GetFileModified(folder + "Lumbrano.old"), past); // a copy keeps the source's time
    EXPECT_FALSE(CopyFile(folder + "missing", folder + "copy", true));

    dir.Write("Lumbrano.rar", "rar");
    EXPECT_TRUE(RenameFile(folder + "Lumbrano.rar", folder + "Lumbrano.old")); // replaces the target
    EXPECT_EQ(test::ReadFile(folder + "Lumbrano.old"), "rar");

    EXPECT_TRUE(DeleteFile(folder + "LUMBRANO.OLD"));
    EXPECT_FALSE(FileExists(folder + "Lumbrano.old"));
    EXPECT_FALSE(DeleteFile(folder + "Lumbrano.old"));
    EXPECT_FALSE(DeleteFile(folder + "WinRAR"));
}

TEST(Files, ModificationTimeIsSetAndReadInLocalTimeToTwoSeconds) {
    TempDir dir;
    const std::string f = dir.Write("file.bin", "x");
    struct Case {
        CalendarTime set;
        int second;
    } cases[] = {
        {{2025, 7, 1, 9, 30, 45, 600}, 44},
        {{2025, 1, 15, 23, 59, 59, 999}, 58},
        {{2026, 2, 10, 0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SetFileModified(f, EncodeDateTime(c.set));
        const CalendarTime back = DecodeDateTime(*GetFileModified(f));
        EXPECT_EQ(std::tie(back.year, back.month, back.day, back.hour, back.minute, back.second, back.msec),
                  std::make_tuple(c.set.year, c.set.month, c.set.day, c.set.hour, c.set.minute, c.second, 0));
    }
    EXPECT_FALSE(GetFileModified(dir.File("missing")).has_value());
    EXPECT_FALSE(GetFileModified(dir.Path()).has_value()); // a folder has no file time here
    try {
        SetFileModified(dir.File("missing"), EncodeDateTime(cases[0].set));
        ADD_FAILURE() << "set the time of a missing file";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message().rfind(W("Não foi possível alterar a data do arquivo "), 0), 0u) << e.Message();
    }
}
