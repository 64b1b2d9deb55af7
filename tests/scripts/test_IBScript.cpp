// Scripts run by the executor on embedded Firebird databases in temporary folders.
#include <gtest/gtest.h>

#include <tuple>
#include <unistd.h>

#include "db/IBDatabase.h"
#include "db/IBError.h"
#include "db/IBQuery.h"
#include "db/IBTransaction.h"
#include "scripts/IBScript.h"
#include "support/Firebird.h"
#include "support/TempDir.h"

using namespace vadoveru::db;
using namespace vadoveru::scripts;
using vadoveru::test::TempDir;

namespace {

// The first column of every row, joined by ",", as a new connection and transaction see it.
std::string Committed(const std::string& path, const std::string& sql) {
    // Only user_name is set, and the transaction is never committed, because the helper only
    // reads. A fresh connection sees nothing the fixture's open transaction holds, which is how
    // tests tell pending work from committed work. No rows gives an empty string.
    TIBDatabase database;
    database.DatabaseName = path;
    database.Params = {"user_name=ROOT"};
    TIBTransaction transaction(&database);
    TIBQuery query;
    query.Database = &database;
    query.Transaction = &transaction;
    database.Open();
    query.SQL = {sql};
    std::string rows;
    for (query.Open(); !query.Eof(); query.Next())
        rows += (rows.empty() ? "" : ",") + query.Fields(0).AsString();
    return rows;
}

// Every test gets its own dialect 1 database holding table T, with the connection already open.
// The script uses IBTransaction1, which is also the database's default transaction, so anything a
// script leaves uncommitted can be seen through IBTransaction1.InTransaction.
class IBScriptTest : public ::testing::Test {
protected:
    TempDir dir;
    // dir is declared before path, so dir exists when path is initialised; member order matters
    // here.
    std::string path = dir.File("LOCAL.FDB");
    // The wait window's local objects.
    TIBDatabase IBDatabase1;
    // IBDatabase1 is declared just above, so its address is valid when IBTransaction1 is
    // constructed.
    TIBTransaction IBTransaction1{&IBDatabase1};
    TIBScript IBScript1;
    std::vector<std::string> parseErrors;

    void SetUp() override {
        vadoveru::test::CreateFirebirdDatabase(path, 1);
        vadoveru::test::RunIsql("CONNECT '" + path + "' USER 'ROOT'; CREATE TABLE T (A INTEGER);");
        IBDatabase1.DatabaseName = path;
        IBDatabase1.Params = {"user_name=ROOT", "password=418637"};
        IBDatabase1.SQLDialect = 1;
        IBDatabase1.DefaultTransaction = &IBTransaction1;
        IBScript1.Database = &IBDatabase1;
        IBScript1.Transaction = &IBTransaction1;
        // Without RaiseParseErrors, parse errors reach only this handler, which records them as
        // "error | statement | line".
        IBScript1.OnParseError = [this](const std::string& error, const std::string& statement,
                                        std::size_t line) {
            parseErrors.push_back(error + " | " + statement + " | " + std::to_string(line));
        };
        IBDatabase1.Open();
    }

    // The whole script is replaced before each run, and any exception from ExecuteScript reaches
    // the test.
    void Run(std::vector<std::string> lines) {
        IBScript1.Script = std::move(lines);
        IBScript1.ExecuteScript();
    }
    std::string Rows(const std::string& sql = "SELECT A FROM T ORDER BY A") { return Committed(path, sql); }
};

} // namespace

TEST_F(IBScriptTest, DdlIsCommittedAtOnceAndDmlWaitsInTheScriptTransaction) {
    // The last statement spans two lines and is joined into one, so Stats counts three statements.
    Run({"CREATE TABLE U (B VARCHAR(10));", "INSERT INTO T VALUES (1);", "insert into U", "values ('x');"});
    EXPECT_FALSE(IBScript1.Paused);
    EXPECT_TRUE(IBTransaction1.InTransaction());
    // DDL is committed at once, so U is visible but empty from outside; the insert into T is still
    // pending.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM U"), "0"); // the table exists for everyone, its row not yet
    EXPECT_EQ(Rows(), "");
    IBTransaction1.Commit();
    EXPECT_EQ(Rows(), "1");
    EXPECT_EQ(Rows("SELECT B FROM U"), "x");
    EXPECT_EQ(IBScript1.Stats().Statements, 3);
}

TEST_F(IBScriptTest, ADatabaseErrorPausesAndPassesTheEngineMessageOn) {
    try {
        Run({"INSERT INTO T VALUES (1);", "CREATE TABLE U (B INTEGER);", "INSERT INTO NOPE VALUES (2);",
             "INSERT INTO T VALUES (3);"});
        FAIL() << "no error";
    } catch (const EIBError& e) {
        // The engine's message lines are joined with CR LF.
        EXPECT_EQ(
            e.Message(),
            "Dynamic SQL Error\r\nSQL error code = -204\r\nTable unknown\r\nNOPE\r\nAt line 1, column 13");
    }
    EXPECT_TRUE(IBScript1.Paused);
    IBTransaction1.Commit(); // as the runner does after a failed script
    EXPECT_EQ(Rows(), "1");
    // U was created and committed before the error. The insert of 3 never ran, and the insert of 1
    // became visible only through the runner-style commit.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM U"), "0");
}

TEST_F(IBScriptTest, AFailingDdlStatementIsRolledBackBeforeTheErrorGoesOn) {
    // The second CREATE fails. Because it is rolled back, the next script can use the same
    // transaction and commit.
    EXPECT_THROW(Run({"CREATE TABLE U (B INTEGER);", "CREATE TABLE U (B INTEGER);"}), EIBError);
    Run({"CREATE TABLE V (C INTEGER);", "INSERT INTO V VALUES (4);", "COMMIT;"});
    EXPECT_EQ(Rows("SELECT C FROM V"), "4");
}

TEST_F(IBScriptTest, ParseErrorsPauseQuietly) {
    // The handler gets the statement without its terminator. The insert before the bad statement
    // stays pending, and the one after never runs.
    Run({"INSERT INTO T VALUES (1);", "COMMIT WORK;", "INSERT INTO T VALUES (2);"});
    EXPECT_TRUE(IBScript1.Paused);
    EXPECT_EQ(parseErrors, std::vector<std::string>{"Invalid statement | COMMIT WORK | 1"});
    Run({"INSERT INTO T VALUES (3);", "/* never closed", "INSERT INTO T VALUES (4);"});
    // An unclosed comment yields an empty statement text.
    EXPECT_EQ(parseErrors.back(), "Invalid Comment |  | 1");
    // A missing INPUT file also pauses quietly, so 5 is never inserted.
    Run({"INPUT 'missing.sql';", "INSERT INTO T VALUES (5);"});
    IBTransaction1.Commit();
    // Only the statements before each parse error ran: 1 from the first script and 3 from the
    // second.
    EXPECT_EQ(Rows(), "1,3");
}

// With RaiseParseErrors (as the runner sets it) a script that cannot be parsed to its end fails: the
// statements before the one that stopped it ran, the rest did not, and the caller learns the reason
// and the line that statement begins on.
TEST_F(IBScriptTest, ParseErrorsRaisedNameTheReasonAndTheLine) {
    struct Case {
        std::vector<std::string> lines;
        std::string message;
    };
    const Case cases[] = {
        {{"INSERT INTO T VALUES (1);", "COMMIT WORK;", "INSERT INTO T VALUES (2);"},
         "Invalid statement (linha 2 do script)"},
        {{"INSERT INTO T VALUES (1);", "", "  /* never closed", "INSERT INTO T VALUES (2);"},
         "Invalid Comment (linha 3 do script)"},
        {{"INSERT INTO T VALUES (1);", "-- isql's own command:", "set echo on;", "INSERT INTO T VALUES (2);"},
         "Invalid statement (linha 3 do script)"},
        {{"INSERT INTO T VALUES (1); INPUT 'missing.sql';", "INSERT INTO T VALUES (2);"},
         "Unable to open file missing.sql (linha 1 do script)"},
        {{"INSERT INTO T VALUES (1);", "SET SQL DIALECT 4;", "INSERT INTO T VALUES (2);"},
         "Invalid statement (linha 2 do script)"},
    };
    IBScript1.RaiseParseErrors = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            Run(c.lines);
            ADD_FAILURE() << "no error";
        } catch (const EIBScriptParseError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_TRUE(IBScript1.Paused);
        IBTransaction1.Commit();
        EXPECT_EQ(Rows(), "1");
        // Each case starts from an empty T. A new run proceeds even though the previous one left
        // Paused set.
        Run({"DELETE FROM T;", "COMMIT;"});
    }
}

// Scripts as others write them: "--" comments, keywords in lower case, RECREATE, COMMENT ON and
// MERGE. Each runs to its end.
TEST_F(IBScriptTest, RealWorldScriptsRunToTheirEnd) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::vector<std::pair<std::string, std::string>> checks; // query, rows it gives afterwards
    };
    // The MERGE inserts 5, the trigger turns the NULL insert into 9, RECREATE leaves R1 with one
    // column, and the package function gives 42.
    const Case cases[] = {
        {"a leading \"--\" line",
         {"-- comment", "create table t1 (id integer);"},
         {{"SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T1'", "1"}}},
        {"a quote inside a \"--\" comment",
         {"set term ^ ;", "create procedure p1 as", "begin", "  -- it's a comment", "  exit;", "end^",
          "create procedure p2 as begin exit; end^", "set term ; ^", "insert into t values (1);"},
         {{"SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME IN ('P1', 'P2') "
           "ORDER BY 1",
           "P1,P2"},
          {"SELECT A FROM T", "1"}}},
        {"\"/*\" inside a \"--\" comment",
         {"insert into t values (1); --/* old", "insert into t values (2);"},
         {{"SELECT A FROM T ORDER BY A", "1,2"}}},
        {"keywords in lower case",
         {"set sql dialect 3;", "create table t1 (id integer not null primary key);",
          "set statistics index rdb$primary1;", "insert into t values (1) -- one", ";"},
         {{"SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$RELATION_NAME = 'T1'", "RDB$PRIMARY1"},
          {"SELECT A FROM T", "1"}}},
        {"RECREATE, COMMENT ON and MERGE",
         {"create table r1 (id integer, name varchar(10));", "recreate table r1 (id integer);",
          "recreate exception e1 'boom';", "recreate view v1 as select id from r1;", "set term ^ ;",
          "recreate procedure rp1 as begin exit; end^",
          "recreate trigger rt1 for r1 before insert as begin new.id = coalesce(new.id, 9); end^",
          "recreate package pk1 as begin function f1 returns integer; end^",
          "recreate package body pk1 as begin function f1 returns integer as begin return 42; end end^",
          "set term ; ^", "comment on table r1 is 'a comment';",
          "merge into r1 using (select 5 as id from rdb$database) s on r1.id = s.id",
          "  when not matched then insert (id) values (s.id);", "insert into r1 values (null);",
          "insert into t select pk1.f1() from rdb$database;"},
         {{"SELECT ID FROM R1 ORDER BY ID", "5,9"},
          {"SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'R1'", "1"},
          {"SELECT CAST(RDB$DESCRIPTION AS VARCHAR(20)) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'R1'",
           "a comment"},
          {"SELECT COUNT(*) FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = 'E1'", "1"},
          {"SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'V1'", "1"},
          {"SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'RP1'", "1"},
          {"SELECT A FROM T", "42"}}},
    };
    IBScript1.RaiseParseErrors = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh database for each case keeps names such as t1 from clashing between cases.
        TempDir caseDir;
        const std::string database = caseDir.File("CASE.FDB");
        vadoveru::test::CreateFirebirdDatabase(database, 1);
        vadoveru::test::RunIsql("CONNECT '" + database + "' USER 'ROOT'; CREATE TABLE T (A INTEGER);");
        IBDatabase1.Close();
        IBDatabase1.DatabaseName = database;
        // The dialect is reset because an earlier case's SET SQL DIALECT 3 changes SQLDialect.
        IBDatabase1.SQLDialect = 1;
        IBDatabase1.Open();
        Run(c.lines);
        EXPECT_FALSE(IBScript1.Paused);
        // The commit runs only when work is pending, as after a failed script.
        if (IBTransaction1.InTransaction())
            IBTransaction1.Commit();
        for (const auto& [sql, rows] : c.checks)
            EXPECT_EQ(Committed(database, sql), rows) << sql;
        IBDatabase1.Close();
    }
}

TEST_F(IBScriptTest, CommitAndRollbackStatements) {
    // Trace: 1 is committed; 2 is committed, keeping the transaction open; 3 is rolled back; 4 and
    // 5 are committed with retaining. COMMIT WORK RETAINING is accepted, unlike COMMIT WORK alone.
    Run({"INSERT INTO T VALUES (1);", "commit;", "INSERT INTO T VALUES (2);", "COMMIT RETAINING;",
         "INSERT INTO T VALUES (3);", "rollback;", "INSERT INTO T VALUES (4);", "COMMIT WORK RETAINING;",
         "INSERT INTO T VALUES (5);", "COMMIT RETAINING;"});
    EXPECT_EQ(Rows(), "1,2,4,5");
    EXPECT_TRUE(IBTransaction1.InTransaction()); // kept by the retaining commit
}

TEST_F(IBScriptTest, SavepointsAndBatches) {
    // ROLLBACK TO S1 undoes 2, while 3 survives the release of S2. The batch runs CREATE TABLE U
    // and the insert of 4 only at BATCH EXECUTE.
    Run({"INSERT INTO T VALUES (1);", "SAVEPOINT S1;", "INSERT INTO T VALUES (2);",
         "ROLLBACK TO SAVEPOINT S1;", "SAVEPOINT S2;", "INSERT INTO T VALUES (3);", "RELEASE SAVEPOINT S2;",
         "BATCH START;", "CREATE TABLE U (B INTEGER);", "INSERT INTO T VALUES (4);", "BATCH EXECUTE;",
         "COMMIT;"});
    EXPECT_EQ(Rows(), "1,3,4");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM U"), "0");
    try {
        Run({"BATCH START;", "INSERT INTO T VALUES (5);", "SELECT A FROM T;", "BATCH EXECUTE;"});
        FAIL() << "no error";
    } catch (const EIBClientError& e) {
        // A SELECT inside a batch raises a client error.
        EXPECT_EQ(e.Message(), "Only DDL and DML (excluding Select statements) allowed within a Batch block");
    }
    EXPECT_TRUE(IBScript1.Paused);
    EXPECT_FALSE(IBTransaction1.InTransaction()); // the unfinished batch never ran
    // The insert of 5 never ran.
    EXPECT_EQ(Rows(), "1,3,4");
}

TEST_F(IBScriptTest, BodiesWithAndWithoutSetTerm) {
    // The procedure body ends with a plain END; and no SET TERM. The trigger's terminator ^ stands
    // on its own line after a lower-case end.
    Run({"CREATE PROCEDURE P RETURNS (R INTEGER) AS", "BEGIN", "  R = 42;", "  SUSPEND;", "END;",
         "SET TERM ^ ;", "CREATE TRIGGER T_BI FOR T ACTIVE BEFORE INSERT AS", "BEGIN",
         "  IF (NEW.A IS NULL) THEN NEW.A = 7;", "end", "^", "SET TERM ; ^", "INSERT INTO T SELECT R FROM P;",
         "INSERT INTO T VALUES (NULL);", "alter trigger T_BI inactive;", "COMMIT;"});
    EXPECT_FALSE(IBScript1.Paused);
    EXPECT_EQ(IBScript1.Terminator, ";");
    // P gives 42, and the trigger turns the NULL insert into 7 before the later ALTER makes it
    // inactive.
    EXPECT_EQ(Rows(), "7,42");
    EXPECT_EQ(Rows("SELECT RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'T_BI'"), "1");
}

TEST_F(IBScriptTest, SetStatements) {
    // AUTODDL OFF keeps DDL in the script transaction, SAVEPOINTS OFF adds no_savepoint to the
    // transaction's parameters, and SET NAMES is stored upper-cased.
    Run({"SET AUTODDL OFF;", "CREATE TABLE U (B INTEGER);", "SET SAVEPOINTS OFF;", "SET NAMES win1252;",
         "SET STATISTICS OFF;"});
    EXPECT_FALSE(IBScript1.AutoDDL);
    EXPECT_FALSE(IBScript1.Statistics);
    EXPECT_EQ(IBScript1.CharSet, "WIN1252");
    EXPECT_EQ(IBTransaction1.Params, std::vector<std::string>{"no_savepoint"});
    EXPECT_TRUE(IBTransaction1.InTransaction()); // the table waits in the script transaction
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'U'"), "0");
    // The commit makes U visible, and SAVEPOINTS ON removes the parameter again.
    Run({"SET AUTODDL ON;", "COMMIT;", "SET SAVEPOINTS ON;"});
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'U'"), "1");
    EXPECT_TRUE(IBTransaction1.Params.empty());
}

TEST_F(IBScriptTest, SqlDialectChangeReconnects) {
    // In dialect 1, a double-quoted text is a string; in dialect 3, the same text is an
    // identifier, so the second SELECT fails.
    Run({"INSERT INTO T VALUES (1);", "SELECT \"text\" FROM RDB$DATABASE;"}); // dialect 1: a string
    const auto serial = IBDatabase1.Serial();
    EXPECT_THROW(Run({"SET SQL DIALECT 3;", "SELECT \"text\" FROM RDB$DATABASE;"}), EIBError); // a name
    // A changed Serial shows that the dialect change reconnected.
    EXPECT_NE(IBDatabase1.Serial(), serial);
    EXPECT_EQ(IBDatabase1.SQLDialect, 3);
    EXPECT_TRUE(IBDatabase1.Connected());
    EXPECT_EQ(Rows(), ""); // closing the connection rolled the open insert back

    Run({"SET SQL DIALECT 3;"}); // same dialect: the connection stays
    EXPECT_EQ(IBDatabase1.SQLDialect, 3);
}

TEST_F(IBScriptTest, CreateConnectAndDropDatabases) {
    const std::string other = dir.File("OTHER.FDB");
    // CREATE DATABASE moves the connection to the new file in the dialect set just before it.
    // CONNECT then moves it back and takes the user and password into Params.
    Run({"SET SQL DIALECT 1;",
         "CREATE DATABASE '" + other + "' USER 'ROOT' PASSWORD '418637' PAGE_SIZE 8192;",
         "CREATE TABLE X (A INTEGER);", "INSERT INTO X VALUES (5);", "COMMIT;",
         "CONNECT '" + path + "' USER 'ROOT' PASSWORD '418637';", "INSERT INTO T VALUES (6);", "COMMIT;"});
    EXPECT_EQ(IBDatabase1.DatabaseName, path);
    EXPECT_EQ(IBDatabase1.Params, (std::vector<std::string>{"user_name=ROOT", "password=418637"}));
    EXPECT_EQ(Rows(), "6");
    EXPECT_EQ(Committed(other, "SELECT A FROM X"), "5");
    EXPECT_EQ(Committed(other, "SELECT MON$SQL_DIALECT FROM MON$DATABASE"), "1");

    // SET NAMES before CONNECT adds lc_ctype. The role may be quoted and the user not. Params are
    // replaced as a whole, so no password remains.
    Run({"SET NAMES WIN1252;", "CONNECT \"" + other + "\" user ROOT role \"R1\";", "DROP DATABASE;"});
    EXPECT_EQ(IBDatabase1.Params,
              (std::vector<std::string>{"user_name=ROOT", "user_role=R1", "lc_ctype=WIN1252"}));
    EXPECT_FALSE(IBDatabase1.Connected());
    // DROP DATABASE disconnects and deletes the file.
    EXPECT_NE(access(other.c_str(), F_OK), 0);
}

TEST_F(IBScriptTest, InputReadsTheIncludedFileFirst) {
    // The included file uses CR LF line endings and splits a statement over two lines.
    dir.Write("inc.sql", "INSERT INTO T VALUES (2);\r\nINSERT INTO T\r\nVALUES (3);\r\n");
    vadoveru::test::ScopedCwd cwd(dir.Path());
    // INPUT finds the relative path from the current folder, and its statements run in place of
    // it, before 4 is inserted.
    Run({"INSERT INTO T VALUES (1);", "INPUT inc.sql;", "INSERT INTO T VALUES (4);", "COMMIT;"});
    EXPECT_FALSE(IBScript1.Paused);
    EXPECT_EQ(Rows(), "1,2,3,4");
}
