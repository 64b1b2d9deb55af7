// Cutting scripts into statements and classifying them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripts/IBSQLParser.h"

using namespace vadoveru::scripts;

namespace {

struct Cut {
    TIBParseKind kind;
    std::string statement;
    std::vector<std::string> tokens;
    std::string terminator; // the terminator in force after the statement
    // The defaulted comparison checks all four fields, so a case fails on any difference in kind,
    // text, tokens or terminator.
    bool operator==(const Cut&) const = default;
};

// Lets gtest print a Cut readably when EXPECT_EQ on two cut lists fails.
std::ostream& operator<<(std::ostream& out, const Cut& c) {
    out << "{kind " << c.kind << ", \"" << c.statement << "\", [";
    for (const auto& t : c.tokens)
        out << '"' << t << "\" ";
    // Each token is shown in quotes, so empty and glued tokens can be told apart.
    return out << "], term \"" << c.terminator << "\"}";
}

// Cuts every statement of the script, following SET TERM as the executor does.
std::vector<Cut> CutAll(const std::vector<std::string>& lines) {
    // A fresh parser is made on each call, so no state carries over from one case to the next.
    TIBSQLParser parser;
    parser.Reset(lines);
    // Every script starts with ";" as its terminator, the same as in the cases' expected cuts.
    std::string terminator = ";";
    std::vector<Cut> cuts;
    while (!parser.Finished()) {
        // The parser is told the terminator on each call. It is this loop that switches
        // terminators, when it reads a SET TERM statement.
        const TIBParseKind kind = parser.NextStatement(terminator);
        if (kind == stmtTERM)
            terminator = parser.Tokens()[2];
        // The terminator is recorded after any switch, so the SET TERM cut already carries its new
        // value, as the expected rows show.
        cuts.push_back({kind, parser.Statement(), parser.Tokens(), terminator});
        // An error ends the cut. In "commit forms", "COMMIT WORK" is stmtERR, so the insert after
        // it never appears in the cuts.
        if (kind == stmtERR)
            break;
    }
    return cuts;
}

// A script given as lines, with the cuts it must give in order. The name labels a failing case in
// the test output.
struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<Cut> expected;
};

// The expected statements drop their terminator and join their lines with "\r\n". Tokens are
// compared exactly, letter case included. A script holding nothing but blanks or comments gives a
// single stmtEMPTY cut.
const Case kCases[] = {
    {"terminator change around a trigger body",
     {"drop view v;", "SET TERM ^ ;", "CREATE TRIGGER T1 FOR T ACTIVE BEFORE INSERT AS", "BEGIN",
      "  NEW.A = 1;", "end", "^", "SET TERM ; ^"},
     {{stmtDDL, "drop view v", {"drop", "view", "V"}, ";"},
      {stmtTERM, "SET TERM ^ ", {"SET", "TERM", "^"}, "^"},
      {stmtDDL,
       "CREATE TRIGGER T1 FOR T ACTIVE BEFORE INSERT AS\r\nBEGIN\r\n  NEW.A = 1;\r\nend\r\n",
       {"CREATE", "TRIGGER", "T1", "FOR", "T", "ACTIVE", "BEFORE", "INSERT", "AS", "BEGIN", "NEW.A", "=",
        "1;", "end"},
       "^"},
      {stmtTERM, "SET TERM ; ", {"SET", "TERM", ";"}, ";"}}},
    {"terminator glued to its value",
     {"SET TERM ^;", "select 1 from rdb$database^"},
     {{stmtTERM, "SET TERM ^", {"SET", "TERM", "^"}, "^"},
      {stmtDML, "select 1 from rdb$database", {"select", "1", "from", "RDB$DATABASE"}, "^"}}},
    {"multi-character terminator",
     {"SET TERM !! ;", "insert into t values ('a!b')!!", "commit!!"},
     {{stmtTERM, "SET TERM !! ", {"SET", "TERM", "!!"}, "!!"},
      {stmtDML, "insert into t values ('a!b')", {"insert", "into", "t", "values", "('a!b'", ")"}, "!!"},
      {stmtCOMMIT, "commit", {"COMMIT"}, "!!"}}},
    {"terminators inside quotes and comments",
     {"insert into t values ('a;b', \"c;d\") /* x; y */;"},
     {{stmtDML,
       "insert into t values ('a;b', \"c;d\") /* x; y */",
       {"insert", "into", "t", "values", "('a;b'", ",", "\"c;d\"", ")", "/* X; Y */"},
       ";"}}},
    {"line breaks kept in a statement over several lines",
     {"INSERT INTO T (A,", "  B)", "VALUES (1, 'x", "y');"},
     {{stmtDML,
       "INSERT INTO T (A,\r\n  B)\r\nVALUES (1, 'x\r\ny')",
       {"INSERT", "INTO", "T", "(A,", "B)", "VALUES", "(1,", "'x\r\ny'", ")"},
       ";"}}},
    {"commit forms",
     {"commit;", "COMMIT RETAINING;", "COMMIT WORK RETAINING;", "rollback;", "rollback retaining;",
      "COMMIT WORK;", "insert into t values (1);"},
     {{stmtCOMMIT, "commit", {"COMMIT"}, ";"},
      {stmtCOMMITRetaining, "COMMIT RETAINING", {"COMMIT", "RETAINING"}, ";"},
      {stmtCOMMIT, "COMMIT WORK RETAINING", {"COMMIT", "WORK", "RETAINING"}, ";"},
      {stmtROLLBACK, "rollback", {"ROLLBACK"}, ";"},
      {stmtROLLBACKRetaining, "rollback retaining", {"rollback", "RETAINING"}, ";"},
      {stmtERR, "COMMIT WORK", {"COMMIT", "WORK"}, ";"}}},
    {"leading comments and the last statement without terminator",
     {"/* header", "   still header */  /* second */", "", "update t set a = 2"},
     {{stmtDML, "update t set a = 2", {"update", "t", "set", "a", "=", "2"}, ";"}}},
    {"blank script", {"", " ", "\t", ""}, {{stmtEMPTY, "", {}, ";"}}},
    {"blanked lines between statements",
     {"insert into t values (1);", " ", " ", "insert into t values (2);"},
     {{stmtDML, "insert into t values (1)", {"insert", "into", "t", "values", "(1)"}, ";"},
      {stmtDML, "insert into t values (2)", {"insert", "into", "t", "values", "(2)"}, ";"}}},
    {"unterminated comment",
     {"insert into t values (1);", "/* never", "closed"},
     {{stmtDML, "insert into t values (1)", {"insert", "into", "t", "values", "(1)"}, ";"},
      {stmtERR, "", {}, ";"}}},
    {"procedure body in block mode",
     {"CREATE PROCEDURE P AS", "BEGIN", "  INSERT INTO T VALUES (1);", "  EXIT;", "END;", "select 1 from t;"},
     {{stmtDDL,
       "CREATE PROCEDURE P AS\r\nBEGIN\r\n  INSERT INTO T VALUES (1);\r\n  EXIT;\r\nEND",
       {"CREATE", "PROCEDURE", "P", "AS", "BEGIN", "INSERT", "INTO", "T", "VALUES", "(1);", "EXIT;", "END",
        ";"},
       ";"},
      {stmtDML, "select 1 from t", {"select", "1", "from", "T"}, ";"}}},
    {"text after END; on the same line starts the next statement",
     {"create procedure Q as begin exit; end; delete from t;"},
     {{stmtDDL,
       "create procedure Q as begin exit; end",
       {"create", "procedure", "Q", "as", "begin", "exit;", "END", ";"},
       ";"},
      {stmtDML, "delete from t", {"delete", "from", "T"}, ";"}}},
    {"trigger switched on in block mode",
     {"alter trigger T1 active;", "alter trigger T2 INACTIVE;"},
     {{stmtDDL, "alter trigger T1 active", {"alter", "trigger", "T1", "ACTIVE", ";"}, ";"},
      {stmtDDL, "alter trigger T2 INACTIVE", {"alter", "trigger", "T2", "INACTIVE", ";"}, ";"}}},
    {"leading \"--\" lines are skipped like leading comments",
     {"-- comment", "  --", "/* block */ -- and a line", "create table t1 (id integer);"},
     {{stmtDDL, "create table t1 (id integer)", {"create", "table", "t1", "(id", "INTEGER)"}, ";"}}},
    {"a quote inside \"--\" opens no string",
     {"set term ^ ;", "create procedure p1 as", "begin", "  -- it's a comment", "  exit;", "end^",
      "create procedure p2 as begin exit; end^", "set term ; ^"},
     {{stmtTERM, "set term ^ ", {"set", "term", "^"}, "^"},
      {stmtDDL,
       "create procedure p1 as\r\nbegin\r\n  -- it's a comment\r\n  exit;\r\nend",
       {"create", "procedure", "p1", "as", "begin", "exit;", "END"},
       "^"},
      {stmtDDL,
       "create procedure p2 as begin exit; end",
       {"create", "procedure", "p2", "as", "begin", "exit;", "END"},
       "^"},
      {stmtTERM, "set term ; ", {"set", "term", ";"}, ";"}}},
    {"\"/*\" inside \"--\" opens no comment",
     {"insert into t1 values (1); --/* old", "insert into t1 values (2);"},
     {{stmtDML, "insert into t1 values (1)", {"insert", "into", "t1", "values", "(1)"}, ";"},
      {stmtDML, "insert into t1 values (2)", {"insert", "into", "t1", "values", "(2)"}, ";"}}},
    {"the terminator inside \"--\" ends nothing; the comment is no token",
     {"select a -- first; column", " from t;"},
     {{stmtDML, "select a -- first; column\r\n from t", {"select", "a", "from", "T"}, ";"}}},
    {"\"--\" glued to a word ends it",
     {"update t set a = 1--one; two", ";"},
     {{stmtDML, "update t set a = 1--one; two\r\n", {"update", "t", "set", "a", "=", "1"}, ";"}}},
    {"\"--\" inside quotes and block comments is text",
     {"insert into t values ('a--b', \"c--d\") /* -- it's; */;"},
     {{stmtDML,
       "insert into t values ('a--b', \"c--d\") /* -- it's; */",
       {"insert", "into", "t", "values", "('a--b'", ",", "\"c--d\"", ")", "/* -- IT'S; */"},
       ";"}}},
    {"a comment after the last statement",
     {"commit; -- done"},
     {{stmtCOMMIT, "commit", {"COMMIT"}, ";"}, {stmtEMPTY, "", {}, ";"}}},
    {"\"--\" comments in block mode",
     {"CREATE PROCEDURE P AS", "BEGIN", "  -- the END; is below, isn't it", "  EXIT;", "END; -- done",
      "select 1 from t;"},
     {{stmtDDL,
       "CREATE PROCEDURE P AS\r\nBEGIN\r\n  -- the END; is below, isn't it\r\n  EXIT;\r\nEND",
       {"CREATE", "PROCEDURE", "P", "AS", "BEGIN", "EXIT;", "END", ";"},
       ";"},
      {stmtDML, "select 1 from t", {"select", "1", "from", "T"}, ";"}}},
    {"\"--\" right after END; in block mode",
     {"create procedure Q as begin exit; end;-- done", "delete from t;"},
     {{stmtDDL,
       "create procedure Q as begin exit; end",
       {"create", "procedure", "Q", "as", "begin", "exit;", "END", ";"},
       ";"},
      {stmtDML, "delete from t", {"delete", "from", "T"}, ";"}}},
    {"two statements on one line",
     {"delete from t; delete from u;"},
     {{stmtDML, "delete from t", {"delete", "from", "T"}, ";"},
      {stmtDML, "delete from u", {"delete", "from", "U"}, ";"}}},
};

} // namespace

// Each case is checked whole. The name is streamed so that a failure names its case.
TEST(IBSQLParserTest, CutsScriptsIntoStatements) {
    for (const Case& c : kCases)
        EXPECT_EQ(CutAll(c.lines), c.expected) << c.name;
}

// ClassifyStatement is called on token lists alone, with no parser or text. Keyword case is
// ignored, since "commit retaining" and "COMMIT RETAINING" match alike. Word count matters:
// "COMMIT WORK" is an error while "COMMIT WORK RETAINING" is a plain commit, and "set sql dialect"
// without a value is an error.
TEST(IBSQLParserTest, ClassifiesByTheTableInItsOrder) {
    const std::pair<std::vector<std::string>, TIBParseKind> cases[] = {
        {{}, stmtEMPTY},
        {{"commit", "RETAINING"}, stmtCOMMITRetaining},
        {{"commit", "retaining"}, stmtCOMMITRetaining},
        {{"COMMIT", "WORK"}, stmtERR},
        {{"Commit", "work"}, stmtERR},
        {{"COMMIT", "WORK", "RETAINING"}, stmtCOMMIT},
        {{"rollback", "Retaining"}, stmtROLLBACKRetaining},
        {{"ROLLBACK", "TO", "S1"}, stmtRollbackSavePoint},
        {{"reconnect"}, stmtReconnect},
        {{"savepoint", "S1"}, stmtStartSavepoint},
        {{"select"}, stmtERR},
        {{"batch", "start"}, stmtBatchStart},
        {{"BATCH", "EXECUTE"}, stmtBatchExecute},
        {{"BATCH", "STOP"}, stmtERR},
        {{"release", "savepoint", "S1"}, stmtReleaseSavePoint},
        {{"execute", "procedure", "P"}, stmtDML},
        {{"input", "'x.sql'"}, stmtINPUT},
        {{"connect", "'x.fdb'"}, stmtCONNECT},
        {{"create", "schema", "'x.fdb'"}, stmtCREATE},
        {{"drop", "database"}, stmtDrop},
        {{"drop", "table", "T"}, stmtDDL},
        {{"declare", "external", "function", "F"}, stmtDDL},
        {{"set", "generator", "G", "to", "1"}, stmtDDL},
        {{"SET", "STATISTICS", "INDEX", "I"}, stmtDDL},
        {{"set", "statistics", "index", "rdb$primary1"}, stmtDDL},
        {{"set", "term", "^"}, stmtTERM},
        {{"set", "term", "^", "x"}, stmtERR},
        {{"SET", "SQL", "DIALECT", "3"}, stmtSET},
        {{"set", "sql", "dialect", "3"}, stmtSET},
        {{"set", "sql", "dialect"}, stmtERR},
        {{"set", "autoddl", "OFF"}, stmtSET},
        {{"set", "names", "WIN1252"}, stmtSET},
        {{"SET", "SAVEPOINTS", "OFF"}, stmtSET},
        {{"SET", "ECHO", "ON"}, stmtERR},
        {{"recreate", "table", "T"}, stmtDDL},
        {{"RECREATE", "package", "body", "P"}, stmtDDL},
        {{"recreate", "Exception", "E", "'x'"}, stmtDDL},
        {{"recreate"}, stmtERR},
        {{"comment", "on", "table", "T", "is", "'x'"}, stmtDDL},
        {{"COMMENT", "'x'"}, stmtERR},
        {{"merge", "into", "T", "using"}, stmtDML},
        {{"MERGE"}, stmtERR},
    };
    // The tokens, joined with spaces, only label a failing row.
    for (const auto& [tokens, kind] : cases) {
        std::string text;
        for (const auto& t : tokens)
            text += t + " ";
        EXPECT_EQ(ClassifyStatement(tokens), kind) << text;
    }
}

// An input statement's lines are handed in through Include. They come out before the rest of the
// script, but StatementStartLine still counts lines of the script given to Reset.
TEST(IBSQLParserTest, IncludedLinesComeFirstAndKeepTheScriptStartLine) {
    const std::vector<std::string> lines = {"input 'a.sql';", "", "delete from t;"};
    TIBSQLParser parser;
    parser.Reset(lines);
    EXPECT_EQ(parser.NextStatement(";"), stmtINPUT);
    // Line numbers start at 0, so the input statement on the first line reports 0.
    EXPECT_EQ(parser.StatementStartLine(), 0u);
    parser.Include({"insert into t", "values (1);"});
    EXPECT_EQ(parser.NextStatement(";"), stmtDML);
    // Included lines are joined with "\r\n", like script lines.
    EXPECT_EQ(parser.Statement(), "insert into t\r\nvalues (1)");
    EXPECT_EQ(parser.NextStatement(";"), stmtDML);
    EXPECT_EQ(parser.Statement(), "delete from t");
    EXPECT_EQ(parser.StatementStartLine(), 2u);
    EXPECT_TRUE(parser.Finished());
}

// The line a statement begins on is that of its first text, after any leading comments; for a
// comment never closed it is the comment's.
TEST(IBSQLParserTest, AStatementBeginsAfterItsLeadingComments) {
    const std::vector<std::string> lines = {"-- header", "/* more", "*/", "", "insert into t values (1);"};
    TIBSQLParser parser;
    parser.Reset(lines);
    EXPECT_EQ(parser.NextStatement(";"), stmtDML);
    EXPECT_EQ(parser.StatementStartLine(), 4u);
    const std::vector<std::string> open = {"delete from t;", "-- next", "  /* never closed", "still"};
    // Reset on the same parser starts over with the new lines.
    parser.Reset(open);
    EXPECT_EQ(parser.NextStatement(";"), stmtDML);
    // The block comment never closes, so the parser gives stmtERR, with its text in Error().
    EXPECT_EQ(parser.NextStatement(";"), stmtERR);
    EXPECT_EQ(parser.Error(), "Invalid Comment");
    EXPECT_EQ(parser.StatementStartLine(), 2u);
}

// Large scripts of the shapes that data loads have: the work buffer drops consumed text in bulk, and
// every statement must come out whole across those drops.
TEST(IBSQLParserTest, LargeScriptsComeOutWhole) {
    {
        // One insert, 200000 blank lines, the second insert, then 50000 more blank lines.
        SCOPED_TRACE("blank lines between statements");
        std::vector<std::string> lines = {"insert into t values (1);"};
        lines.insert(lines.end(), 100000, " ");
        lines.insert(lines.end(), 100000, "");
        lines.push_back("insert into t values (2);");
        lines.insert(lines.end(), 50000, " ");
        TIBSQLParser parser;
        parser.Reset(lines);
        EXPECT_EQ(parser.NextStatement(";"), stmtDML);
        EXPECT_EQ(parser.Statement(), "insert into t values (1)");
        EXPECT_EQ(parser.NextStatement(";"), stmtDML);
        EXPECT_EQ(parser.Statement(), "insert into t values (2)");
        EXPECT_EQ(parser.StatementStartLine(), 200001u);
        // The 50000 trailing blank lines give one stmtEMPTY, not one cut per line.
        EXPECT_EQ(parser.NextStatement(";"), stmtEMPTY); // the trailing blank lines
        EXPECT_TRUE(parser.Finished());
    }
    {
        // One line of 100000 values, so the statement and its tokens must survive the buffer
        // dropping text inside a single line.
        SCOPED_TRACE("one INSERT with many values on one line");
        std::string line = "INSERT INTO T VALUES (";
        std::vector<std::string> expected = {"INSERT", "INTO", "T", "VALUES", "("};
        for (int i = 0; i < 100000; ++i) {
            line += std::to_string(i) + ", ";
            expected.push_back(std::to_string(i) + ",");
        }
        line += "'a;b' );";
        // The ";" inside 'a;b' must not end the statement, so the quoted string stays one token
        // and ")" follows.
        expected.insert(expected.end(), {"'a;b'", ")"});
        // No space follows "(", so the first value is glued to it. Index 4 becomes "(0,", and the
        // separate "0," at index 5 is removed.
        expected[4] = "(0,";
        expected.erase(expected.begin() + 5);
        TIBSQLParser parser;
        const std::vector<std::string> lines = {line, "commit;"};
        parser.Reset(lines);
        EXPECT_EQ(parser.NextStatement(";"), stmtDML);
        // The whole line minus its final ";" is the statement.
        EXPECT_EQ(parser.Statement(), line.substr(0, line.size() - 1));
        EXPECT_EQ(parser.Tokens(), expected);
        EXPECT_EQ(parser.NextStatement(";"), stmtCOMMIT);
        EXPECT_TRUE(parser.Finished());
    }
    {
        // The 20000 statements are each followed by "; ", so the text is cut at every terminator
        // within one line.
        SCOPED_TRACE("many statements on one line");
        std::string line;
        for (int i = 0; i < 20000; ++i)
            line += "delete from t" + std::to_string(i) + "; ";
        const std::vector<std::string> lines = {line};
        TIBSQLParser parser;
        parser.Reset(lines);
        int cut = 0;
        while (!parser.Finished()) {
            // ASSERT ends the test at the first wrong cut, so a fault does not repeat 20000 times.
            ASSERT_EQ(parser.NextStatement(";"), stmtDML);
            ASSERT_EQ(parser.Statement(), "delete from t" + std::to_string(cut));
            ++cut;
        }
        // Every loop pass gave a stmtDML. So the trailing space after the last ";" gave no
        // stmtEMPTY, and the count is exactly 20000.
        EXPECT_EQ(cut, 20000);
    }
    {
        SCOPED_TRACE("a long leading comment");
        std::vector<std::string> lines = {"/* header"};
        lines.insert(lines.end(), 100000, "   still the header, with a * and a / but not both");
        // The comment closes on the last line, and the select after it on that line is the only
        // statement.
        lines.push_back("*/ select 1 from t;");
        TIBSQLParser parser;
        parser.Reset(lines);
        EXPECT_EQ(parser.NextStatement(";"), stmtDML);
        // Nothing of the comment, which spans the buffer's drops, stays in the statement.
        EXPECT_EQ(parser.Statement(), "select 1 from t");
        EXPECT_TRUE(parser.Finished());
    }
}
