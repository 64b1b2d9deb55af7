// The Firebird client on Windows is loaded at run time: gds32.dll first, then fbclient.dll. With
// neither on the machine (as in this test run), opening a database says so in Portuguese, naming
// both libraries and the system's reason, and nothing else is touched.
#include <gtest/gtest.h>

#include "core/Text1252.h"
#include "db/IBDatabase.h"
#include "db/IBError.h"
#include "db/IBLibrary.h"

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
            const auto gds32 = message.find("gds32.dll");
            const auto fbclient = message.find("fbclient.dll");
            ASSERT_NE(gds32, std::string::npos) << message;
            ASSERT_NE(fbclient, std::string::npos) << message;
            EXPECT_LT(gds32, fbclient) << "gds32.dll is tried first";
            EXPECT_NE(message.find(W("Não foi possível carregar a biblioteca gds32.dll: ")),
                      std::string::npos)
                << message;
        }
    }
}

TEST(FirebirdClient, OpeningADatabaseRaisesTheClientError) {
    TIBDatabase database;
    database.DatabaseName = "C:\\LOJA\\LOJA.FDB";
    database.Params = {"user_name=ROOT", "password=418637"};
    EXPECT_THROW(database.Open(), EIBClientError);
    EXPECT_FALSE(database.Connected());
}
