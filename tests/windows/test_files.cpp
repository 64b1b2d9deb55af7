// Files through the system's API, as a Windows program.
#include <gtest/gtest.h>

#include <windows.h>
#undef CopyFile
#undef DeleteFile

#include <algorithm>

#include "core/DateTime.h"
#include "core/Exception.h"
#include "core/Text1252.h"
#include "ftp/TransferSink.h"
#include "platform/Files.h"
#include "platform/win32/SystemMessage.h"
#include "platform/win32/WideText.h"
#include "support/TempDir.h"

using namespace vadoveru;
using namespace vadoveru::platform;
using vadoveru::platform::win32::WideFromCp1252;
using vadoveru::test::TempDir;

namespace {

DWORD AttributesOf(const std::string& path) {
    return ::GetFileAttributesW(WideFromCp1252(path).c_str());
}

void SetAttributes(const std::string& path, DWORD attributes) {
    ASSERT_TRUE(::SetFileAttributesW(WideFromCp1252(path).c_str(), attributes)) << path;
}

// Another process holding a file open without sharing it (tests/windows/HoldFile.cpp), from the moment
// the constructor returns until the time given has passed or the object goes.
class HeldByAnotherProgram {
public:
    HeldByAnotherProgram(const std::string& path, DWORD milliseconds) {
        wchar_t self[MAX_PATH];
        const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring program(self, length);
        program = program.substr(0, program.find_last_of(L'\\') + 1) + L"hold_file.exe";
        std::wstring command =
            L"\"" + program + L"\" \"" + WideFromCp1252(path) + L"\" " + std::to_wstring(milliseconds);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                              nullptr, &startup, &started)) {
            ADD_FAILURE() << "cannot start hold_file.exe: " << ::GetLastError();
            return;
        }
        ::CloseHandle(started.hThread);
        process_ = started.hProcess;
        for (int i = 0; i < 500 && !FileExists(path + ".held"); ++i)
            ::Sleep(20);
        EXPECT_TRUE(FileExists(path + ".held")) << "hold_file.exe did not take " << path;
        held_ = path + ".held";
    }
    ~HeldByAnotherProgram() {
        if (!process_)
            return;
        ::TerminateProcess(process_, 0);
        ::WaitForSingleObject(process_, 10000);
        ::CloseHandle(process_);
        DeleteFile(held_);
    }
    HeldByAnotherProgram(const HeldByAnotherProgram&) = delete;
    HeldByAnotherProgram& operator=(const HeldByAnotherProgram&) = delete;

private:
    HANDLE process_ = nullptr;
    std::string held_;
};

// The ANSI file functions read names in the OEM code page (850 or 437) for the object's lifetime, as
// they read them in another code page on a machine set to one: only the wide calls keep the names.
class OtherCodePage {
public:
    OtherCodePage() { ::SetFileApisToOEM(); }
    ~OtherCodePage() { ::SetFileApisToANSI(); }
    OtherCodePage(const OtherCodePage&) = delete;
    OtherCodePage& operator=(const OtherCodePage&) = delete;
};

} // namespace

TEST(Files, SearchFindsEveryKindOfEntryThatMatchesWhateverItsAttributes) {
    TempDir dir;
    const std::string folder = dir.Path() + "\\";
    dir.Write("script_erro_b.txt", "");
    dir.Write("SCRIPT_ERRO_A.TXT", "");
    dir.Write("other.txt", "");
    ASSERT_TRUE(::CreateDirectoryW(WideFromCp1252(folder + "SCRIPT_ERRO_DIR.d").c_str(), nullptr));
    const std::string hidden = dir.Write("SCRIPT_ERRO_H.TXT", "");
    SetAttributes(hidden, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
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
    ASSERT_TRUE(::CreateDirectoryW(WideFromCp1252(folder + "WinRAR").c_str(), nullptr));
    EXPECT_TRUE(FileExists(folder + "LUMBRANO.EXE"));
    EXPECT_FALSE(FileExists(folder + "winrar")); // a folder is not a file
    EXPECT_TRUE(DirectoryExists(folder + "winrar"));
    EXPECT_FALSE(DirectoryExists(folder + "Lumbrano.exe"));
    EXPECT_FALSE(FileExists(folder + "missing\\Lumbrano.exe"));

    const TDateTime past = EncodeDateTime({2024, 3, 15, 10, 30, 0, 0});
    SetFileModified(folder + "Lumbrano.exe", past);
    EXPECT_FALSE(CopyFile(folder + "Lumbrano.exe", folder + "Lumbrano.old", true));
    EXPECT_EQ(test::ReadFile(folder + "Lumbrano.old"), "old");
    EXPECT_TRUE(CopyFile(folder + "Lumbrano.exe", folder + "Lumbrano.old", false));
    EXPECT_EQ(test::ReadFile(folder + "Lumbrano.old"), "new");
    EXPECT_EQ(GetFileModified(folder + "Lumbrano.old"), past); // a copy keeps the source's time
    EXPECT_FALSE(CopyFile(folder + "missing", folder + "copy", true));
    EXPECT_EQ(LastFileError(), win32::SystemMessage(ERROR_FILE_NOT_FOUND));

    dir.Write("Lumbrano.rar", "rar");
    EXPECT_TRUE(RenameFile(folder + "Lumbrano.rar", folder + "Lumbrano.old")); // replaces the target
    EXPECT_EQ(test::ReadFile(folder + "Lumbrano.old"), "rar");

    EXPECT_TRUE(DeleteFile(folder + "LUMBRANO.OLD"));
    EXPECT_FALSE(FileExists(folder + "Lumbrano.old"));
    EXPECT_FALSE(DeleteFile(folder + "Lumbrano.old"));
    EXPECT_EQ(LastFileError(), win32::SystemMessage(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(DeleteFile(folder + "WinRAR"));
}

// Windows refuses to replace or delete a read-only file, and a copy takes the source's attributes: a
// read-only Lumbrano.exe would otherwise end every update run.
TEST(Files, ReadOnlyFilesAreReplacedDeletedAndCopiedAsWritable) {
    TempDir dir;
    const std::string folder = dir.Path() + "\\";
    const std::string executable = dir.Write("Lumbrano.exe", "old");
    SetAttributes(executable, FILE_ATTRIBUTE_READONLY);

    EXPECT_TRUE(CopyFile(executable, folder + "Lumbrano.old", true));
    EXPECT_EQ(AttributesOf(folder + "Lumbrano.old") & FILE_ATTRIBUTE_READONLY, 0u) << "the copy is writable";
    SetAttributes(folder + "Lumbrano.old", FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(CopyFile(executable, folder + "Lumbrano.old", false)) << "over a read-only copy";

    dir.Write(".vadoveru-Lumbrano.exe.part", "new");
    EXPECT_TRUE(RenameFile(folder + ".vadoveru-Lumbrano.exe.part", executable)) << LastFileError();
    EXPECT_EQ(test::ReadFile(executable), "new");

    SetAttributes(executable, FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(DeleteFile(executable)) << LastFileError();
    EXPECT_FALSE(FileExists(executable));
    EXPECT_TRUE(DeleteFile(folder + "Lumbrano.old")) << LastFileError();
}

// A download lands in a file whose name begins with a dot: hidden, as such names are on POSIX systems,
// also when a hidden one is left from an earlier run; visible once it has its real name.
TEST(Files, DownloadsAreHiddenUntilTheyTakeTheirNames) {
    TempDir dir;
    const std::string partial = dir.Path() + "\\.vadoveru-relatorios.dll.part";
    for (const bool append : {false, true, false}) { // anew, then on, then anew over the hidden file
        std::FILE* file = OpenFileForWriting(partial, append);
        ASSERT_NE(file, nullptr) << LastFileError();
        std::fputs("bytes", file);
        EXPECT_TRUE(FlushFileToDisk(file)) << LastFileError();
        std::fclose(file);
        EXPECT_NE(AttributesOf(partial) & FILE_ATTRIBUTE_HIDDEN, 0u);
    }
    EXPECT_EQ(test::ReadFile(partial), "bytes");
    const std::string target = dir.Path() + "\\relatorios.dll";
    dir.Write("relatorios.dll", "old");
    ASSERT_TRUE(RenameFile(partial, target)) << LastFileError();
    EXPECT_EQ(AttributesOf(target) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(test::ReadFile(target), "bytes");

    const std::string visible = dir.Path() + "\\notas.txt";
    std::FILE* file = OpenFileForWriting(visible, false);
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_EQ(AttributesOf(visible) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(OpenFileForWriting(dir.Path() + "\\missing\\x.part", false), nullptr);
    EXPECT_EQ(LastFileError(), win32::SystemMessage(ERROR_PATH_NOT_FOUND));
}

// A file that another program holds for a moment is replaced once it lets go; one held longer leaves the
// target as it was, and the reason is the system's.
TEST(Files, AFileHeldByAnotherProgramIsRetriedThenRefusedWithTheSystemsReason) {
    TempDir dir;
    const std::string target = dir.Write("relatorios.dll", "old");
    const std::string partial = dir.Write(".vadoveru-relatorios.dll.part", "new");
    {
        HeldByAnotherProgram scanner(target, 500);
        EXPECT_TRUE(RenameFile(partial, target)) << LastFileError();
    }
    EXPECT_EQ(test::ReadFile(target), "new");

    dir.Write(".vadoveru-relatorios.dll.part", "newer");
    HeldByAnotherProgram terminal(target, 60000);
    EXPECT_FALSE(RenameFile(partial, target));
    const std::string reason = LastFileError();
    EXPECT_TRUE(reason == win32::SystemMessage(ERROR_SHARING_VIOLATION) ||
                reason == win32::SystemMessage(ERROR_ACCESS_DENIED))
        << reason;
    EXPECT_EQ(reason.find('%'), std::string::npos) << reason;
    EXPECT_EQ(test::ReadFile(partial), "newer");
    EXPECT_NE(AttributesOf(partial) & FILE_ATTRIBUTE_HIDDEN, 0u) << "still hidden under its dot name";
    EXPECT_FALSE(DeleteFile(target));
    EXPECT_FALSE(LastFileError().empty());
    EXPECT_TRUE(FileExists(target));
}

// A deleted file that another program still holds keeps its name until it lets go: it is not gone.
TEST(Files, ADeletedFileStillHeldStillExists) {
    TempDir dir;
    const std::string path = dir.Write("Lumbrano.exe", "x");
    const HANDLE held =
        ::CreateFileW(WideFromCp1252(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(DeleteFile(path)) << LastFileError();
    const bool nameKept = ::GetFileAttributesW(WideFromCp1252(path).c_str()) != INVALID_FILE_ATTRIBUTES ||
                          ::GetLastError() != ERROR_FILE_NOT_FOUND;
    EXPECT_EQ(FileExists(path), nameKept);
    ::CloseHandle(held);
    EXPECT_FALSE(FileExists(path));
}

// Names come from the listing in Windows-1252 and reach the disk as those characters, whatever code
// page the machine's ANSI functions use.
TEST(Files, NonAsciiNamesAreWrittenAsTheListingGivesThem) {
    TempDir dir;
    const std::string name = W("Relatório de caixa – março.txt"); // an en dash: 0x96 in Windows-1252
    const std::string path = dir.Path() + "\\" + name;
    {
        const OtherCodePage otherCodePage;
        ftp::FileSink sink(path, false);
        sink.Write("caixa", 5);
        sink.Close();
        EXPECT_TRUE(FileExists(path));
        EXPECT_EQ(FindFiles(dir.Path() + "\\*.txt"), std::vector<std::string>{name});
        SetFileModified(path, EncodeDateTime({2026, 3, 2, 8, 0, 0, 0}));
        EXPECT_TRUE(GetFileModified(path).has_value());
        EXPECT_TRUE(CopyFile(path, path + ".old", true));
        EXPECT_TRUE(RenameFile(path + ".old", dir.Path() + "\\" + W("Cópia.txt")));
    }
    WIN32_FIND_DATAW entry{};
    const HANDLE search = ::FindFirstFileW((WideFromCp1252(dir.Path()) + L"\\Relat*.txt").c_str(), &entry);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    ::FindClose(search);
    EXPECT_EQ(std::wstring(entry.cFileName), L"Relat\u00f3rio de caixa \u2013 mar\u00e7o.txt");
    EXPECT_TRUE(FileExists(dir.Path() + "\\" + W("Cópia.txt")));
    EXPECT_EQ(win32::Cp1252FromWide(L"Relat\u00f3rio \u2013 \u4e2d"), W("Relatório – ?"));
}

TEST(Files, AFolderThatCannotBeWrittenIsNamedWithTheReason) {
    TempDir dir;
    EXPECT_EQ(FolderWriteProblem(dir.Path()), std::nullopt);
    EXPECT_TRUE(FindFiles(dir.Path() + "\\*").empty()); // the probe is gone
    EXPECT_EQ(FolderWriteProblem(dir.Path() + "\\missing"), win32::SystemMessage(ERROR_PATH_NOT_FOUND));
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

// The system's texts with inserts ("%1 is not a valid Win32 application") never show "%1".
TEST(SystemMessages, InsertsAreFilledOrTakenOut) {
    struct Case {
        const char* text;
        std::vector<std::string> values;
        const char* expected;
    } cases[] = {
        {"%1 is not a valid Win32 application",
         {"C:\\gds32.dll"},
         "C:\\gds32.dll is not a valid Win32 application"},
        {"%1 is not a valid Win32 application", {}, "is not a valid Win32 application"},
        {"The file '%1' is in use by %2", {"a.dll"}, "The file 'a.dll' is in use by"},
        {"The file '%1' is in use", {}, "The file is in use"},
        {"Cannot find %1!s! in %2", {"x", "y"}, "Cannot find x in y"},
        {"Progress 100% done", {}, "Progress 100% done"},
        {"%12 of %1", {"one"}, "of one"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win32::FillInserts(c.text, c.values), c.expected) << c.text;
    const std::string badFormat = win32::SystemMessage(ERROR_BAD_EXE_FORMAT);
    EXPECT_EQ(badFormat.find('%'), std::string::npos) << badFormat;
    EXPECT_NE(win32::SystemMessage(ERROR_BAD_EXE_FORMAT, "gds32.dll").find("gds32.dll"), std::string::npos);
}
