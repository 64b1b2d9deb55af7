// The Firebird client on Windows is loaded at run time: gds32.dll first, then fbclient.dll. With
// neither on the machine (as in this test run), opening a database says so in Portuguese, naming
// both libraries and the system's reason, and nothing else is touched. A client of the other width (a
// 64-bit gds32.dll, which a 32-bit program cannot load) is named as such.
#include <gtest/gtest.h>

#include <windows.h>

#include "core/Text1252.h"
#include "db/IBDatabase.h"
#include "db/IBError.h"
#include "db/IBLibrary.h"
#include "platform/win32/WideText.h"
#include "support/TempDir.h"

using namespace vadoveru;
using namespace vadoveru::db;

TEST(FirebirdClient, MissingClientIsNamedInTheMessage) {
    for (int attempt = 0; attempt < 2; ++attempt) { // a second use tries again and says the same
        try {
            IBClient();
            FAIL() << "a Firebird client was loaded";
        } catch (const EIBClientError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(W("O cliente do Firebird não está instalado")), std::string::npos)
                << message;
            EXPECT_NE(message.find(W("Instale o cliente do Firebird de 32 bits")), std::string::npos)
                << message;
            const auto gds32 = message.find("gds32.dll");
            const auto fbclient = message.find("fbclient.dll");
            ASSERT_NE(gds32, std::string::npos) << message;
            ASSERT_NE(fbclient, std::string::npos) << message;
            EXPECT_LT(gds32, fbclient) << "gds32.dll is tried first";
            EXPECT_NE(message.find(W("Não foi possível carregar a biblioteca gds32.dll: ")),
                      std::string::npos)
                << message;
            EXPECT_EQ(message.find('%'), std::string::npos) << message;
        }
    }
}

TEST(FirebirdClient, AClientOfTheOtherWidthIsNamedAsNotA32BitLibrary) {
    ASSERT_EQ(sizeof(void*), 4u) << "the program is 32-bit";
    wchar_t self[MAX_PATH];
    std::wstring library(self, ::GetModuleFileNameW(nullptr, self, MAX_PATH));
    library = library.substr(0, library.find_last_of(L'\\') + 1) + L"other_width_library.dll";
    test::TempDir dir;
    const std::string installed = dir.Path() + "\\gds32.dll";
    ASSERT_TRUE(::CopyFileW(library.c_str(), platform::win32::WideFromCp1252(installed).c_str(), TRUE));
    // The current folder is among the places the system looks for a library.
    test::ScopedCwd cwd(dir.Path());
    try {
        IBClient();
        FAIL() << "a 64-bit library was loaded";
    } catch (const EIBClientError& error) {
        const std::string message = error.what();
        const std::string named = W(" não é uma biblioteca de 32 bits (é de 64 bits)");
        const auto sentence = message.find(named);
        ASSERT_NE(sentence, std::string::npos) << message;
        const std::string head = message.substr(0, sentence);
        EXPECT_EQ(head.rfind(W("O cliente do Firebird "), 0), 0u) << message;
        EXPECT_EQ(head.size() >= 9 ? head.substr(head.size() - 9) : head, "gds32.dll") << message;
        EXPECT_NE(message.find(W("Instale o cliente do Firebird de 32 bits")), std::string::npos) << message;
        EXPECT_EQ(message.find(W("não está instalado")), std::string::npos) << message;
        EXPECT_EQ(message.find('%'), std::string::npos) << message;
    }
}

TEST(FirebirdClient, OpeningADatabaseRaisesTheClientError) {
    TIBDatabase database;
    database.DatabaseName = "C:\\LOJA\\LOJA.FDB";
    database.Params = {"user_name=ROOT", "password=418637"};
    EXPECT_THROW(database.Open(), EIBClientError);
    EXPECT_FALSE(database.Connected());
}
