/*
 * Tests for reading registry values from REGEDIT4 export text. ReadRegistryValueFrom parses the
 * given text and returns a variant holding a string, a uint32 or bytes. RegistryValueAsString
 * converts that variant to text. ReadRegistryValue and ReadRegistryString read the file named by
 * VADOVERU_REGISTRY instead, falling back to a built-in default when that file does not exist.
 * Lookups that fail raise ERegistryException, carrying a system error code and that code's system
 * message.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Registry.h"
#include "support/TempDir.h"

using namespace vadoveru::platform;

namespace {
// The sample holds a quoted string with escaped backslashes and quotes, a dword, a hex list
// continued on the next line by a trailing backslash, hex(2), hex(7) and a short hex(4) value, and
// the same value name under a second root.
const char* kReg = R"(REGEDIT4

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion]
"ProgramFilesDir"="C:\\Arquivos de programas"
"Count"=dword:0000002a
"Blob"=hex:01,02,\
  ff
"Path"=hex(2):25,50,41,54,48,25,00
"Multi"=hex(7):61,00,00
"ShortDword"=hex(4):01,02
"Quoted"="say \"hi\""

[HKEY_CURRENT_USER\Software\Other]
"ProgramFilesDir"="elsewhere"
)";
}

TEST(Registry, ValuesComeBackByTheirType) {
    const auto key = "\\Software\\Microsoft\\Windows\\CurrentVersion";
    EXPECT_EQ(
        std::get<std::string>(ReadRegistryValueFrom(kReg, RootKey::LocalMachine, key, "ProgramFilesDir")),
        "C:\\Arquivos de programas");
    // Value names match regardless of case.
    EXPECT_EQ(
        std::get<std::string>(ReadRegistryValueFrom(kReg, RootKey::LocalMachine, key, "programfilesdir")),
        "C:\\Arquivos de programas");
    // The dword is written in hex: 2a is 42.
    EXPECT_EQ(std::get<std::uint32_t>(ReadRegistryValueFrom(kReg, RootKey::LocalMachine, key, "Count")), 42u);
    // The trailing backslash joins the continued line, so the bytes from both lines form one list.
    EXPECT_EQ(
        std::get<std::vector<std::uint8_t>>(ReadRegistryValueFrom(kReg, RootKey::LocalMachine, key, "Blob")),
        (std::vector<std::uint8_t>{1, 2, 0xFF}));
    // A hex(2) value comes back as a string, with nothing expanded.
    EXPECT_EQ(std::get<std::string>(ReadRegistryValueFrom(kReg, RootKey::LocalMachine, key, "Path")),
              "%PATH%");
    EXPECT_EQ(std::get<std::string>(ReadRegistryValueFrom(kReg, RootKey::LocalMachine, key, "Quoted")),
              "say \"hi\"");
}

// Read as a string, a number stored in place of a text gives its decimal digits.
TEST(Registry, ValuesReadAsStrings) {
    const auto key = "\\Software\\Microsoft\\Windows\\CurrentVersion";
    const auto asString = [&](const char* name) {
        return RegistryValueAsString(ReadRegistryValueFrom(kReg, RootKey::LocalMachine, key, name));
    };
    EXPECT_EQ(asString("ProgramFilesDir"), "C:\\Arquivos de programas");
    EXPECT_EQ(asString("Path"), "%PATH%");
    EXPECT_EQ(asString("Count"), "42");
    // The largest uint32 prints as its full unsigned digits.
    EXPECT_EQ(RegistryValueAsString(RegistryValue(std::uint32_t{4294967295u})), "4294967295");
    // A byte value cannot become a string; the exception's message is checked instead.
    try {
        asString("Blob");
        ADD_FAILURE() << "bytes as a string";
    } catch (const vadoveru::Exception& e) {
        EXPECT_EQ(e.Message(), "Invalid variant type conversion");
    }

    vadoveru::test::TempDir dir;
    ::setenv("VADOVERU_REGISTRY", dir.Write("r.reg", kReg).c_str(), 1);
    // ReadRegistryString reads the file named by the environment variable and converts the value
    // as RegistryValueAsString does.
    EXPECT_EQ(ReadRegistryString(RootKey::LocalMachine, key, "Count"), "42");
    // hex(7) has no readable type, so the read itself raises.
    EXPECT_THROW(ReadRegistryString(RootKey::LocalMachine, key, "Multi"), ERegistryException);
    ::unsetenv("VADOVERU_REGISTRY");
}

// A missing key gives code 2. A missing value, or a type that cannot be read, gives 1012. In both
// cases the message equals SystemErrorMessage for that code.
TEST(Registry, MissingKeysAndUnreadableTypesRaiseTheSystemMessages) {
    struct Case {
        const char* key;
        const char* value;
        std::uint32_t code;
    } cases[] = {
        {"\\Software\\Missing", "ProgramFilesDir", 2},
        {"\\Software\\Microsoft\\Windows\\CurrentVersion", "Multi", 1012},
        {"\\Software\\Microsoft\\Windows\\CurrentVersion", "ShortDword", 1012},
        {"\\Software\\Microsoft\\Windows\\CurrentVersion", "NoSuchValue", 1012},
        {"\\Software\\Other", "ProgramFilesDir", 2}, // the key is under another root
    };
    for (const auto& c : cases) {
        try {
            ReadRegistryValueFrom(kReg, RootKey::LocalMachine, c.key, c.value);
            ADD_FAILURE() << c.key << " " << c.value;
        } catch (const ERegistryException& e) {
            EXPECT_EQ(e.Code(), c.code) << c.value;
            EXPECT_EQ(e.Message(), SystemErrorMessage(c.code));
        }
    }
}

TEST(Registry, FileNamedByTheEnvironmentOrTheBuiltInDefault) {
    vadoveru::test::TempDir dir;
    ::setenv("VADOVERU_REGISTRY", dir.File("none.reg").c_str(), 1);
    // The named file does not exist, so the built-in default answers, and it holds "/opt" here.
    EXPECT_EQ(std::get<std::string>(ReadRegistryValue(RootKey::LocalMachine,
                                                      "\\Software\\Microsoft\\Windows\\CurrentVersion",
                                                      "ProgramFilesDir")),
              "/opt");
    ::setenv("VADOVERU_REGISTRY", dir.Write("r.reg", kReg).c_str(), 1);
    // Once the named file exists, its values replace the default.
    EXPECT_EQ(std::get<std::uint32_t>(ReadRegistryValue(
                  RootKey::LocalMachine, "\\Software\\Microsoft\\Windows\\CurrentVersion", "Count")),
              42u);
    ::unsetenv("VADOVERU_REGISTRY");
}
