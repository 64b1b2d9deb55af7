// The script executor and isql-fb side by side on the SQL scripts of Debian's firebird3.0-examples
// package. Each tool runs a script in a folder of its own holding a copy of the script's folder (for
// INPUT), on a database the script creates itself or on a fresh one given to it. Afterwards the
// metadata (isql-fb -x), the generators' values and the rows of every table must be the same, unless
// the case names the rule that makes them differ on purpose. Both connect without a user name, as
// SYSDBA on the embedded engine, so the objects' owners match too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

#include "db/IBDatabase.h"
#include "db/IBQuery.h"
#include "db/IBTransaction.h"
#include "scripts/IBScript.h"
#include "support/Firebird.h"
#include "support/TempDir.h"

using namespace vadoveru::db;
using namespace vadoveru::scripts;
using vadoveru::test::ScopedCwd;
using vadoveru::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Where firebird3.0-examples puts its files (`dpkg -L firebird3.0-examples`).
const char kExamples[] = "/usr/share/doc/firebird3.0-common-doc/examples";

// A rule of the executor that makes its result differ from isql-fb's on purpose: where the rule
// applies, our database holds `ours` where isql-fb's holds `isql`.
struct Difference {
    const char* rule;
    const char* ours;
    const char* isql;
};

struct Example {
    const char* script;   // under kExamples
    const char* database; // the file the script creates in its folder; nullptr: a fresh one is given
    int dialect;          // of the given database, and of the executor's connection to it
    const char* prepare;  // run by isql-fb on the given database first, on both sides (or nullptr)
    const char* stops;    // nullptr, or a part of the engine's error at which both tools stop
    std::vector<Difference> differences;
};

const Difference kLinesJoinedByCrLf = {
    "the executor joins a script's lines with CR LF, so a string written over several lines holds CR LF "
    "where isql-fb, reading the Unix file, keeps LF",
    "\r\n", "\n"};

const Example kExamplesRun[] = {
    {"employee.sql.gz", "employee.fdb", 3, nullptr, nullptr, {kLinesJoinedByCrLf}},
    {"package/fbout-test.sql",
     "test.fdb",
     3,
     nullptr,
     nullptr,
     {{"SET NAMES gives the character set of a later CONNECT only: the database the script creates is "
       "used without one (NONE), so the engine keeps the procedure's source with '?' for each byte of "
       "a letter outside ASCII; isql-fb uses SET NAMES for CREATE DATABASE too",
       "'tr??s'", "'tr\xC3\xAAs'"}}},
    {"package/fbout-header.sql", nullptr, 3, nullptr, nullptr, {}},
    {"package/fbout-body.sql", nullptr, 3, "fbout-header.sql", nullptr, {}},
    // Firebird 3 reserves LOWER: the first function cannot be declared under that name.
    {"udf/udf.sql", nullptr, 1, nullptr, "Token unknown - line 1, column 27", {}},
    // Written for dialect 1, where "desc_filter" is a string.
    {"api/api9f.sql", nullptr, 1, nullptr, nullptr, {}},
};

struct Outcome {
    int status;         // the process's exit status
    std::string output; // standard output and error together
};

Outcome Shell(const std::string& command) {
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    std::string output;
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        output.append(chunk, n);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// A folder holding a copy of the script's folder, the script unpacked when it came compressed.
struct Side {
    TempDir dir;
    std::string script; // its path in the folder
    std::string database;

    explicit Side(const Example& example) {
        const fs::path source = fs::path(kExamples) / example.script;
        for (const auto& entry : fs::directory_iterator(source.parent_path()))
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), fs::path(dir.Path()) / entry.path().filename());
        script = dir.File(source.filename().string());
        if (source.extension() == ".gz") {
            const Outcome unpacked = Shell("gzip -df " + Quoted(script));
            if (unpacked.status != 0)
                throw std::runtime_error("gzip: " + unpacked.output);
            script.erase(script.size() - 3);
        }
        if (example.database) {
            database = dir.File(example.database);
        } else {
            database = dir.File("GIVEN.FDB");
            vadoveru::test::CreateFirebirdDatabase(database, example.dialect);
            if (example.prepare) {
                const Outcome prepared = Shell("cd " + Quoted(dir.Path()) + " && isql-fb -bail -q -i " +
                                               Quoted(example.prepare) + " " + Quoted(database));
                if (prepared.status != 0)
                    throw std::runtime_error("isql-fb: " + prepared.output);
            }
        }
    }
};

// What isql-fb -bail gives: its exit status and output.
Outcome RunIsql(const Side& side, const Example& example) {
    std::string command = "cd " + Quoted(side.dir.Path()) + " && isql-fb -bail -q -i " + Quoted(side.script);
    if (!example.database)
        command += " " + Quoted(side.database);
    return Shell(command);
}

// What the executor gives, set up as the runner sets it up (parse errors raised, the script
// transaction committed afterwards): empty, or the error that ended the script.
std::string RunExecutor(const Side& side, const Example& example) {
    ScopedCwd cwd(side.dir.Path());
    TIBDatabase database;
    TIBTransaction transaction(&database);
    database.DefaultTransaction = &transaction;
    database.SQLDialect = example.dialect;
    TIBScript script;
    script.Database = &database;
    script.Transaction = &transaction;
    script.RaiseParseErrors = true;
    script.Script = Lines(vadoveru::test::ReadFile(side.script));
    std::string error;
    try {
        if (!example.database) {
            database.DatabaseName = side.database;
            database.Open();
        }
        script.ExecuteScript();
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (transaction.InTransaction())
        transaction.Commit();
    return error;
}

// The database's metadata as isql-fb extracts it, its own path written as <database>.
std::string Metadata(const std::string& database) {
    const Outcome extracted = Shell("isql-fb -x " + Quoted(database));
    EXPECT_EQ(extracted.status, 0) << extracted.output;
    std::string text = extracted.output;
    for (std::size_t at; (at = text.find(database)) != std::string::npos;)
        text.replace(at, database.size(), "<database>");
    return text;
}

// Each row of a query as its fields' texts joined by "|" (NULL as <null>), in the order given.
std::vector<std::string> Rows(TIBDatabase& database, const std::string& sql, std::size_t columns) {
    TIBTransaction transaction(&database);
    TIBQuery query;
    query.Database = &database;
    query.Transaction = &transaction;
    query.SQL = {sql};
    std::vector<std::string> rows;
    for (query.Open(); !query.Eof(); query.Next()) {
        std::string row;
        for (std::size_t i = 0; i < columns; ++i) {
            const TIBField& field = query.Fields(i);
            row += (i ? "|" : "") + (field.IsNull() ? std::string("<null>") : field.AsString());
        }
        rows.push_back(row);
    }
    return rows;
}

// The generators' values and the rows of every table (sorted), one line each. Array columns are
// left out: no SQL statement can fill them, so both sides leave them empty.
std::vector<std::string> Data(const std::string& path) {
    TIBDatabase database;
    database.DatabaseName = path;
    database.SQLDialect = 3;
    database.Open();
    std::vector<std::string> data;
    for (const std::string& generator :
         Rows(database,
              "SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1", 1))
        for (const std::string& value :
             Rows(database, "SELECT GEN_ID(\"" + generator + "\", 0) FROM RDB$DATABASE", 1))
            data.push_back("generator " + generator + " = " + value);
    const std::string tables = "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 "
                               "AND RDB$VIEW_BLR IS NULL AND COALESCE(RDB$RELATION_TYPE, 0) = 0 ORDER BY 1";
    for (const std::string& table : Rows(database, tables, 1)) {
        const std::string columns =
            "SELECT TRIM(F.RDB$FIELD_NAME) || '|' || S.RDB$FIELD_TYPE FROM "
            "RDB$RELATION_FIELDS F JOIN RDB$FIELDS S ON S.RDB$FIELD_NAME = F.RDB$FIELD_SOURCE "
            "WHERE F.RDB$RELATION_NAME = '" +
            table + "' AND S.RDB$DIMENSIONS IS NULL ORDER BY F.RDB$FIELD_POSITION";
        std::string select;
        std::size_t count = 0;
        for (const std::string& column : Rows(database, columns, 1)) {
            const std::string name = "\"" + column.substr(0, column.find('|')) + "\"";
            const bool blob = column.substr(column.find('|') + 1) == "261";
            select += (count++ ? ", " : "") + (blob ? "CAST(" + name + " AS VARCHAR(8000))" : name);
        }
        std::vector<std::string> rows = Rows(database, "SELECT " + select + " FROM \"" + table + "\"", count);
        std::sort(rows.begin(), rows.end());
        for (const std::string& row : rows)
            data.push_back(table + ": " + row);
        if (rows.empty())
            data.push_back(table + ": no rows");
    }
    return data;
}

class IsqlSideBySide : public ::testing::TestWithParam<Example> {};

std::string CaseName(const ::testing::TestParamInfo<Example>& info) {
    std::string name = fs::path(info.param.script).filename().string();
    name = name.substr(0, name.find('.'));
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

// Replaces every `from` in the text; false when there was none.
bool ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    bool found = false;
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
        text.replace(at, from.size(), to);
        found = true;
    }
    return found;
}

// The lines only one side holds, marked "ours: " or "isql: ".
std::vector<std::string> Unmatched(std::vector<std::string> ours, std::vector<std::string> isql) {
    std::sort(ours.begin(), ours.end());
    std::sort(isql.begin(), isql.end());
    std::vector<std::string> onlyOurs, onlyIsql, unmatched;
    std::set_difference(ours.begin(), ours.end(), isql.begin(), isql.end(), std::back_inserter(onlyOurs));
    std::set_difference(isql.begin(), isql.end(), ours.begin(), ours.end(), std::back_inserter(onlyIsql));
    for (const std::string& line : onlyOurs)
        unmatched.push_back("ours: " + line);
    for (const std::string& line : onlyIsql)
        unmatched.push_back("isql: " + line);
    return unmatched;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Examples, IsqlSideBySide, ::testing::ValuesIn(kExamplesRun), CaseName);

TEST_P(IsqlSideBySide, SameMetadataAndRowsAsIsql) {
    const Example& example = GetParam();
    ASSERT_TRUE(fs::exists(fs::path(kExamples) / example.script))
        << "the firebird3.0-examples package is missing: run scripts/setup";
    const Side isql(example), ours(example);
    const Outcome reference = RunIsql(isql, example);
    const std::string error = RunExecutor(ours, example);
    if (example.stops) {
        EXPECT_NE(reference.status, 0) << reference.output;
        EXPECT_NE(reference.output.find(example.stops), std::string::npos) << reference.output;
        EXPECT_NE(error.find(example.stops), std::string::npos) << error;
    } else {
        EXPECT_EQ(reference.status, 0) << reference.output;
        EXPECT_EQ(error, "");
    }

    std::string ourMetadata = Metadata(ours.database);
    std::vector<std::string> ourData = Data(ours.database);
    for (const Difference& difference : example.differences) {
        bool applies = ReplaceAll(ourMetadata, difference.ours, difference.isql);
        for (std::string& line : ourData)
            applies = ReplaceAll(line, difference.ours, difference.isql) || applies;
        EXPECT_TRUE(applies) << "no longer differs: " << difference.rule;
    }
    EXPECT_EQ(ourMetadata, Metadata(isql.database));
    EXPECT_EQ(Unmatched(ourData, Data(isql.database)), std::vector<std::string>{});
}
