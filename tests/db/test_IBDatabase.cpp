// The Firebird client access on real databases: embedded files, and the private server for logins.
#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

#include "db/IBDatabase.h"
#include "db/IBError.h"
#include "db/IBLibrary.h"
#include "db/IBQuery.h"
#include "db/IBTransaction.h"
#include "support/Firebird.h"
#include "support/TempDir.h"

using namespace vadoveru::db;
using vadoveru::test::CreateFirebirdDatabase;
using vadoveru::test::RunIsql;
using vadoveru::test::TempDir;

namespace {

// The local database objects as the wait window sets them up.
struct LocalObjects {
    // IBDatabase1 must be declared before both transactions because they are built with its
    // address, and members are initialised in declaration order.
    TIBDatabase IBDatabase1;
    TIBTransaction IBTransaction1{&IBDatabase1};
    TIBTransaction IBTransaction2{&IBDatabase1};
    // The constructor wires IBQuery1 to IBTransaction2 only, so the query's reads run apart from
    // IBTransaction1, which the database uses as its default for writers.
    TIBQuery IBQuery1;

    // Nothing is opened here: each test calls IBDatabase1.Open() itself, which lets a test change
    // Params or the path first.
    explicit LocalObjects(const std::string& path) {
        IBDatabase1.DatabaseName = path;
        IBDatabase1.Params = {"user_name=ROOT", "password=418637"};
        IBDatabase1.SQLDialect = 1;
        IBDatabase1.LoginPrompt = false;
        IBDatabase1.DefaultTransaction = &IBTransaction1;
        IBQuery1.Database = &IBDatabase1;
        IBQuery1.Transaction = &IBTransaction2;
    }

    // The query is closed first so one object can be reused with new SQL. open is true for a
    // statement that returns rows (Open) and false for one run with ExecSQL.
    void Run(TIBQuery& query, const std::string& sql, bool open) {
        query.Close();
        query.SQL = {sql};
        open ? query.Open() : query.ExecSQL();
    }
};

// Only EIBError is caught, so any other exception type still fails the test. A normal return gives
// the fixed text "(no error)", which can never equal an engine message.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EIBError& e) {
        return e.Message();
    }
    return "(no error)";
}

// path is declared after dir, so it is built from the temporary folder. SetUp creates a dialect 1
// database there before each test body runs.
class IBDatabaseTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir.File("LOCAL.FDB");
    void SetUp() override { CreateFirebirdDatabase(path, 1); }
};

} // namespace

// FAIL is reached only if the constructor returns normally. The error must carry the requested
// file name so a missing client library can be identified.
TEST(IBLibraryTest, MissingLibraryIsNamedInTheError) {
    try {
        IBLibrary library("libfbclient-missing.so.9");
        FAIL() << "loaded a library that does not exist";
    } catch (const EIBClientError& e) {
        EXPECT_NE(e.Message().find("libfbclient-missing.so.9"), std::string::npos) << e.Message();
    }
}

// The status vector holds pairs of a code and a string argument and ends with isc_arg_end. Only
// the last line loses one period: "First line." keeps its period, and "Second line.." becomes
// "Second line.".
TEST(IBErrorTest, EngineLinesJoinedByCrLfWithOneFinalPeriodRemoved) {
    const char first[] = "First line.";
    const char second[] = "Second line..";
    const ISC_STATUS status[] = {
        isc_arg_gds, isc_random, isc_arg_string, reinterpret_cast<ISC_STATUS>(first),
        isc_arg_gds, isc_random, isc_arg_string, reinterpret_cast<ISC_STATUS>(second),
        isc_arg_end};
    EXPECT_EQ(StatusMessage(status), "First line.\r\nSecond line.");
}

TEST_F(IBDatabaseTest, OpensInDialectOneAndReopensAfterClose) {
    LocalObjects o(path);
    o.IBDatabase1.Open();
    ASSERT_TRUE(o.IBDatabase1.Connected());
    // DBSQLDialect is read from the connection, so it confirms the server agreed to dialect 1
    // rather than echoing the SQLDialect property.
    EXPECT_EQ(o.IBDatabase1.DBSQLDialect(), 1);
    // Dialect 1: a double-quoted text is a string, and DATE carries the time of day.
    o.Run(o.IBQuery1, "SELECT \"abc\" S, CAST('2026-12-07 14:35:10' AS DATE) D FROM RDB$DATABASE", true);
    // FieldByName("s") finds column S, so lookup ignores case. The date prints day first.
    EXPECT_EQ(o.IBQuery1.FieldByName("s").AsString(), "abc");
    EXPECT_EQ(o.IBQuery1.FieldByName("D").AsString(), "07/12/2026 14:35:10");

    o.IBDatabase1.Close();
    EXPECT_FALSE(o.IBDatabase1.Connected());
    // Closing the database also deactivates the query, and the same objects then reopen without
    // being rebuilt.
    EXPECT_FALSE(o.IBQuery1.Active());
    o.IBDatabase1.Open();
    o.Run(o.IBQuery1, "SELECT COUNT(*) CT FROM RDB$DATABASE", true);
    EXPECT_EQ(o.IBQuery1.FieldByName("CT").AsInteger(), 1);
}

TEST_F(IBDatabaseTest, CreatesADialectOneDatabase) {
    TIBDatabase created;
    created.DatabaseName = dir.File("NEW.FDB");
    created.SQLDialect = 1;
    // CreateDatabase takes extra clauses and leaves the object connected.
    created.CreateDatabase({"PAGE_SIZE 4096"});
    ASSERT_TRUE(created.Connected());
    EXPECT_EQ(created.DBSQLDialect(), 1);
    created.DropDatabase();
    EXPECT_FALSE(created.Connected());
    // A nonzero access result with F_OK means DropDatabase removed the file as well as
    // disconnecting.
    EXPECT_NE(access(dir.File("NEW.FDB").c_str(), F_OK), 0);
}

// The runner's steps on a database without VERSAO: IBTransaction2 reads, IBTransaction1 writes.
TEST_F(IBDatabaseTest, VersaoCreatedAndFilledWhileTheOtherTransactionKeepsItsSnapshot) {
    LocalObjects o(path);
    o.IBDatabase1.Open();
    o.Run(o.IBQuery1,
          "SELECT COUNT(*) CT FROM RDB$RELATION_FIELDS where RDB$FIELD_NAME='VERSAO' AND "
          "RDB$RELATION_NAME='VERSAO'",
          true);
    // Opening IBQuery1 started IBTransaction2 without any explicit start call.
    EXPECT_TRUE(o.IBQuery1.Active());
    EXPECT_TRUE(o.IBTransaction2.InTransaction());
    EXPECT_EQ(o.IBQuery1.FieldByName("CT").AsInteger(), 0);

    TIBQuery writer;
    writer.Database = &o.IBDatabase1; // runs in the default transaction, IBTransaction1
    o.Run(writer, "CREATE TABLE VERSAO (VERSAO VARCHAR(10));", false);
    o.IBTransaction1.Commit();
    o.Run(writer, "insert into versao (versao) values ('0');", false);
    // After the commit, the insert has started IBTransaction1 again on its own.
    EXPECT_TRUE(o.IBTransaction1.InTransaction());

    // IBTransaction2 is a snapshot from before both commits: it sees no row, even after the commit.
    o.Run(o.IBQuery1, "select versao from versao", true);
    EXPECT_TRUE(o.IBQuery1.Eof());
    o.IBTransaction1.Commit();
    o.Run(o.IBQuery1, "select versao from versao", true);
    EXPECT_TRUE(o.IBQuery1.Eof());

    // Ending the transaction closes its query; the next one sees the committed row.
    o.IBTransaction2.Rollback();
    EXPECT_FALSE(o.IBQuery1.Active());
    o.Run(o.IBQuery1, "select versao from versao", true);
    EXPECT_FALSE(o.IBQuery1.Eof());
    EXPECT_EQ(o.IBQuery1.FieldByName("versao").AsString(), "0");
    o.IBQuery1.Next();
    EXPECT_TRUE(o.IBQuery1.Eof());
}

TEST_F(IBDatabaseTest, NothingIsCommittedUnlessAsked) {
    // The table is created and committed by isql beforehand, so later tests see it as existing
    // while the insert and update here are never committed.
    RunIsql("CONNECT '" + path + "' USER 'ROOT'; CREATE TABLE VERSAO (VERSAO VARCHAR(10)); COMMIT;");
    {
        LocalObjects o(path);
        o.IBDatabase1.Open();
        TIBQuery writer;
        writer.Database = &o.IBDatabase1;
        o.Run(writer, "insert into versao (versao) values ('7')", false);
        o.IBDatabase1.Close(); // rolls the open transaction back
        EXPECT_FALSE(o.IBTransaction1.InTransaction());
        o.IBDatabase1.Open();
        o.Run(writer, "update versao set versao='8'", false);
    } // objects destroyed with the transaction still open
    LocalObjects o(path);
    o.IBDatabase1.Open();
    o.Run(o.IBQuery1, "select count(*) CT from versao", true);
    // A count of 0 shows that neither the insert before Close nor the work left open at
    // destruction was kept.
    EXPECT_EQ(o.IBQuery1.FieldByName("CT").AsInteger(), 0);
}

TEST_F(IBDatabaseTest, FieldsByNameAsTextAndNumbers) {
    LocalObjects o(path);
    o.IBDatabase1.Open();
    o.Run(o.IBQuery1,
          "SELECT CAST(NULL AS VARCHAR(5)) N, CAST('12' AS CHAR(2)) T, CAST(-1.5 AS NUMERIC(9,2)) M, "
          "CAST('x' AS VARCHAR(3)) X FROM RDB$DATABASE",
          true);
    // A NULL field reads as an empty string and as 0.
    EXPECT_EQ(o.IBQuery1.FieldByName("n").AsString(), "");
    EXPECT_EQ(o.IBQuery1.FieldByName("N").AsInteger(), 0);
    EXPECT_EQ(o.IBQuery1.FieldByName("T").AsInteger(), 12);
    // NUMERIC(9,2) -1.5 prints as "-1,5": a comma decimal separator and no trailing zero.
    EXPECT_EQ(o.IBQuery1.FieldByName("M").AsString(), "-1,5");
    // Text that is not a number, and a field name the query lacks, both raise EIBClientError
    // rather than an engine error.
    EXPECT_THROW(o.IBQuery1.FieldByName("X").AsInteger(), EIBClientError);
    EXPECT_THROW(o.IBQuery1.FieldByName("MISSING"), EIBClientError);
}

TEST_F(IBDatabaseTest, EngineMessagesForAMissingTableAndAMissingFile) {
    LocalObjects o(path);
    o.IBDatabase1.Open();
    EXPECT_EQ(
        ErrorOf([&] { o.Run(o.IBQuery1, "select versao from versao", true); }),
        "Dynamic SQL Error\r\nSQL error code = -204\r\nTable unknown\r\nVERSAO\r\nAt line 1, column 20");
    // A failed Open leaves the query inactive.
    EXPECT_FALSE(o.IBQuery1.Active());

    LocalObjects missing(dir.File("MISSING.FDB"));
    EXPECT_EQ(ErrorOf([&] { missing.IBDatabase1.Open(); }),
              "I/O error during \"open\" operation for file \"" + dir.File("MISSING.FDB") +
                  "\"\r\nError while trying to open file\r\nNo such file or directory");
    EXPECT_FALSE(missing.IBDatabase1.Connected());
}

TEST(IBServerTest, WrongPasswordFailsWithTheEngineMessage) {
    const auto server = vadoveru::test::Firebird();
    // The process id keeps the file names of concurrent runs apart inside the server's shared data
    // folder.
    const std::string file = server.dataDir + "/login-" + std::to_string(getpid()) + ".fdb";
    TIBDatabase database;
    database.DatabaseName = server.Remote(file);
    database.SQLDialect = 1;
    // Over the server, the login is given as USER and PASSWORD clauses to CreateDatabase instead
    // of through Params.
    database.CreateDatabase({"USER 'ROOT'", "PASSWORD '418637'"});
    database.Close();

    LocalObjects right(server.Remote(file));
    right.IBDatabase1.Open();
    EXPECT_TRUE(right.IBDatabase1.Connected());

    LocalObjects wrong(server.Remote(file));
    // Only the password changes; path, user and dialect stay as LocalObjects set them.
    wrong.IBDatabase1.Params = {"user_name=ROOT", "password=418638"};
    EXPECT_EQ(ErrorOf([&] { wrong.IBDatabase1.Open(); }),
              "Your user name and password are not defined. Ask your database administrator to set up a "
              "Firebird login");
    // The drop runs only when no ASSERT has ended the test early.
    right.IBDatabase1.DropDatabase();
}
