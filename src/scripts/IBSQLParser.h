#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vadoveru::scripts {

// Statement kinds, in the order the executor defines them.
enum TIBParseKind {
    stmtDDL,
    stmtDML,
    stmtSET,
    stmtCONNECT,
    stmtDrop,
    stmtCREATE,
    stmtINPUT,
    stmtUNK,
    stmtEMPTY,
    stmtTERM,
    stmtERR,
    stmtCOMMIT,
    stmtROLLBACK,
    stmtReconnect,
    stmtRollbackSavePoint,
    stmtReleaseSavePoint,
    stmtStartSavepoint,
    stmtCOMMITRetaining,
    stmtROLLBACKRetaining,
    stmtBatchStart,
    stmtBatchExecute
};

// The kind of a statement from its tokens (first match of the classification table wins).
TIBParseKind ClassifyStatement(const std::vector<std::string>& tokens);

// Cuts a script, given as lines, into statements. Lines enter a work buffer as CR LF followed by the
// line; lines of an included file are read before the rest of the script. The time taken grows in
// step with the script's size: every byte is looked at a bounded number of times.
class TIBSQLParser {
public:
    // Starts over on these lines (kept by reference: the owner's list), with no included lines.
    void Reset(const std::vector<std::string>& lines);
    // Nothing is left: no script or included lines and only blanks in the buffer.
    bool Finished() const;
    // Cuts the next statement, ended by the terminator (compared case-sensitively), and classifies it.
    // Leading "/* */" and "--" comments are skipped; a "/*" comment left open when the lines run out
    // gives stmtERR with the error "Invalid Comment".
    TIBParseKind NextStatement(const std::string& terminator);
    // Lines read before the rest of the script, ahead of any included lines not yet read.
    void Include(std::vector<std::string> lines);

    const std::string& Statement() const { return statement_; }
    const std::vector<std::string>& Tokens() const { return tokens_; }
    const std::string& Error() const { return error_; } // parse error of the last statement, if any
    // Index of the script line at which the last statement began, after its leading comments.
    std::size_t StatementStartLine() const { return startLine_; }

private:
    bool MoreLines() const;
    bool BufferBlank() const;
    void ReadLine();
    void ReadLines();
    bool SkipLeadingComments();
    void SkipLeadingBlanks();
    void EndToken(std::size_t at);
    void AddToken(const std::string& token);
    bool BlockEnded() const;

    // The unconsumed text of the work buffer. Consumed text is dropped from the front in bulk, so the
    // rest is not moved for every token.
    std::string_view Pending() const { return std::string_view(buffer_).substr(head_); }
    void Consume(std::size_t n);
    void ClearBuffer();

    const std::vector<std::string>* lines_ = nullptr;
    std::size_t nextLine_ = 0;
    std::vector<std::string> included_;
    std::size_t nextIncluded_ = 0;
    std::string buffer_;
    std::size_t head_ = 0;            // where the unconsumed text starts in buffer_
    mutable std::size_t blankTo_ = 0; // buffer_ from head_ up to here is known to be blanks
    std::string statement_;
    std::vector<std::string> tokens_;
    std::string error_;
    std::size_t startLine_ = 0;
    bool blockMode_ = false;
    std::string terminator_;
};

} // namespace vadoveru::scripts
