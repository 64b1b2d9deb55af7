// The registry through the system's API, on values the test writes into the machine's registry.
#include <gtest/gtest.h>

#include "platform/Registry.h"

#include <windows.h>

#include "core/Text1252.h"

using namespace vadoveru;
using namespace vadoveru::platform;

namespace {

constexpr const char* kKey = "Software\\Vadoveru Test";

class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(
            ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key_, nullptr),
            ERROR_SUCCESS);
        const std::string text = W("C:\\Arquivos de programação");
        Set("Texto", REG_SZ, text.c_str(), text.size() + 1);
        Set("Expandir", REG_EXPAND_SZ, "%SystemRoot%\\x", 15);
        const DWORD number = 42;
        Set("Numero", REG_DWORD, &number, sizeof number);
        const unsigned char bytes[] = {1, 2, 0xFF};
        Set("Bytes", REG_BINARY, bytes, sizeof bytes);
        Set("Vazio", REG_BINARY, nullptr, 0);
        Set("Lista", REG_MULTI_SZ, "a\0b\0", 5);
        const unsigned long long big = 1;
        Set("Grande", REG_QWORD, &big, sizeof big);
        Set("CurtoDword", REG_DWORD, bytes, 2);
    }
    void TearDown() override {
        ::RegCloseKey(key_);
        ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kKey);
    }
    void Set(const char* name, DWORD type, const void* data, std::size_t size) {
        ASSERT_EQ(
            ::RegSetValueExA(key_, name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size)),
            ERROR_SUCCESS);
    }
    static RegistryValue Read(const char* name) {
        return ReadRegistryValue(RootKey::LocalMachine, std::string("\\") + kKey, name);
    }

    HKEY key_ = nullptr;
};

} // namespace

TEST_F(Registry, ValuesComeBackByTheirType) {
    EXPECT_EQ(std::get<std::string>(Read("Texto")), W("C:\\Arquivos de programação"));
    EXPECT_EQ(std::get<std::string>(Read("texto")), W("C:\\Arquivos de programação"));
    EXPECT_EQ(std::get<std::string>(Read("Expandir")), "%SystemRoot%\\x"); // not expanded
    EXPECT_EQ(std::get<std::uint32_t>(Read("Numero")), 42u);
    EXPECT_EQ(std::get<std::vector<std::uint8_t>>(Read("Bytes")), (std::vector<std::uint8_t>{1, 2, 0xFF}));
    EXPECT_TRUE(std::get<std::vector<std::uint8_t>>(Read("Vazio")).empty());
    // The value the program reads, as every Windows machine has it.
    EXPECT_FALSE(std::get<std::string>(ReadRegistryValue(RootKey::LocalMachine,
                                                         "\\Software\\Microsoft\\Windows\\CurrentVersion",
                                                         "ProgramFilesDir"))
                     .empty());
}

TEST_F(Registry, MissingKeysAndUnreadableTypesRaiseTheSystemMessages) {
    struct Case {
        std::string key;
        const char* value;
        std::uint32_t code;
    } cases[] = {
        {"\\Software\\Vadoveru Missing", "Texto", 2},    {std::string("\\") + kKey, "Lista", 1012},
        {std::string("\\") + kKey, "Grande", 1012},      {std::string("\\") + kKey, "CurtoDword", 1012},
        {std::string("\\") + kKey, "NoSuchValue", 1012},
    };
    for (const auto& c : cases) {
        try {
            ReadRegistryValue(RootKey::LocalMachine, c.key, c.value);
            ADD_FAILURE() << c.key << " " << c.value;
        } catch (const ERegistryException& e) {
            EXPECT_EQ(e.Code(), c.code) << c.value;
            EXPECT_EQ(e.Message(), SystemErrorMessage(c.code));
        }
    }
    // The system's own texts, without the line end and full stop the system adds.
    for (const std::uint32_t code : {2u, 1012u}) {
        const std::string text = SystemErrorMessage(code);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.rfind("System Error", 0), std::string::npos) << text;
        EXPECT_NE(static_cast<unsigned char>(text.back()), '.') << text;
        EXPECT_GT(static_cast<unsigned char>(text.back()), ' ') << text;
    }
    EXPECT_NE(SystemErrorMessage(2), SystemErrorMessage(1012));
}
