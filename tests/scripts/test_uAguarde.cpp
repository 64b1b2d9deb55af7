// The wait window and its script run: the maker's `scripts` table in a real MariaDB server (the
// `mariadb` fixture) and in an SQLite file, local databases in embedded Firebird files.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>

#include "app/Unit2.h"
#include "core/Text1252.h"
#include "db/IBDatabase.h"
#include "db/IBQuery.h"
#include "db/IBTransaction.h"
#include "platform/Dialogs.h"
#include "platform/QtText.h"
#include "scripts/uAguarde.h"
#include "support/Firebird.h"
#include "support/Mariadb.h"
#include "support/Sqlite.h"
#include "support/TempDir.h"

using namespace vadoveru;
using platform::DialogKind;
using platform::DialogRequest;
using test::TempDir;

namespace {

// One row of the maker's `scripts` table; the text's lines are stored joined by CR LF.
struct Released {
    std::string programa, versao, liberado;
    std::vector<std::string> texto;
};

std::string Literal(const std::string& value) {
    std::string out = "'";
    for (const char c : value)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

std::string Insert(int value) {
    return "insert into t values (" + std::to_string(value) + ");";
}

// The statements that give a local database its VERSAO table: none, an empty one, or one row.
std::string NoVersao() {
    return "";
}
std::string VersaoTable(std::optional<std::string> row) {
    return "CREATE TABLE VERSAO (VERSAO VARCHAR(10));\n" +
           (row ? "INSERT INTO VERSAO VALUES (" + Literal(*row) + ");\n" : std::string());
}

// A fresh connection of its own to a local database, with one query in its own transaction.
struct LocalConnection {
    db::TIBDatabase database;
    db::TIBTransaction transaction{&database};
    db::TIBQuery query;

    LocalConnection(const std::string& path, const std::string& sql) {
        database.DatabaseName = path;
        database.Params = {"user_name=ROOT"};
        query.Database = &database;
        query.Transaction = &transaction;
        database.Open();
        query.SQL = {sql};
    }
};

// The first column of every row, joined by ",", as a new connection sees it.
std::string Rows(const std::string& path, const std::string& sql) {
    LocalConnection c(path, sql);
    std::string rows;
    for (c.query.Open(); !c.query.Eof(); c.query.Next())
        rows += (rows.empty() ? "" : ",") + c.query.Fields(0).AsString();
    return rows;
}

// The message the engine gives for a statement on that database (empty when it succeeds).
std::string ErrorOf(const std::string& path, const std::string& sql) {
    LocalConnection c(path, sql);
    try {
        c.query.ExecSQL();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

// A shop's working folder and alias store, the maker's database (engine given by the parameter)
// and the local databases the tests add. The error screen is answered by its button.
class Runner : public ::testing::TestWithParam<std::string> {
protected:
    TempDir dir;
    std::string work = dir.Path() + "/work";
    std::unique_ptr<test::ScopedCwd> cwd;
    std::string makerAlias;
    std::string localAliases;
    QListWidget list;
    std::vector<std::string> screens; // bottom lines of the error screens shown
    std::vector<int> bar;             // every value pb1 took
    int tag = -1;

    void SetUp() override {
        std::filesystem::create_directories(work);
        cwd = std::make_unique<test::ScopedCwd>(work);
        const std::string table = "create table scripts (programa varchar(20), versao varchar(10), "
                                  "liberado char(1), texto text);\n";
        if (GetParam() == "MYSQL") {
            database_ = test::CreateMariadbDatabase("runner");
            test::RunMariadbSql("CREATE USER IF NOT EXISTS 'vadoveru'@'%' IDENTIFIED BY 'vadoveru'; "
                                "GRANT SELECT ON " +
                                database_ + ".* TO 'vadoveru'@'%';");
            test::RunMariadbSql(table, database_);
            const test::MariadbServer server = test::Mariadb();
            makerAlias = "TYPE=MYSQL\nSERVER NAME=" + server.host + "\nPORT=" + std::to_string(server.port) +
                         "\nDATABASE NAME=" + database_ + "\n";
        } else {
            database_ = dir.File("maker.db");
            RunSqlite(table);
            makerAlias = "TYPE=SQLITE\nDATABASE NAME=" + database_ + "\n";
        }
        WriteAliasStore();
        platform::SetDialogHook([this](const DialogRequest& r) {
            if (r.kind != DialogKind::Modal)
                return false;
            auto* screen = static_cast<app::TForm2*>(r.window);
            screens.push_back(FromQString(screen->Label1->text()));
            screen->Button3->click();
            return true;
        });
    }
    void TearDown() override {
        platform::SetDialogHook(nullptr);
        ::unsetenv("VADOVERU_BDE_CONFIG");
        cwd.reset();
    }

    void Release(const std::vector<Released>& rows) {
        std::string sql;
        for (const Released& r : rows) {
            std::string text;
            for (const std::string& line : r.texto)
                text += (text.empty() ? "" : "\r\n") + line;
            sql += "insert into scripts values (" + Literal(r.programa) + "," + Literal(r.versao) + "," +
                   Literal(r.liberado) + "," + test::HexLiteral(text) + ");\n";
        }
        if (GetParam() == "MYSQL")
            test::RunMariadbSql(sql, database_);
        else
            RunSqlite(sql);
    }

    // A local database file with table T (A INTEGER), listed under the alias name.
    std::string Local(const std::string& alias, const std::string& setup, bool ticked = true) {
        const std::string path = dir.File(alias + ".FDB");
        test::CreateFirebirdDatabase(path, 1);
        test::RunIsql("CONNECT '" + path + "' USER 'ROOT';\nCREATE TABLE T (A INTEGER);\n" + setup);
        localAliases += "[" + alias + "]\nTYPE=INTRBASE\nSERVER NAME=" + path + "\n\n";
        WriteAliasStore();
        auto* item = new QListWidgetItem(ToQString(alias), &list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        return path;
    }

    void Run() {
        scripts::Taguarde window;
        window.CheckListBox = &list;
        QObject::connect(window.pb1, &QProgressBar::valueChanged, [this](int v) { bar.push_back(v); });
        window.Timer1Timer();
        tag = window.Tag;
    }

    std::vector<std::string> ErrorFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(work))
            if (entry.path().filename().string().starts_with("SCRIPT_ERRO"))
                names.push_back(entry.path().filename().string());
        return names;
    }

private:
    void WriteAliasStore() {
        ::setenv("VADOVERU_BDE_CONFIG",
                 dir.Write("bde.cfg", "[Check]\n" + makerAlias + "\n" + localAliases).c_str(), 1);
    }
    void RunSqlite(const std::string& sql) { test::RunSqlite(database_, sql); }

    std::string database_;
};

INSTANTIATE_TEST_SUITE_P(Maker, Runner, ::testing::Values("MYSQL", "SQLITE"));

TEST_P(Runner, EachTickedDatabaseRunsTheReleasedScriptsAfterItsVersion) {
    Release({{"TOVERAL", "0", "S", {Insert(0)}},
             {"TOVERAL", "1", "S", {Insert(1)}},
             {"TOVERAL", "2", "N", {Insert(2)}},
             {"OUTRO", "3", "S", {Insert(3)}},
             {"TOVERAL", "4", "S", {Insert(4)}}});
    const std::string fresh = Local("NOVA", NoVersao());
    const std::string atOne = Local("LOJA", VersaoTable("1"));
    const std::string unticked = Local("OUTRA", VersaoTable("0"), false);
    Run();

    // Without VERSAO the table is made with "0", so "0" itself does not run.
    EXPECT_EQ(Rows(fresh, "SELECT A FROM T ORDER BY A"), "1,4");
    EXPECT_EQ(Rows(fresh, "SELECT VERSAO FROM VERSAO"), "4");
    EXPECT_EQ(Rows(atOne, "SELECT A FROM T ORDER BY A"), "4");
    EXPECT_EQ(Rows(atOne, "SELECT VERSAO FROM VERSAO"), "4");
    EXPECT_EQ(Rows(unticked, "SELECT COUNT(*) FROM T"), "0");
    EXPECT_EQ(Rows(unticked, "SELECT VERSAO FROM VERSAO"), "0");
    EXPECT_EQ(tag, 0);
    EXPECT_TRUE(ErrorFiles().empty());
}

TEST_P(Runner, EmptyVersaoRunsEveryReleasedScriptAndAddsNoRow) {
    Release({{"TOVERAL", "1", "S", {Insert(1)}}, {"TOVERAL", "2", "S", {Insert(2)}}});
    const std::string local = Local("LOJA", VersaoTable(std::nullopt));
    Run();
    EXPECT_EQ(Rows(local, "SELECT A FROM T ORDER BY A"), "1,2");
    EXPECT_EQ(Rows(local, "SELECT COUNT(*) FROM VERSAO"), "0");
}

TEST_P(Runner, NothingNewerFillsTheBarAndLeavesTheVersion) {
    Release({{"TOVERAL", "1", "S", {Insert(1)}}, {"TOVERAL", "2", "S", {Insert(2)}}});
    const std::string local = Local("LOJA", VersaoTable("2"));
    Run();
    EXPECT_EQ(bar, std::vector<int>({100}));
    EXPECT_EQ(Rows(local, "SELECT COUNT(*) FROM T"), "0");
    EXPECT_EQ(Rows(local, "SELECT VERSAO FROM VERSAO"), "2");
}

TEST_P(Runner, ThreeScriptsAdvanceTheBarByThirds) {
    Release({{"TOVERAL", "1", "S", {Insert(1)}},
             {"TOVERAL", "2", "S", {Insert(2), "-- a comment; it's no statement", Insert(99)}},
             {"TOVERAL", "3", "S", {Insert(3)}}});
    const std::string local = Local("LOJA", VersaoTable("0"));
    Run();
    EXPECT_EQ(bar, std::vector<int>({33, 67, 100}));
    EXPECT_EQ(Rows(local, "SELECT A FROM T ORDER BY A"), "1,2,3,99");
    EXPECT_EQ(Rows(local, "SELECT VERSAO FROM VERSAO"), "3");
    EXPECT_EQ(tag, 0);
    EXPECT_TRUE(ErrorFiles().empty());
}

// Scripts as others write them ("--" comments, keywords in lower case, RECREATE, COMMENT ON, MERGE)
// run to their end, and the version reaches the last one.
TEST_P(Runner, ScriptsAsOthersWriteThemRunToTheirEnd) {
    Release({{"TOVERAL", "1", "S", {"-- comment", "create table t1 (id integer);", Insert(1)}},
             {"TOVERAL",
              "2",
              "S",
              {"set term ^ ;", "create procedure p1 as", "begin", "  -- it's a comment", "  exit;", "end^",
               "create procedure p2 as begin exit; end^", "set term ; ^", Insert(2)}},
             {"TOVERAL", "3", "S", {Insert(3) + " --/* old", Insert(4)}},
             {"TOVERAL",
              "4",
              "S",
              {"set sql dialect 1;", "create table t2 (id integer not null primary key);",
               "set statistics index rdb$primary1;", Insert(5)}},
             {"TOVERAL",
              "5",
              "S",
              {"recreate table t1 (id integer, name varchar(10));", "comment on table t1 is 'x';",
               "merge into t using (select 6 as a from rdb$database) s on t.a = s.a",
               "  when not matched then insert (a) values (s.a);"}}});
    const std::string local = Local("LOJA", VersaoTable("0"));
    Run();
    EXPECT_EQ(Rows(local, "SELECT A FROM T ORDER BY A"), "1,2,3,4,5,6");
    EXPECT_EQ(Rows(local, "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'T1'"), "2");
    EXPECT_EQ(Rows(local, "SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES ORDER BY 1"), "P1,P2");
    EXPECT_EQ(Rows(local, "SELECT VERSAO FROM VERSAO"), "5");
    EXPECT_EQ(bar, std::vector<int>({20, 40, 60, 80, 100}));
    EXPECT_EQ(tag, 0);
    EXPECT_TRUE(ErrorFiles().empty());
}

// A script the executor cannot parse to its end failed, like one the engine refused: the statements
// before the one that stopped it stay, the error file names the reason and the line, the error
// screen is shown, the version goes no further than that script and the later scripts do not run.
// Each database starts at a version of its own: "10" runs 11 and 12, "20" runs 21 and 22, ...
TEST_P(Runner, AScriptThatCannotBeParsedToItsEndFails) {
    struct Case {
        std::string alias;
        std::vector<std::string> stopping; // between two inserts of the second script
        std::string message;
    };
    const Case cases[] = {
        {"LOJA1", {"-- isql's own command:", "set echo on;"}, "Invalid statement (linha 3 do script)"},
        {"LOJA2", {"/* never closed"}, "Invalid Comment (linha 2 do script)"},
        {"LOJA3", {"input 'missing.sql';"}, "Unable to open file missing.sql (linha 2 do script)"},
        {"LOJA4", {"comment 'no ON';"}, "Invalid statement (linha 2 do script)"},
    };
    std::vector<Released> released;
    std::vector<std::string> paths;
    for (std::size_t k = 1; k <= std::size(cases); ++k) {
        const Case& c = cases[k - 1];
        const int base = static_cast<int>(k) * 10;
        std::vector<std::string> second = {Insert(base + 1)};
        second.insert(second.end(), c.stopping.begin(), c.stopping.end());
        second.push_back(Insert(base + 9));
        released.push_back({"TOVERAL", std::to_string(base + 1), "S", {Insert(base)}});
        released.push_back({"TOVERAL", std::to_string(base + 2), "S", second});
        released.push_back({"TOVERAL", std::to_string(base + 3), "S", {Insert(base + 3)}});
        paths.push_back(Local(c.alias, VersaoTable(std::to_string(base))));
    }
    Release(released);
    Run();

    EXPECT_EQ(tag, 1);
    EXPECT_EQ(screens.size(), std::size(cases));
    const std::vector<std::string> files = ErrorFiles();
    for (std::size_t k = 1; k <= std::size(cases); ++k) {
        const Case& c = cases[k - 1];
        SCOPED_TRACE(c.alias);
        const int base = static_cast<int>(k) * 10;
        EXPECT_EQ(Rows(paths[k - 1], "SELECT A FROM T ORDER BY A"),
                  std::to_string(base) + "," + std::to_string(base + 1));
        EXPECT_EQ(Rows(paths[k - 1], "SELECT VERSAO FROM VERSAO"), std::to_string(base + 2));
        const auto file = std::find_if(files.begin(), files.end(), [&](const std::string& name) {
            return name.ends_with(" M-" + c.alias + ".TXT");
        });
        ASSERT_NE(file, files.end());
        std::string script;
        for (const std::string& line : c.stopping)
            script += line + "\r\n";
        EXPECT_EQ(test::ReadFile(work + "/" + *file), "/* ERRO: \r\n \r\n" + c.message +
                                                          "\r\n \r\n.....  */\r\n \r\n" + Insert(base + 1) +
                                                          "\r\n" + script + Insert(base + 9) + "\r\n");
    }
}

// "COMMIT;" keeps row 1 from the rollback; unblanked, "commit work;" would end the script before row 3.
TEST_P(Runner, CommitWorkLinesAreBlankedWhileCommitCommits) {
    Release({{"TOVERAL",
              "1",
              "S",
              {Insert(1), "COMMIT;", Insert(2), "ROLLBACK;", "commit work;", "  Commit Work;", Insert(3)}}});
    const std::string local = Local("LOJA", VersaoTable("0"));
    Run();
    EXPECT_EQ(Rows(local, "SELECT A FROM T ORDER BY A"), "1,3");
    EXPECT_TRUE(ErrorFiles().empty());
}

// A script that ends inside "SET TERM ^" leaves nothing behind for the next one.
TEST_P(Runner, EachScriptStartsWithTheSemicolonTerminator) {
    Release({{"TOVERAL", "1", "S", {"SET TERM ^ ;", "insert into t values (1)^"}},
             {"TOVERAL", "2", "S", {Insert(2), Insert(3)}}});
    const std::string local = Local("LOJA", VersaoTable("0"));
    Run();
    EXPECT_EQ(Rows(local, "SELECT A FROM T ORDER BY A"), "1,2,3");
    EXPECT_TRUE(ErrorFiles().empty());
}

// The second script fails on LOJA1 (no table B_ONLY there) and runs on LOJA2.
TEST_P(Runner, AFailingScriptIsSavedAndEndsThatDatabaseOnly) {
    const std::string failing = W("insert into b_only values ('ação');");
    Release({{"TOVERAL", "1", "S", {Insert(1)}},
             {"TOVERAL", "2", "S", {Insert(21), "commit work;", failing, Insert(22)}},
             {"TOVERAL", "3", "S", {Insert(3)}}});
    const std::string failed = Local("LOJA1", VersaoTable("0"));
    const std::string other = Local("LOJA2", VersaoTable("0") + "CREATE TABLE B_ONLY (X VARCHAR(10));\n");
    const std::time_t before = std::time(nullptr);
    Run();
    const std::time_t after = std::time(nullptr);

    EXPECT_EQ(Rows(failed, "SELECT A FROM T ORDER BY A"), "1,21");
    EXPECT_EQ(Rows(failed, "SELECT VERSAO FROM VERSAO"), "2");
    EXPECT_EQ(Rows(other, "SELECT A FROM T ORDER BY A"), "1,3,21,22");
    EXPECT_EQ(Rows(other, "SELECT VERSAO FROM VERSAO"), "3");
    EXPECT_EQ(tag, 1);
    EXPECT_EQ(bar, std::vector<int>({33, 67, 100, 33, 67, 100}));

    const std::vector<std::string> files = ErrorFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0];
    std::vector<std::string> expected; // the name for each second the run lasted
    for (std::time_t t = before; t <= after; ++t) {
        char stamp[64];
        std::strftime(stamp, sizeof stamp, "%d-%m-%Y_HR_%H-%M-%S", std::localtime(&t));
        expected.push_back(std::string("SCRIPT_ERRO_DT_") + stamp + " M-LOJA1.TXT");
    }
    EXPECT_NE(std::find(expected.begin(), expected.end(), name), expected.end()) << name;
    EXPECT_EQ(screens, std::vector<std::string>({W("SCRIPT EM EXECUÇÃO SALVO: ") + name}));

    const std::string message = ErrorOf(failed, failing.substr(0, failing.size() - 1));
    EXPECT_NE(message.find("B_ONLY"), std::string::npos) << message;
    EXPECT_EQ(test::ReadFile(work + "/" + name), "/* ERRO: \r\n \r\n" + message +
                                                     "\r\n \r\n.....  */\r\n \r\n" + Insert(21) +
                                                     "\r\n \r\n" + failing + "\r\n" + Insert(22) + "\r\n");
}

// A quote in a version neither breaks the remote queries nor extends them ("9'or'1" would otherwise
// list every released script of every program), and a released version is written back as it is.
TEST_P(Runner, VersionsHoldingQuotesStayValues) {
    Release({{"TOVERAL", "1", "S", {Insert(1)}},
             {"TOVERAL", "3'q", "S", {Insert(3)}},
             {"OUTRO", "5", "S", {Insert(5)}}});
    const std::string low = Local("LOJA1", VersaoTable("0'x"));
    const std::string high = Local("LOJA2", VersaoTable("9'or'1"));
    Run();
    EXPECT_EQ(Rows(low, "SELECT A FROM T ORDER BY A"), "1,3");
    EXPECT_EQ(Rows(low, "SELECT VERSAO FROM VERSAO"), "3'q");
    EXPECT_EQ(Rows(high, "SELECT COUNT(*) FROM T"), "0");
    EXPECT_EQ(Rows(high, "SELECT VERSAO FROM VERSAO"), "9'or'1");
    EXPECT_TRUE(ErrorFiles().empty());
}

// More than 200 scripts: the first step rounds to 0, below the bar's range; it shows as 1, not as
// the 100 the previous database left.
TEST_P(Runner, TheBarStaysInItsRangeWithMoreThanTwoHundredScripts) {
    std::vector<Released> rows{{"TOVERAL", "001", "S", {"insert into no_such_table values (1);"}}};
    for (int i = 2; i <= 201; ++i) {
        const std::string version = std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i);
        rows.push_back({"TOVERAL", version, "S", {Insert(i)}});
    }
    Release(rows);
    const std::string done = Local("LOJA1", VersaoTable("200"));  // runs only 201
    const std::string failing = Local("LOJA2", VersaoTable("0")); // 201 to run, the first fails
    Run();
    EXPECT_EQ(Rows(done, "SELECT A FROM T"), "201");
    EXPECT_EQ(screens.size(), 1u);
    EXPECT_EQ(bar, std::vector<int>({100, 1, 100}));
}

// An error the runner does not handle (the VERSAO update, refused by a trigger) ends the run. Shown
// again, the window starts from the database's version, not from the script list that run left.
TEST_P(Runner, AfterAnUnhandledErrorTheNextRunStartsAfresh) {
    Release({{"TOVERAL", "1", "S", {Insert(1)}}, {"TOVERAL", "2", "S", {Insert(2)}}});
    const std::string refuseVersionTwo = "CREATE EXCEPTION VERSAO_BLOQUEADA 'versao 2 bloqueada';\n"
                                         "SET TERM ^ ;\n"
                                         "CREATE TRIGGER VERSAO_BU FOR VERSAO BEFORE UPDATE AS BEGIN\n"
                                         "  IF (NEW.VERSAO = '2') THEN EXCEPTION VERSAO_BLOQUEADA;\n"
                                         "END^\n"
                                         "SET TERM ; ^\n";
    const std::string local = Local("LOJA", VersaoTable("0") + refuseVersionTwo);
    std::vector<std::string> messages;
    platform::SetDialogHook([&](const DialogRequest& r) {
        if (r.kind == DialogKind::Modal) { // no script fails here
            ADD_FAILURE() << "error screen shown";
            r.window->reject();
        }
        messages.push_back(FromQString(r.text));
        return true;
    });
    scripts::Taguarde window;
    window.CheckListBox = &list;
    const auto runShown = [&] {
        window.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 30000));
    };

    runShown();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("versao 2 bloqueada"), std::string::npos) << messages[0];
    EXPECT_FALSE(window.Query2.Active());
    EXPECT_EQ(Rows(local, "SELECT A FROM T ORDER BY A"), "1,2");
    EXPECT_EQ(Rows(local, "SELECT VERSAO FROM VERSAO"), "0");

    Release({{"TOVERAL", "3", "S", {Insert(3)}}});
    runShown();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(Rows(local, "SELECT A FROM T ORDER BY A"), "1,1,2,2,3");
    EXPECT_EQ(Rows(local, "SELECT VERSAO FROM VERSAO"), "3");
}

TEST(Taguarde, CreatedWithItsObjectsAndTheBuiltInCredentials) {
    scripts::Taguarde window;
    EXPECT_EQ(window.windowTitle(), "Aviso");
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window.size(), QSize(183, 90));
    EXPECT_EQ(window.Label1->text(), "Aguarde...");
    EXPECT_EQ(window.Label2->text(), "Verificando Scripts");
    EXPECT_EQ(window.pb1->minimum(), 1);
    EXPECT_EQ(window.pb1->maximum(), 100);
    EXPECT_EQ(window.pb1->value(), 1);
    EXPECT_EQ(window.Timer1->interval(), 100);
    EXPECT_FALSE(window.Timer1->isActive());

    EXPECT_EQ(window.Database1.DatabaseName, "Sistema_my");
    EXPECT_EQ(window.Database1.AliasName, "Check");
    EXPECT_FALSE(window.Database1.LoginPrompt);
    EXPECT_EQ(window.Database1.Params, std::vector<std::string>({"USER NAME=vadoveru", "PASSWORD=vadoveru"}));
    EXPECT_FALSE(window.Database1.Connected());
    EXPECT_EQ(window.Query2.SQL, std::vector<std::string>({"SELECT PROGRAMA, VERSAO, DATA FROM scripts",
                                                           "ORDER BY PROGRAMA,VERSAO"}));
    EXPECT_EQ(window.Query3.SQL, window.Query2.SQL);
    EXPECT_EQ(window.Table2.TableName, "scripts");
    EXPECT_EQ(window.Table2.MasterFields, "programa;versao");
    EXPECT_EQ(window.Table2.MasterSource, &window.DataSource3);
    EXPECT_EQ(window.DataSource3.DataSet, &window.Query2);
    EXPECT_EQ(window.DBMemo1.DataField, "texto");

    EXPECT_EQ(window.IBDatabase1.SQLDialect, 1);
    EXPECT_EQ(window.IBDatabase1.Params, std::vector<std::string>({"user_name=ROOT", "password=418637"}));
    EXPECT_FALSE(window.IBDatabase1.Connected());
    EXPECT_EQ(window.IBDatabase1.DefaultTransaction, &window.IBTransaction1);
    EXPECT_EQ(window.IBQuery1.Transaction, &window.IBTransaction2);
    EXPECT_EQ(window.IBScript1.Transaction, &window.IBTransaction1);
    EXPECT_EQ(window.IBScript1.Terminator, ";");
    EXPECT_EQ(window.ProgramKey, "");
}

// Shown, the window runs at its first tick; with nothing ticked it opens nothing and closes. The
// alias store is empty, so any connection attempt would end in an error message.
TEST(Taguarde, ShownWithNothingTickedClosesAtOnce) {
    TempDir dir;
    ::setenv("VADOVERU_BDE_CONFIG", dir.Write("bde.cfg", "").c_str(), 1);
    std::vector<QString> messages;
    platform::SetDialogHook([&](const DialogRequest& r) {
        messages.push_back(r.text);
        return true;
    });
    QListWidget list;
    auto* item = new QListWidgetItem("LOJA", &list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);

    scripts::Taguarde window;
    window.CheckListBox = &list;
    window.show();
    EXPECT_TRUE(window.Timer1->isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 2000));
    EXPECT_FALSE(window.Timer1->isActive());
    EXPECT_FALSE(window.Database1.Connected());
    EXPECT_FALSE(window.IBDatabase1.Connected());
    EXPECT_TRUE(messages.empty());
    platform::SetDialogHook(nullptr);
    ::unsetenv("VADOVERU_BDE_CONFIG");
}

} // namespace
