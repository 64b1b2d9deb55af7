/*
 * Tests for the process helpers: splitting a command line by Windows quoting rules, finding a
 * program whose unquoted path holds blanks by asking a predicate about candidate paths, starting a
 * detached program, and the hooks that replace starting and halting. The start tests write a shell
 * script into a temporary folder, make it the current folder, run the script and poll for the file
 * it writes, because starting does not wait. The hook tests install a hook, check its effect and
 * reset it to nullptr so later tests get the real behaviour.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/Exception.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "support/TempDir.h"

using namespace vadoveru::platform;
using Args = std::vector<std::string>;

// Backslashes are literal unless a quote follows them. In a\\\"b, the pair gives one backslash and
// the odd one escapes the quote, giving a\"b. In c\\"d e", the pair gives one backslash and the
// quote opens a quoted span. Inside quotes, "" gives one quote. An empty "" becomes an empty word,
// and a line of blanks gives no words.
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

// The predicate says whether a candidate program path exists. When several candidates exist, the
// longest one is taken. When none exists, the result equals the plain split. A quoted program is
// taken as written.
TEST(Process, AnUnquotedProgramPathWithBlanksRunsAsFarAsItNamesAProgram) {
    const std::string winrar = R"(C:\Program Files\winrar\WinRAR.exe)";
    const std::string line = winrar + R"( x -o+ Lumbrano.rar *.exe "")";
    const Args archiver{winrar, "x", "-o+", "Lumbrano.rar", "*.exe", ""};
    struct Case {
        const char* name;
        std::string line;
        // The candidate paths for which the predicate answers true.
        std::vector<std::string> programs; // what exists
        Args args;
    } cases[] = {
        {"found", line, {winrar}, archiver},
        {"the longest wins", line, {R"(C:\Program)", winrar}, archiver},
        {"none: the first word", line, {}, SplitCommandLine(line)},
        {"quoted: as written", "\"C:\\a b\\x.exe\" c", {"\"C:\\a b\\x.exe\""}, {"C:\\a b\\x.exe", "c"}},
        {"blanks around", "  " + winrar + "   x  ", {winrar}, {winrar, "x"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> asked;
        // Every candidate is recorded so the loop below can inspect what was asked.
        const Args args = SplitCommandLineFindingProgram(c.line, [&](const std::string& program) {
            asked.push_back(program);
            return std::find(c.programs.begin(), c.programs.end(), program) != c.programs.end();
        });
        EXPECT_EQ(args, c.args) << c.name;
        // Each candidate holds a blank, so it spans at least two words; a single word is never
        // looked up.
        for (const std::string& program : asked)
            EXPECT_NE(program.find(' '), std::string::npos) << c.name << ": " << program;
    }
}

// The script is written as Tool.SH but named tool.sh, after a backslash separator, on the command
// line, yet the test expects it to run.
TEST(Process, StartsADetachedProgramInTheCurrentFolderWithoutWaiting) {
    vadoveru::test::TempDir dir;
    const std::string tool =
        dir.Write("Tool.SH", "#!/bin/sh\npwd > started.txt\necho \"$@\" >> started.txt\n");
    // The owner needs execute permission so the script can run through its #! line.
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    vadoveru::test::ScopedCwd cwd(dir.Path());
    StartProcess(dir.Path() + "\\tool.sh x -o+ \"\"");
    // The test waits at most 100 × 20 ms = 2 s for the script to create its file.
    for (int i = 0; i < 100 && !FileExists("started.txt"); ++i)
        Sleep(20);
    // The file exists after pwd runs, so the test waits a little longer for the echo line to be
    // appended.
    Sleep(50);
    // The empty quoted argument reaches the script as an empty word, so echo prints a trailing
    // blank after -o+.
    EXPECT_EQ(vadoveru::test::ReadFile(dir.File("started.txt")), dir.Path() + "\nx -o+ \n");
    EXPECT_THROW(StartProcess(dir.Path() + "\\missing.exe"), vadoveru::Exception);
}

// The archiver under a program files folder with a blank in its name, the command line unquoted.
TEST(Process, StartsAProgramWhosePathHasBlanks) {
    vadoveru::test::TempDir dir;
    std::filesystem::create_directories(dir.Path() + "/Program Files/WinRAR");
    const std::string tool =
        dir.Write("Program Files/WinRAR/WinRAR.exe", "#!/bin/sh\necho \"$@\" > started.txt\n");
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    vadoveru::test::ScopedCwd cwd(dir.Path());
    // The folder appears as winrar on the line but was created as WinRAR, and the unquoted path is
    // split at its blanks, yet the program is expected to run.
    StartProcess(dir.Path() + "\\Program Files\\winrar\\WinRAR.exe x -o+ Lumbrano.rar *.exe \"\"");
    for (int i = 0; i < 100 && !FileExists("started.txt"); ++i)
        Sleep(20);
    Sleep(50);
    EXPECT_EQ(vadoveru::test::ReadFile(dir.File("started.txt")), "x -o+ Lumbrano.rar *.exe \n");
}

TEST(Process, HooksReplaceTheRealEffects) {
    std::string recorded;
    // The hook returns nullopt, and StartProcess then neither throws nor starts the nonexistent
    // x.exe; it only hands the line to the hook.
    SetProcessStartHook([&](const std::string& line) -> std::optional<int> {
        recorded = line;
        return std::nullopt;
    });
    StartProcess("x.exe a");
    SetProcessStartHook(nullptr);
    EXPECT_EQ(recorded, "x.exe a");
    // A throwing hook gives control back to the test instead of ending the test process.
    SetHaltHook([](int code) { throw code; });
    EXPECT_THROW(Halt(2), int);
    SetHaltHook(nullptr);
}

// Halt ends the program without unwinding: what must be undone on every way out (the folder's lock) is
// done before, the most recent first, and only while its owner lives.
TEST(Process, HaltRunsTheLiveCleanupsFirst) {
    // Each cleanup records its own number, and the halt hook records code × 10, so one vector
    // shows the order of all calls.
    std::vector<int> order;
    SetHaltHook([&](int code) {
        order.push_back(code * 10);
        throw code;
    });
    {
        // This cleanup is destroyed before Halt is called, so it must not run.
        const HaltCleanup gone([&] { order.push_back(9); });
    }
    const HaltCleanup first([&] { order.push_back(1); });
    const HaltCleanup second([&] { order.push_back(2); });
    EXPECT_THROW(Halt(2), int);
    SetHaltHook(nullptr);
    // The newest cleanup runs first, then the older one, then the hook with code 2 (recorded as
    // 20).
    EXPECT_EQ(order, (std::vector<int>{2, 1, 20}));
}
