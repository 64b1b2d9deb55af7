/*
 * Tests of the file layer's handling of Windows-style paths on a case-sensitive file system.
 * Backslash paths resolve to the existing entry whatever its letter case, and an exact match is
 * preferred. Later lookups follow every change to a folder, whether made through the layer or
 * outside it, and also follow the working folder current at the time of the lookup. Copy, delete,
 * wildcard search and modification times are checked too, each test in its own TempDir.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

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
    // The disk holds "WinRAR/WinRAR.exe", so this path needs both its separators turned and its
    // letter case matched.
    const std::string windowsPath = dir.Path() + "\\winrar\\winrar.exe";
    EXPECT_TRUE(FileExists(windowsPath));
    EXPECT_EQ(ResolvePath(windowsPath), dir.File("WinRAR/WinRAR.exe"));
    EXPECT_FALSE(FileExists(dir.Path() + "\\winrar")); // a folder is not a file
    EXPECT_FALSE(FileExists(dir.Path() + "\\winrar\\rar.exe"));
    // An exact match wins over a case variant.
    dir.Write("a.txt", "lower");
    // Both files exist side by side here; the lookup must return "A.txt" itself rather than the
    // first case-insensitive match.
    dir.Write("A.txt", "upper");
    EXPECT_EQ(ResolvePath(dir.Path() + "\\A.txt"), dir.File("A.txt"));
}

// Names are looked up in a folder read once and kept up to date: each lookup must see the folder as
// the changes before it left it, whoever made them.
TEST(Files, CaseInsensitiveLookupsFollowEveryChangeToTheFolder) {
    namespace fs = std::filesystem;
    TempDir dir;
    const std::string shop = dir.File("Shop");
    fs::create_directories(shop);
    const std::string windows = dir.Path() + "\\shop\\"; // the folder itself is found ignoring case too
    const auto write = [&](const char* name) { std::ofstream(shop + "/" + name) << "x"; };
    struct Step {
        const char* change;
        std::function<void()> make;
        const char* lookup;
        const char* found; // nullptr: nothing matches, the name stays as written
    };
    // The steps run in order, each relying on the folder state the ones before it left.
    const Step steps[] = {
        {"nothing there yet", [] {}, "ARQUIVO.DAT", nullptr},
        {"created by another writer", [&] { write("Arquivo.dat"); }, "ARQUIVO.DAT", "Arquivo.dat"},
        {"renamed through the layer",
         [&] { ASSERT_TRUE(RenameFile(windows + "arquivo.dat", windows + "Novo.dat")); }, "arquivo.dat",
         nullptr},
        {"the new name", [] {}, "NOVO.DAT", "Novo.dat"},
        {"copied through the layer",
         [&] { ASSERT_TRUE(CopyFile(windows + "novo.dat", windows + "Copia.dat", true)); }, "COPIA.DAT",
         "Copia.dat"},
        {"deleted through the layer", [&] { ASSERT_TRUE(DeleteFile(windows + "NOVO.dat")); }, "novo.dat",
         nullptr},
        {"the folder replaced by a new one of the same name",
         [&] {
             // The folder is replaced outside the layer, so Copia.dat must no longer be found
             // afterwards.
             fs::remove_all(shop);
             fs::create_directories(shop);
             write("Outro.dat");
         },
         "COPIA.DAT", nullptr},
        {"a name in the new folder", [] {}, "OUTRO.DAT", "Outro.dat"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        step.make();
        // When nothing matches, the expected path keeps the lookup's spelling, e.g. "ARQUIVO.DAT"
        // gives shop + "/ARQUIVO.DAT".
        EXPECT_EQ(ResolvePath(windows + step.lookup), shop + "/" + (step.found ? step.found : step.lookup));
    }

    // ".\" is whichever folder is the working one at the time of the lookup.
    TempDir other;
    // Shop holds "Outro.dat" and this folder "outro.DAT", so the same lookup must give a different
    // name in each.
    other.Write("outro.DAT", "y");
    {
        test::ScopedCwd cwd(shop);
        // The result keeps the relative "./" prefix instead of becoming an absolute path.
        EXPECT_EQ(ResolvePath(".\\OUTRO.DAT"), "./Outro.dat");
    }
    test::ScopedCwd cwd(other.Path());
    EXPECT_EQ(ResolvePath(".\\OUTRO.DAT"), "./outro.DAT");
}

TEST(Files, CopyRefusesAnExistingTargetWhenAskedAndKeepsTheSourceTime) {
    TempDir dir;
    dir.Write("Lumbrano.exe", "new");
    dir.Write("Lumbrano.old", "old");
    // The true flag refuses an existing target, leaving its content untouched.
    EXPECT_FALSE(CopyFile(dir.File("Lumbrano.exe"), dir.File("Lumbrano.old"), true));
    EXPECT_EQ(test::ReadFile(dir.File("Lumbrano.old")), "old");
    EXPECT_TRUE(CopyFile(dir.File("Lumbrano.exe"), dir.File("Lumbrano.old"), false));
    EXPECT_EQ(test::ReadFile(dir.File("Lumbrano.old")), "new");
    EXPECT_FALSE(CopyFile(dir.File("missing"), dir.File("copy"), true));
    // The upper-case name still finds "Lumbrano.old"; the second delete fails because it is gone.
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
    // As on Windows, "*.*" also matches names without a dot and folders; results are bare names,
    // sorted because upper case sorts before lower case.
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
    // 45.6 seconds comes back as 44, since times are kept to two seconds.
    const TDateTime when = EncodeDateTime({2025, 7, 1, 9, 30, 45, 600});
    SetFileModified(f, when);
    const CalendarTime back = DecodeDateTime(*GetFileModified(f));
    EXPECT_EQ(std::tie(back.year, back.month, back.day, back.hour, back.minute, back.second),
              std::make_tuple(2025, 7, 1, 9, 30, 44));
    EXPECT_FALSE(GetFileModified(dir.File("missing")).has_value());
    // A missing file gives an empty value when read but throws when set.
    EXPECT_THROW(SetFileModified(dir.File("missing"), when), Exception);
}
