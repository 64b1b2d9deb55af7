#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "db/IBStatement.h"
#include "db/IBTransaction.h"
#include "scripts/IBSQLParser.h"

namespace vadoveru::db {
class TIBDatabase;
}

namespace vadoveru::scripts {

// A script that could not be parsed to its end: the executor's reason ("Invalid statement",
// "Invalid Comment", "Unable to open file ...") and the script line, counted from 1, on which the
// statement that stopped it begins. The message gives both.
class EIBScriptParseError : public Exception {
public:
    EIBScriptParseError(const std::string& reason, std::size_t line);
    const std::string& Reason() const { return reason_; }
    std::size_t Line() const { return line_; }

private:
    std::string reason_;
    std::size_t line_;
};

// What the statistics collection records over one ExecuteScript.
struct TIBScriptStatistics {
    int Statements = 0; // statements executed, skipped empty ones not counted
    double Seconds = 0; // wall time of the run
};

// Runs a script of SQL statements against one connection, in text order. DDL runs in a transaction
// of its own that is committed at once (AutoDDL); everything else in the script transaction, which
// only the script's COMMIT/ROLLBACK statements or the owner end. A parse error pauses the run
// quietly, or raises EIBScriptParseError with RaiseParseErrors; a database error pauses it and
// reaches the caller.
class TIBScript {
public:
    db::TIBDatabase* Database = nullptr;
    db::TIBTransaction* Transaction = nullptr; // the database's default transaction when not set
    std::vector<std::string> Script;           // the lines; replacing them resets nothing by itself
    std::string Terminator = ";";
    bool AutoDDL = true;
    bool Statistics = true;
    int SQLDialect = 3;  // for the connections the script itself opens or creates
    std::string CharSet; // from SET NAMES, sent as lc_ctype when the script connects
    bool Paused = false;
    // A parse error also raises EIBScriptParseError, so the caller learns that the rest of the
    // script never ran. Off: the run just pauses.
    bool RaiseParseErrors = false;
    // Told about each parse error: its text, the statement and the script line it began on.
    std::function<void(const std::string& error, const std::string& statement, std::size_t line)>
        OnParseError;

    void ExecuteScript();
    const TIBScriptStatistics& Stats() const { return stats_; }

private:
    db::TIBTransaction& ScriptTransaction();
    void Act(TIBParseKind kind);
    void ParseError(const std::string& error);
    void ExecuteDDL(const std::string& sql, bool commit);
    void ExecuteDML(const std::string& sql);
    void ExecuteSet();
    void Connect();
    void CreateDatabase();
    void Input();
    void EndTransactions(bool commit, bool retaining);
    void ExecuteBatch();

    TIBSQLParser parser_;
    db::TIBTransaction ddlTransaction_;
    db::IBStatement dml_;
    bool inBatch_ = false;
    std::vector<std::pair<TIBParseKind, std::string>> batch_;
    TIBScriptStatistics stats_;
};

} // namespace vadoveru::scripts
