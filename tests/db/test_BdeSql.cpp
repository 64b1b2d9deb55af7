// The alias layer over both drivers: a real MariaDB server (the `mariadb` fixture) and an SQLite file,
// seeded with the same statements, read through the objects the wait window holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "core/Text1252.h"
#include "core/Unscramble.h"
#include "db/BdeDataSource.h"
#include "db/BdeDatabase.h"
#include "db/BdeQuery.h"
#include "db/BdeSession.h"
#include "db/BdeTable.h"
#include "db/DatabaseError.h"
#include "support/Mariadb.h"
#include "support/Sqlite.h"
#include "support/TempDir.h"

using namespace vadoveru;
using namespace vadoveru::bde;

namespace {

// CRLF endings with a blank line and no final break; Script3 uses LF only, so the memo must split
// both styles.
const std::string Script2 = W("-- script 2\r\ninsert into t values ('ação');\r\n\r\nfim");
const std::string Script3 = "-- script 3\nlf only\n";

// The same statements for both engines; on MariaDB the names table keeps its text as Unicode.
std::string SeedSql(bool mysql) {
    const auto row = [](const char* programa, const char* versao, const char* liberado,
                        std::string_view texto) {
        return std::string("insert into scripts values ('") + programa + "','" + versao + "','" + liberado +
               "'," + test::HexLiteral(texto) + ");\n";
    };
    // The released TOVERAL versions are 1, 2, 3 and 10. Version 4 is not released and version 5
    // belongs to another program, so neither may appear in the runner's queries. The principal row
    // holds two passwords scrambled with keys 7 and 2.
    return "create table scripts (programa varchar(20) not null, versao varchar(10) not null,"
           " liberado char(1), texto text not null);\n" +
           row("TOVERAL", "1", "S", "select 1;") + row("TOVERAL", "2", "S", Script2) +
           row("TOVERAL", "3", "S", Script3) + row("TOVERAL", "10", "S", "-- script 10\r\ncommit work;\r\n") +
           row("TOVERAL", "4", "N", "-- not released") + row("OUTRO", "5", "S", "-- another program") +
           "create table principal (senha_ftp varchar(40), senha_ftp2 varchar(40));\n"
           "insert into principal values (" +
           test::HexLiteral(Scramble(W("segredo-ç"), 7)) + "," + test::HexLiteral(Scramble("outra", 2)) +
           ");\n" + "create table nomes (nome varchar(20))" + (mysql ? " character set utf8mb4" : "") +
           ";\n" + "insert into nomes values ('" + W("ação") + "');\n";
}

// The runner's queries, built as it builds them.
std::string CountQuery(const std::string& version) {
    // versao is compared as text, so versao > '1' matches 10, 2 and 3 and sorts 10 first; above
    // '3' there is only the unreleased 4, so the count is 0.
    return "select count(*) ct from scripts where programa='TOVERAL' and versao>'" + version +
           "' and liberado='S' order by versao";
}
// The count and the list share one filter, so Query3's count equals the number of rows Query2
// lists.
std::string ListQuery(const std::string& version) {
    return "select programa,versao from scripts where programa='TOVERAL' and versao>'" + version +
           "' and liberado='S' order by versao";
}

// The database objects of the wait window, with their design settings.
struct WaitWindowObjects {
    // The session comes first because each object below takes it in its constructor, and members
    // are built in declaration order.
    TSession session;
    TDatabase Database1{session};
    TQuery Query2{session};
    TQuery Query3{session};
    TDataSource DataSource3;
    TTable Table2{session};

    // Database1 names the connection Sistema_my over the Check alias, and the queries and the
    // table refer to it only by that name. Table2 is a detail of Query2 through DataSource3,
    // matched on programa and versao.
    WaitWindowObjects(const std::string& user, const std::string& password) {
        Database1.DatabaseName = "Sistema_my";
        Database1.AliasName = "Check";
        Database1.LoginPrompt = false;
        // The login prompt is off, so user name and password come from Params; BreakLogin replaces
        // the second entry.
        Database1.Params = {"USER NAME=" + user, "PASSWORD=" + password};
        Query2.DatabaseName = Query3.DatabaseName = Table2.DatabaseName = "Sistema_my";
        DataSource3.DataSet = &Query2;
        Table2.TableName = "scripts";
        Table2.IndexFieldNames = Table2.MasterFields = "programa;versao";
        Table2.MasterSource = &DataSource3;
    }

    // Closes, replaces the statement and reopens, as the runner does; Open also connects Database1
    // on demand, which the count test checks.
    void Run(TQuery& query, const std::string& sql) {
        query.Close();
        query.SQL.clear();
        query.SQL.push_back(sql);
        query.Open();
    }
};

const char* const User = "bde_t";
const char* const Password = "certa";

class BdeSql : public ::testing::TestWithParam<std::string> {
protected:
    // Each driver gets freshly seeded data: for MariaDB a new database with a user granted every
    // right on it, for SQLite a file in the temporary directory. Either way the Check alias is
    // written to bde.cfg and VADOVERU_BDE_CONFIG points at it.
    void SetUp() override {
        std::string alias;
        if (GetParam() == "MYSQL") {
            database_ = test::CreateMariadbDatabase("bde");
            test::RunMariadbSql(std::string("CREATE USER IF NOT EXISTS '") + User + "'@'%' IDENTIFIED BY '" +
                                Password + "'; GRANT ALL ON " + database_ + ".* TO '" + User + "'@'%';");
            test::RunMariadbSql(SeedSql(true), database_);
            const test::MariadbServer server = test::Mariadb();
            alias = "TYPE=MYSQL\nSERVER NAME=" + server.host + "\nPORT=" + std::to_string(server.port) +
                    "\nDATABASE NAME=" + database_ + "\n";
        } else {
            const std::string file = dir_.File("maker.db");
            test::RunSqlite(file, SeedSql(false));
            alias = "TYPE=SQLITE\nDATABASE NAME=" + file + "\n";
        }
        ::setenv("VADOVERU_BDE_CONFIG", dir_.Write("bde.cfg", "[Check]\n" + alias).c_str(), 1);
    }
    // Only the variable is cleared; the files go with dir_.
    void TearDown() override { ::unsetenv("VADOVERU_BDE_CONFIG"); }

    // Points the alias at something the driver must refuse: a wrong password, a missing file.
    void BreakLogin(WaitWindowObjects& objects) {
        // For MariaDB the password parameter is replaced. For SQLite the alias file is rewritten
        // to name a database file that does not exist, and the test relies on the next Open
        // reading it.
        if (GetParam() == "MYSQL")
            objects.Database1.Params[1] = "PASSWORD=errada";
        else
            dir_.Write("bde.cfg", "[Check]\nTYPE=SQLITE\nDATABASE NAME=" + dir_.File("missing.db") + "\n");
    }

    // Holds bde.cfg and, for SQLite, the database file for the life of one test.
    test::TempDir dir_;
    std::string database_;
};

} // namespace

TEST_P(BdeSql, OpensWithTheRightLoginAndRefusesAWrongOneWithTheDriversMessage) {
    WaitWindowObjects objects(User, Password);
    // Open connects at once and Close disconnects.
    objects.Database1.Open();
    EXPECT_TRUE(objects.Database1.Connected());
    objects.Database1.Close();
    EXPECT_FALSE(objects.Database1.Connected());

    BreakLogin(objects);
    try {
        objects.Database1.Open();
        FAIL() << "opened";
    } catch (const EDatabaseError& e) {
        // The driver's own message is passed on: the server's access-denied text, or the SQLite
        // failure followed by the file path.
        const std::string expected = GetParam() == "MYSQL"
                                         ? "Access denied for user 'bde_t'@"
                                         : "unable to open database file: " + dir_.File("missing.db");
        EXPECT_NE(e.Message().find(expected), std::string::npos) << e.Message();
    }
    // A failed Open leaves the database disconnected.
    EXPECT_FALSE(objects.Database1.Connected());
}

TEST_P(BdeSql, CountAndListQueriesOpenTheDatabaseAndListInVersionOrder) {
    WaitWindowObjects objects(User, Password);
    objects.Run(objects.Query3, CountQuery("1"));
    EXPECT_TRUE(objects.Database1.Connected()); // opened on demand
    // Versions 10, 2 and 3 are above 1 as text, so the count is 3.
    EXPECT_EQ(objects.Query3.FieldByName("ct").AsInteger(), 3);
    objects.Query3.Close();
    EXPECT_FALSE(objects.Query3.Active());

    objects.Run(objects.Query2, ListQuery("1"));
    std::vector<std::string> versions;
    for (; !objects.Query2.Eof(); objects.Query2.Next())
        versions.push_back(objects.Query2.FieldByName("versao").AsString());
    EXPECT_EQ(versions, (std::vector<std::string>{"10", "2", "3"})); // compared as text
    // Past the end the current row stays the last one: the version the runner records.
    EXPECT_EQ(objects.Query2.FieldByName("VERSAO").AsString(), "3");

    // Field names match in any letter case, as CT and VERSAO show. Above 3 there is only the
    // unreleased 4, so the count is 0 and the list opens at its end.
    objects.Run(objects.Query3, CountQuery("3"));
    EXPECT_EQ(objects.Query3.FieldByName("CT").AsInteger(), 0);
    objects.Run(objects.Query2, ListQuery("3"));
    EXPECT_TRUE(objects.Query2.Eof());
}

// A new statement never shows the rows of the old one: changing the text closes the query.
TEST_P(BdeSql, ChangingTheTextClosesTheQuery) {
    WaitWindowObjects objects(User, Password);
    // Each change is applied to an open query standing past its first row; replacing the text,
    // clearing it and appending an empty line all count as changing it.
    const std::vector<std::function<void(TQuery&)>> changes = {
        [](TQuery& q) { q.SQL = {ListQuery("3")}; },
        [](TQuery& q) { q.SQL.clear(); },
        [](TQuery& q) { q.SQL.push_back(""); },
    };
    for (const auto& change : changes) {
        objects.Run(objects.Query2, ListQuery("1"));
        objects.Query2.Next();
        change(objects.Query2);
        EXPECT_FALSE(objects.Query2.Active());
    }
    // Assigning while closed and then opening runs the new text: nothing lies above 3, and above 2
    // there is only version 3.
    objects.Query2.SQL = {ListQuery("3")};
    objects.Query2.Open();
    EXPECT_TRUE(objects.Query2.Eof());
    objects.Query2.SQL = {ListQuery("2")};
    objects.Query2.Open();
    EXPECT_EQ(objects.Query2.FieldByName("versao").AsString(), "3");
}

TEST_P(BdeSql, DetailTableFollowsTheListQueryWithScriptLinesByteExact) {
    WaitWindowObjects objects(User, Password);
    objects.Run(objects.Query2, ListQuery("1"));
    // Rows come in list order 10, 2, 3. Script 2 keeps its empty line and its accented text byte
    // for byte, and both CRLF and LF scripts split into lines.
    const std::vector<std::vector<std::string>> expected = {
        {"-- script 10", "commit work;"},
        {"-- script 2", W("insert into t values ('ação');"), "", "fim"},
        {"-- script 3", "lf only"},
    };
    // As the runner reads it: open on the current row, copy the memo's lines, close.
    for (const auto& lines : expected) {
        // Each Open reads the detail row matching Query2's current programa and versao.
        objects.Table2.Open();
        EXPECT_EQ(objects.Table2.FieldByName("texto").AsLines(), lines);
        objects.Table2.Close();
        // Moving the master while the table is closed selects the next version for the next Open.
        objects.Query2.Next();
    }

    // Left open, the table follows the master's moves.
    objects.Run(objects.Query2, ListQuery("10"));
    objects.Table2.Open();
    EXPECT_EQ(objects.Table2.FieldByName("versao").AsString(), "2");
    EXPECT_EQ(objects.Table2.FieldByName("texto").AsString(), Script2);
    // With the table left open, moving the master moves the detail to version 3 without reopening.
    objects.Query2.Next();
    EXPECT_EQ(objects.Table2.FieldByName("versao").AsString(), "3");
    EXPECT_EQ(objects.Table2.FieldByName("texto").AsString(), Script3);
    objects.Query2.Close(); // no master row: no detail row
    EXPECT_TRUE(objects.Table2.Eof());
    // The texto field of the missing detail row reads as null, not as empty text.
    EXPECT_TRUE(objects.Table2.FieldByName("texto").IsNull());
}

TEST_P(BdeSql, PasswordQueriesGiveTheScrambledColumns) {
    WaitWindowObjects objects(User, Password);
    // The stored columns are still scrambled; Unscramble recovers the texts the seed scrambled
    // with keys 7 and 2.
    objects.Run(objects.Query3, "select senha_ftp from principal");
    EXPECT_EQ(Unscramble(objects.Query3.FieldByName("senha_ftp").AsString()), W("segredo-ç"));
    objects.Run(objects.Query3, "select senha_ftp2 from principal");
    EXPECT_EQ(Unscramble(objects.Query3.FieldByName("senha_ftp2").AsString()), "outra");
}

TEST_P(BdeSql, TextCrossesAsWindows1252BothWays) {
    WaitWindowObjects objects(User, Password);
    // The accented literal in the statement and the value read back are the same bytes; a count of
    // 1 shows the literal matched the stored name.
    objects.Run(objects.Query3, W("select nome, count(*) ct from nomes where nome = 'ação' group by nome"));
    EXPECT_EQ(objects.Query3.FieldByName("ct").AsInteger(), 1);
    EXPECT_EQ(objects.Query3.FieldByName("nome").AsString(), W("ação"));
    if (GetParam() == "MYSQL") { // the server converted to and from its Unicode column
        // Read through a separate statement, the stored column is compared as hex.
        EXPECT_EQ(test::RunMariadbSql("select hex(nome) from nomes", database_), "61C3A7C3A36F\n");
    }
}

TEST_P(BdeSql, QuotedValuesComeBackUnchangedAndCannotExtendAStatement) {
    WaitWindowObjects objects(User, Password);
    for (const std::string& value :
         {std::string("it's"), std::string("a\\'b"), std::string("\\"), W("ç'ã")}) {
        // Values with a quote, backslashes and accented bytes must read back exactly from both
        // engines.
        objects.Run(objects.Query3, "select " + objects.Query3.QuoteLiteral(value) + " as v");
        EXPECT_EQ(objects.Query3.FieldByName("v").AsString(), value);
    }
    const std::string hostile = "1' or '1'='1";
    // The hostile value stays one string compared with versao, so no row matches and the count is
    // 0 rather than the number of scripts.
    objects.Run(objects.Query3,
                "select count(*) ct from scripts where versao=" + objects.Query3.QuoteLiteral(hostile));
    EXPECT_EQ(objects.Query3.FieldByName("ct").AsInteger(), 0);
}

TEST_P(BdeSql, FailuresRaiseWithTheirMessages) {
    WaitWindowObjects objects(User, Password);
    // Gives the EDatabaseError message, or "no error" when the action succeeds; other exception
    // types pass through.
    const auto messageOf = [](auto&& action) {
        try {
            action();
        } catch (const EDatabaseError& e) {
            return e.Message();
        }
        return std::string("no error");
    };
    const std::string syntax = messageOf([&] { objects.Run(objects.Query3, "selec 1"); });
    EXPECT_NE(syntax.find(GetParam() == "MYSQL" ? "You have an error in your SQL syntax" : "syntax error"),
              std::string::npos)
        << syntax;
    // A statement that fails leaves the query closed.
    EXPECT_FALSE(objects.Query3.Active());

    objects.Run(objects.Query3, "select senha_ftp from principal");
    EXPECT_EQ(messageOf([&] { objects.Query3.FieldByName("nada"); }), "Field 'nada' not found");
    // Reading a scrambled password as an integer raises; only the message's opening quote is
    // checked.
    EXPECT_EQ(messageOf([&] { objects.Query3.FieldByName("senha_ftp").AsInteger(); }).substr(0, 1), "'");

    // DatabaseName changes while the query is still open, so Close comes before Open, and that
    // Open resolves the new name and fails.
    objects.Query3.DatabaseName = "Outro";
    objects.Query3.Close();
    EXPECT_EQ(messageOf([&] { objects.Query3.Open(); }), "Database not found: Outro");
    objects.Query3.DatabaseName = "Sistema_my";
    // A statement without a result set raises when opened as a query; only the fixed start of the
    // message is compared.
    EXPECT_EQ(messageOf([&] { objects.Run(objects.Query3, "delete from principal"); }).substr(0, 26),
              "The query returns no rows:");
}

// Each test runs once per driver and its name ends in MYSQL or SQLITE.
INSTANTIATE_TEST_SUITE_P(Drivers, BdeSql, ::testing::Values("MYSQL", "SQLITE"),
                         [](const auto& p) { return p.param; });

// SQLite reads a file lazily; the connection still refuses one that is no database.
TEST(SqliteDriver, AFileThatIsNoDatabaseFailsAtTheConnection) {
    test::TempDir dir;
    // The file exists and is 4096 bytes of x, so only its content can make the connection fail.
    const std::string notDatabase = dir.Write("maker.db", std::string(4096, 'x'));
    ::setenv("VADOVERU_BDE_CONFIG",
             dir.Write("bde.cfg", "[Check]\nTYPE=SQLITE\nDATABASE NAME=" + notDatabase + "\n").c_str(), 1);
    WaitWindowObjects objects(User, Password);
    try {
        objects.Database1.Open();
        ADD_FAILURE() << "opened";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "file is not a database: " + notDatabase);
    }
    EXPECT_FALSE(objects.Database1.Connected());
    ::unsetenv("VADOVERU_BDE_CONFIG");
}

// AsLines splits on CRLF, LF or a lone CR. A null or empty field gives no lines, and a break at
// the very end adds none, while a blank line before that break is kept.
TEST(TField, LinesAndIntegersAsAMemoAndTheQueriesReadThem) {
    struct LinesCase {
        std::optional<std::string> text;
        std::vector<std::string> lines;
    } lines[] = {
        {std::nullopt, {}},
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\rb\r\n\r\n", {"a", "b", ""}},
    };
    for (const auto& c : lines)
        EXPECT_EQ(TField("texto", c.text).AsLines(), c.lines) << c.text.value_or("NULL");

    // AsInteger trims surrounding blanks and reads null as 0, but empty text, trailing letters and
    // values beyond int raise EDatabaseError.
    struct IntegerCase {
        std::optional<std::string> text;
        std::optional<int> value; // empty: raises
    } integers[] = {
        {"3", 3}, {" 42 ", 42}, {"-7", -7}, {std::nullopt, 0}, {"", {}}, {"12a", {}}, {"99999999999", {}},
    };
    for (const auto& c : integers) {
        if (c.value)
            EXPECT_EQ(TField("ct", c.text).AsInteger(), *c.value) << c.text.value_or("NULL");
        else
            EXPECT_THROW(TField("ct", c.text).AsInteger(), EDatabaseError) << *c.text;
    }
}
