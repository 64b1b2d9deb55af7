// The registry through the system's API, on values the test writes into the machine's registry.
#include <gtest/gtest.h>

#include "platform/Registry.h"

#include <windows.h>

#include "core/Text1252.h"
#include "platform/win32/WideText.h"

using namespace vadoveru;
using namespace vadoveru::platform;
using vadoveru::platform::win32::WideFromCp1252;

namespace {

// The key is created under HKEY_LOCAL_MACHINE in SetUp and deleted in TearDown, so each test
// starts from the values SetUp writes.
constexpr const wchar_t* kKey = L"Software\\Vadoveru Test";
// Wide form of the key that ScopedCurrentVersionValue changes; the reads under test take the
// narrow form with a leading backslash.
constexpr const wchar_t* kCurrentVersion = L"Software\\Microsoft\\Windows\\CurrentVersion";

// The fixture writes one value for each case the reader must handle: text, unexpanded text, text
// without its terminating zero, numbers, bytes, empty data, and types or sizes it must refuse.
class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(
            ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key_, nullptr),
            ERROR_SUCCESS);
        // The text holds characters outside ASCII, so a read must turn the UTF-16 data back into
        // exactly the narrow string that W gives.
        const std::wstring text = WideFromCp1252(W("C:\\Arquivos de programação – 2"));
        // The size counts the terminating zero: (length + 1) wide characters of two bytes each.
        Set(L"Texto", REG_SZ, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
        // Fifteen wide characters: the fourteen of the text plus its zero.
        Set(L"Expandir", REG_EXPAND_SZ, L"%SystemRoot%\\x", 15 * sizeof(wchar_t));
        Set(L"SemFim", REG_SZ, L"abc", 3 * sizeof(wchar_t)); // stored without its terminating zero
        const DWORD number = 42;
        Set(L"Numero", REG_DWORD, &number, sizeof number);
        const unsigned char bytes[] = {1, 2, 0xFF};
        Set(L"Bytes", REG_BINARY, bytes, sizeof bytes);
        // An empty binary value with no data at all; the read must give an empty byte vector.
        Set(L"Vazio", REG_BINARY, nullptr, 0);
        // The literal's two inner zeros plus its implicit one make five wide characters, the
        // double zero that ends a list; reading this type must fail.
        Set(L"Lista", REG_MULTI_SZ, L"a\0b\0", 5 * sizeof(wchar_t));
        const unsigned long long big = 1;
        Set(L"Grande", REG_QWORD, &big, sizeof big);
        // A REG_DWORD value of only two bytes, shorter than a DWORD, which the reader must refuse.
        Set(L"CurtoDword", REG_DWORD, bytes, 2);
    }
    // The handle is closed before the key is deleted; RegDeleteKeyW removes only a key without
    // subkeys, and these tests make none.
    void TearDown() override {
        ::RegCloseKey(key_);
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, kKey);
    }
    // An ASSERT inside this void helper leaves only Set, so SetUp goes on to write the next values
    // after a failed write.
    void Set(const wchar_t* name, DWORD type, const void* data, std::size_t size) {
        ASSERT_EQ(
            ::RegSetValueExW(key_, name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size)),
            ERROR_SUCCESS);
    }
    // Narrow names and a path with a leading backslash, the form the program passes to
    // ReadRegistryValue.
    static RegistryValue Read(const char* name) {
        return ReadRegistryValue(RootKey::LocalMachine, "\\Software\\Vadoveru Test", name);
    }

    // Opened with KEY_WRITE only; every read in the tests goes through ReadRegistryValue.
    HKEY key_ = nullptr;
};

// One value of CurrentVersion in one view of the registry, set (or removed) for the object's lifetime and
// then put back as it was.
class ScopedCurrentVersionValue {
public:
    // A null value removes the entry for the object's lifetime instead of setting it.
    ScopedCurrentVersionValue(REGSAM view, const wchar_t* name, const std::string* value)
        : view_(view), name_(name) {
        // RegGetValueW takes the buffer size in bytes; RRF_RT_REG_SZ accepts only REG_SZ data, and
        // the view flag picks the 32-bit or 64-bit view.
        DWORD size = sizeof previous_;
        had_ = ::RegGetValueW(HKEY_LOCAL_MACHINE, kCurrentVersion, name, RRF_RT_REG_SZ | view, nullptr,
                              previous_, &size) == ERROR_SUCCESS;
        // The previous state is recorded first, so the destructor can put it back.
        Put(value ? std::optional<std::wstring>(WideFromCp1252(*value)) : std::nullopt);
    }
    // A value that was absent before is deleted again instead of left behind.
    ~ScopedCurrentVersionValue() { Put(had_ ? std::optional<std::wstring>(previous_) : std::nullopt); }
    ScopedCurrentVersionValue(const ScopedCurrentVersionValue&) = delete;
    ScopedCurrentVersionValue& operator=(const ScopedCurrentVersionValue&) = delete;

private:
    // The key is opened in the object's view with KEY_SET_VALUE; if that fails the ASSERT leaves
    // Put without writing.
    void Put(const std::optional<std::wstring>& value) {
        HKEY key = nullptr;
        ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kCurrentVersion, 0, KEY_SET_VALUE | view_, &key),
                  ERROR_SUCCESS);
        // The written size counts the terminating zero; deleting a value that is already absent
        // just fails, and its result is ignored.
        if (value)
            EXPECT_EQ(::RegSetValueExW(key, name_, 0, REG_SZ, reinterpret_cast<const BYTE*>(value->c_str()),
                                       static_cast<DWORD>((value->size() + 1) * sizeof(wchar_t))),
                      ERROR_SUCCESS);
        else
            ::RegDeleteValueW(key, name_);
        ::RegCloseKey(key);
    }

    REGSAM view_;
    const wchar_t* name_;
    wchar_t previous_[MAX_PATH] = {};
    bool had_ = false;
};

} // namespace

// Each read returns a variant whose alternative follows the stored type, so std::get throws if a
// value came back as another type.
TEST_F(Registry, ValuesComeBackByTheirType) {
    EXPECT_EQ(std::get<std::string>(Read("Texto")), W("C:\\Arquivos de programação – 2"));
    // Registry value names ignore letter case, so the lower-case name finds the same value.
    EXPECT_EQ(std::get<std::string>(Read("texto")), W("C:\\Arquivos de programação – 2"));
    EXPECT_EQ(std::get<std::string>(Read("Expandir")), "%SystemRoot%\\x"); // not expanded
    EXPECT_EQ(std::get<std::string>(Read("SemFim")), "abc");
    EXPECT_EQ(std::get<std::uint32_t>(Read("Numero")), 42u);
    EXPECT_EQ(std::get<std::vector<std::uint8_t>>(Read("Bytes")), (std::vector<std::uint8_t>{1, 2, 0xFF}));
    EXPECT_TRUE(std::get<std::vector<std::uint8_t>>(Read("Vazio")).empty());
    // The value the program reads, as every Windows machine has it.
    EXPECT_FALSE(std::get<std::string>(ReadRegistryValue(RootKey::LocalMachine,
                                                         "\\Software\\Microsoft\\Windows\\CurrentVersion",
                                                         "ProgramFilesDir"))
                     .empty());
}

// A missing key must give code 2, and a list, a QWORD, a two-byte DWORD or a missing value must
// give 1012.
TEST_F(Registry, MissingKeysAndUnreadableTypesRaiseTheSystemMessages) {
    struct Case {
        std::string key;
        const char* value;
        std::uint32_t code;
    } cases[] = {
        {"\\Software\\Vadoveru Missing", "Texto", 2},       {"\\Software\\Vadoveru Test", "Lista", 1012},
        {"\\Software\\Vadoveru Test", "Grande", 1012},      {"\\Software\\Vadoveru Test", "CurtoDword", 1012},
        {"\\Software\\Vadoveru Test", "NoSuchValue", 1012},
    };
    // Each case must throw, and its message must be the system text for the same code.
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
        // The text must be the system's own, not a fallback starting with "System Error".
        EXPECT_EQ(text.rfind("System Error", 0), std::string::npos) << text;
        EXPECT_NE(static_cast<unsigned char>(text.back()), '.') << text;
        // The last character must be above a space, so no line end or trailing blank is left.
        EXPECT_GT(static_cast<unsigned char>(text.back()), ' ') << text;
    }
    // The two codes must give different texts, so a single fixed text cannot pass.
    EXPECT_NE(SystemErrorMessage(2), SystemErrorMessage(1012));
}

// A 32-bit program on 64-bit Windows reads HKLM\Software through the 32-bit view, where
// ProgramFilesDir names "C:\Program Files (x86)", the folder where the shops' WinRAR lies; the 64-bit
// view's folder is the other one.
TEST(RegistryViews, ProgramFilesDirIsThe32BitViewsAndTheOtherFolderThe64BitViews) {
    // IsWow64Process reports TRUE only for a 32-bit process on 64-bit Windows, where the registry
    // has two views.
    BOOL wow64 = FALSE;
    ASSERT_TRUE(::IsWow64Process(::GetCurrentProcess(), &wow64));
    ASSERT_EQ(sizeof(void*), 4u) << "the program is 32-bit";
    if (!wow64)
        GTEST_SKIP() << "32-bit Windows has one registry view";

    const std::string x86 = W("C:\\Arquivos de programas (x86)"), x64 = "C:\\Arquivos de programas",
                      x86Upper = W("C:\\ARQUIVOS DE PROGRAMAS (X86)");
    // Each case sets ProgramFilesDir in both views and ProgramW6432Dir, then gives what
    // ReadOtherProgramFilesDir must return.
    struct Case {
        const std::string* view64;
        const std::string* view32;
        const std::string* w6432; // ProgramW6432Dir, in the 32-bit view
        const std::string* other;
    } cases[] = {
        {&x64, &x86, nullptr, &x64},         // 64-bit Windows as it comes
        {&x86Upper, &x86, nullptr, nullptr}, // the same folder in other letter case: no other one
        {&x86, &x86, &x64, &x64},            // the 64-bit view agrees: the 64-bit folder by its own name
    };
    // The five scoped values are made in order and undone in reverse at the end of each pass, so
    // every case starts from the machine's own values.
    for (const Case& c : cases) {
        const ScopedCurrentVersionValue in64(KEY_WOW64_64KEY, L"ProgramFilesDir", c.view64);
        const ScopedCurrentVersionValue in32(KEY_WOW64_32KEY, L"ProgramFilesDir", c.view32);
        const ScopedCurrentVersionValue w6432(KEY_WOW64_32KEY, L"ProgramW6432Dir", c.w6432);
        const ScopedCurrentVersionValue w6432In64(KEY_WOW64_64KEY, L"ProgramW6432Dir", c.w6432);
        // The named value is removed from the 32-bit view, so the result cannot come from it.
        const ScopedCurrentVersionValue namedX86(KEY_WOW64_32KEY, L"ProgramFilesDir (x86)", nullptr);
        EXPECT_EQ(ReadRegistryString(RootKey::LocalMachine, "\\Software\\Microsoft\\Windows\\CurrentVersion",
                                     "ProgramFilesDir"),
                  *c.view32);
        // The 64-bit view's value is printed to tell which case failed.
        EXPECT_EQ(ReadOtherProgramFilesDir(), c.other ? std::optional<std::string>(*c.other) : std::nullopt)
            << *c.view64;
    }
}
