/*
 * Runs a script held as lines. ExecuteScript resets the parser on Script and cuts statements with
 * the current Terminator, handing each kind to Act for dispatch. It stops when the parser is
 * finished or a parse error pauses the run. Under AutoDDL, DDL goes to ddlTransaction_, and other
 * statements go to the script transaction. Between BATCH START and BATCH EXECUTE, DDL and
 * non-SELECT DML are queued in batch_ instead. INPUT feeds a file's lines into the parser ahead of
 * the rest of the script.
 */
#include "scripts/IBScript.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>

#include "db/IBDatabase.h"
#include "db/IBError.h"
#include "platform/Files.h"

namespace vadoveru::scripts {

namespace {

const char kBatchOnly[] = "Only DDL and DML (excluding Select statements) allowed within a Batch block";

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool IsQuote(char c) {
    return c == '\'' || c == '"';
}

// 'name' or "name" without its surrounding quotes.
std::string Unquoted(const std::string& text) {
    // Stripped only when both ends hold the same quote: "'x\"" and a lone "'" come back unchanged.
    if (text.size() >= 2 && IsQuote(text.front()) && text.back() == text.front())
        return text.substr(1, text.size() - 2);
    return text;
}

} // namespace

EIBScriptParseError::EIBScriptParseError(const std::string& reason, std::size_t line)
    : Exception(reason + " (linha " + std::to_string(line) + " do script)"), reason_(reason), line_(line) {}

db::TIBTransaction& TIBScript::ScriptTransaction() {
    // Dereferences Database when Transaction is unset, so a database must be set first.
    db::TIBTransaction* transaction = Transaction ? Transaction : Database->DefaultTransaction;
    if (!transaction)
        throw db::EIBClientError("Script has no transaction");
    // A transaction that already has a database keeps it.
    if (!transaction->DefaultDatabase)
        transaction->DefaultDatabase = Database;
    return *transaction;
}

void TIBScript::ExecuteScript() {
    if (!Database)
        throw db::EIBClientError("Script has no database");
    // The parser keeps a reference to Script, so the lines must stay unchanged while the run
    // lasts.
    parser_.Reset(Script);
    Paused = false;
    inBatch_ = false;
    batch_.clear();
    stats_ = {};
    const auto started = std::chrono::steady_clock::now();
    // Statistics is read at the end, so a SET STATISTICS in the script decides whether the time is
    // kept.
    auto recordTime = [&] {
        if (Statistics)
            stats_.Seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    try {
        // Terminator is read for each statement, so a SET TERM takes effect from the statement
        // after it.
        while (!parser_.Finished() && !Paused)
            Act(parser_.NextStatement(Terminator));
    } catch (...) {
        Paused = true;
        recordTime();
        throw;
    }
    recordTime();
}

void TIBScript::ParseError(const std::string& error) {
    Paused = true;
    if (OnParseError)
        OnParseError(error, parser_.Statement(), parser_.StatementStartLine());
    if (RaiseParseErrors)
        throw EIBScriptParseError(error, parser_.StatementStartLine() + 1);
}

void TIBScript::Act(TIBParseKind kind) {
    if (kind == stmtEMPTY)
        return;
    const std::string& sql = parser_.Statement();
    const std::vector<std::string>& tokens = parser_.Tokens();
    if (inBatch_) {
        const bool select = kind == stmtDML && Upper(tokens[0]) == "SELECT";
        if ((kind == stmtDDL || kind == stmtDML) && !select) {
            batch_.emplace_back(kind, sql);
            return;
        }
        // Only BATCH EXECUTE reaches the switch inside a batch; anything else, a parse error
        // included, is thrown as a client error.
        if (kind != stmtBatchExecute)
            throw db::EIBClientError(kBatchOnly);
    }
    // Empty statements returned earlier; ERR and UNK are not counted either.
    if (Statistics && kind != stmtERR && kind != stmtUNK)
        ++stats_.Statements;
    switch (kind) {
    case stmtDDL:
        ExecuteDDL(sql, true);
        break;
    case stmtDML:
        ExecuteDML(sql);
        break;
    case stmtSET:
        ExecuteSet();
        break;
    case stmtTERM:
        // Classification makes SET TERM exactly three tokens, so tokens[2] is the new terminator.
        Terminator = tokens[2];
        break;
    case stmtCOMMIT:
        EndTransactions(true, false);
        break;
    case stmtROLLBACK:
        EndTransactions(false, false);
        break;
    case stmtCOMMITRetaining:
        EndTransactions(true, true);
        break;
    case stmtROLLBACKRetaining:
        EndTransactions(false, true);
        break;
    case stmtReconnect:
        Database->Close();
        Database->Open();
        break;
    case stmtCONNECT:
        Connect();
        break;
    case stmtCREATE:
        CreateDatabase();
        break;
    case stmtDrop:
        Database->DropDatabase();
        break;
    case stmtINPUT:
        Input();
        break;
    case stmtStartSavepoint:
    case stmtReleaseSavePoint:
        Database->ExecuteImmediate(ScriptTransaction(), sql);
        break;
    // Examples: "ROLLBACK TO sp1" has "TO" at tokens[1], and "ROLLBACK WORK TO SAVEPOINT sp1" has
    // it at tokens[2].
    case stmtRollbackSavePoint:
        // Only ROLLBACK [WORK] TO [SAVEPOINT] name: a plain ROLLBACK WORK would end the transaction
        // behind its owner's back.
        if (Upper(tokens[1]) == "TO" || (tokens.size() > 2 && Upper(tokens[2]) == "TO"))
            Database->ExecuteImmediate(ScriptTransaction(), sql);
        else
            ParseError("Invalid statement");
        break;
    case stmtBatchStart:
        inBatch_ = true;
        batch_.clear();
        break;
    case stmtBatchExecute:
        ExecuteBatch();
        break;
    case stmtERR:
    case stmtUNK:
        ParseError(parser_.Error().empty() ? "Invalid statement" : parser_.Error());
        break;
    case stmtEMPTY:
        break;
    }
}

// Without AutoDDL, the DDL joins the script transaction and stays uncommitted. With it, a failure
// rolls ddlTransaction_ back before rethrowing, so the next DDL starts afresh. A batch passes
// commit false so its DDL shares one transaction.
void TIBScript::ExecuteDDL(const std::string& sql, bool commit) {
    if (!AutoDDL) {
        Database->ExecuteImmediate(ScriptTransaction(), sql);
        return;
    }
    ddlTransaction_.DefaultDatabase = Database;
    try {
        Database->ExecuteImmediate(ddlTransaction_, sql);
        if (commit)
            ddlTransaction_.Commit();
    } catch (...) {
        ddlTransaction_.RollbackQuietly();
        throw;
    }
}

void TIBScript::ExecuteDML(const std::string& sql) {
    dml_.Prepare(*Database, ScriptTransaction(), sql);
    dml_.Execute();
}

void TIBScript::ExecuteSet() {
    const std::vector<std::string>& tokens = parser_.Tokens();
    const std::string what = Upper(tokens[1]);
    // The value is the last token: "SET SQL DIALECT 3" gives "3", "SET AUTODDL off" gives "OFF".
    const std::string value = Upper(tokens.back());
    if (what == "AUTODDL") {
        AutoDDL = value == "ON";
    } else if (what == "STATISTICS") {
        Statistics = value == "ON";
    } else if (what == "NAMES") {
        // Keeps the letter case of tokens[2]; it takes effect only at the script's next CONNECT.
        CharSet = tokens[2];
    } else if (what == "SAVEPOINTS") {
        std::vector<std::string>& params = ScriptTransaction().Params;
        // Any earlier "no_savepoint" is removed first, so OFF leaves exactly one, and every other
        // value leaves none.
        params.erase(std::remove(params.begin(), params.end(), "no_savepoint"), params.end());
        if (value == "OFF")
            params.push_back("no_savepoint");
    } else { // SQL DIALECT n
        if (value != "1" && value != "2" && value != "3")
            return ParseError("Invalid statement");
        // The check above leaves only '1' to '3', giving 1 to 3.
        SQLDialect = value[0] - '0';
        // The connection is reopened only when it is open and its dialect differs.
        if (Database->Connected() && Database->SQLDialect != SQLDialect) {
            Database->Close();
            Database->SQLDialect = SQLDialect;
            Database->Open();
        }
    }
}

void TIBScript::Connect() {
    const std::vector<std::string>& tokens = parser_.Tokens();
    std::vector<std::string> params;
    // Keyword and value pairs follow the name. "CONNECT 'db' USER 'u' PASSWORD 'p'" has six
    // tokens, pairs at 2–3 and 4–5.
    for (std::size_t i = 2; i + 1 < tokens.size(); i += 2) {
        const std::string keyword = Upper(tokens[i]);
        const std::string value = Unquoted(tokens[i + 1]);
        if (keyword == "USER")
            params.push_back("user_name=" + value);
        else if (keyword == "PASSWORD")
            params.push_back("password=" + value);
        else if (keyword == "ROLE")
            params.push_back("user_role=" + value);
        else
            return ParseError("Invalid statement");
    }
    // An odd count means a last keyword without a value, which the loop above left unread.
    if (tokens.size() % 2 != 0)
        return ParseError("Invalid statement");
    if (!CharSet.empty())
        params.push_back("lc_ctype=" + CharSet);
    // The current connection is closed and its parameter list is replaced whole.
    Database->Close();
    Database->SQLDialect = SQLDialect;
    Database->DatabaseName = Unquoted(tokens[1]);
    Database->Params = params;
    Database->Open();
}

void TIBScript::CreateDatabase() {
    const std::vector<std::string>& tokens = parser_.Tokens();
    if (tokens.size() < 3)
        return ParseError("Invalid statement");
    std::vector<std::string> clauses;
    // Pairs the tokens after the name: "USER 'u' PASSWORD 'p' PAGE_SIZE 8192" becomes three
    // clauses with their quotes kept. A trailing odd token stands alone.
    for (std::size_t i = 3; i < tokens.size(); i += 2)
        clauses.push_back(i + 1 < tokens.size() ? tokens[i] + " " + tokens[i + 1] : tokens[i]);
    Database->Close();
    Database->SQLDialect = SQLDialect;
    Database->DatabaseName = Unquoted(tokens[2]);
    Database->CreateDatabase(clauses);
}

void TIBScript::Input() {
    std::string name = parser_.Tokens()[1];
    // Each end loses a quote on its own, so mismatched quotes are removed as well.
    if (!name.empty() && IsQuote(name.front()))
        name.erase(0, 1);
    if (!name.empty() && IsQuote(name.back()))
        name.pop_back();
    std::ifstream in(platform::ResolvePath(name), std::ios::binary);
    if (!in)
        return ParseError("Unable to open file " + name);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // getline splits at LF; dropping a trailing CR makes CR LF files give the same lines.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    parser_.Include(std::move(lines));
}

void TIBScript::EndTransactions(bool commit, bool retaining) {
    // Only transactions that are active are ended. ScriptTransaction throws when the script has no
    // transaction.
    for (db::TIBTransaction* transaction : {&ScriptTransaction(), &ddlTransaction_}) {
        if (!transaction->InTransaction())
            continue;
        if (commit && retaining)
            transaction->CommitRetaining();
        else if (commit)
            transaction->Commit();
        else if (retaining)
            transaction->RollbackRetaining();
        else
            transaction->Rollback();
    }
}

// The statements of a batch block run in order; DDL goes into one DDL transaction committed at the end.
void TIBScript::ExecuteBatch() {
    // The batch is closed and taken out before running, so a failing statement leaves no open
    // batch behind. It also leaves nothing to run again.
    inBatch_ = false;
    const auto statements = std::move(batch_);
    // A moved-from vector has an unspecified state; the clear makes it empty.
    batch_.clear();
    for (const auto& [kind, sql] : statements) {
        if (kind == stmtDDL)
            ExecuteDDL(sql, false);
        else
            ExecuteDML(sql);
    }
    // Without AutoDDL the DDL ran in the script transaction, which is left to COMMIT or the owner.
    if (AutoDDL && ddlTransaction_.InTransaction())
        ddlTransaction_.Commit();
}

} // namespace vadoveru::scripts
