#include "scripts/IBSQLParser.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace vadoveru::scripts {

namespace {

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(std::string_view text) {
    std::size_t first = 0, last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return std::string(text.substr(first, last - first));
}

// Consumed text is dropped once it is this long and more than half the buffer.
constexpr std::size_t kCompactAt = 4096;

// The length of the "--" comment at the start of the text: up to the end of its line.
std::size_t LineCommentLength(std::string_view text) {
    const std::size_t end = text.find_first_of("\r\n");
    return end == std::string_view::npos ? text.size() : end;
}

bool OneOf(const std::string& word, std::initializer_list<const char*> choices) {
    for (const char* choice : choices)
        if (word == choice)
            return true;
    return false;
}

} // namespace

TIBParseKind ClassifyStatement(const std::vector<std::string>& tokens) {
    if (tokens.empty())
        return stmtEMPTY;
    const std::size_t count = tokens.size();
    // Keywords are matched in any letter case; names and values keep theirs.
    const std::string t0 = Upper(tokens[0]);
    const std::string t1 = count > 1 ? Upper(tokens[1]) : std::string();
    const std::string t2 = count > 2 ? Upper(tokens[2]) : std::string();
    if (t0 == "COMMIT") {
        if (count == 2 && t1 == "RETAINING")
            return stmtCOMMITRetaining;
        if (count != 2)
            return stmtCOMMIT;
    }
    if (t0 == "ROLLBACK") {
        if (count == 1)
            return stmtROLLBACK;
        if (count == 2 && t1 == "RETAINING")
            return stmtROLLBACKRetaining;
        return stmtRollbackSavePoint;
    }
    if (t0 == "RECONNECT")
        return stmtReconnect;
    if (t0 == "SAVEPOINT")
        return stmtStartSavepoint;
    if (count == 1)
        return stmtERR;
    if (t0 == "BATCH")
        return t1 == "START" ? stmtBatchStart : t1 == "EXECUTE" ? stmtBatchExecute : stmtERR;
    if (t0 == "RELEASE" && t1 == "SAVEPOINT")
        return stmtReleaseSavePoint;
    if (OneOf(t0, {"INSERT", "DELETE", "SELECT", "UPDATE", "EXECUTE", "MERGE"}))
        return stmtDML;
    if (t0 == "INPUT")
        return stmtINPUT;
    if (t0 == "CONNECT")
        return stmtCONNECT;
    if (t0 == "CREATE" && (t1 == "DATABASE" || t1 == "SCHEMA"))
        return stmtCREATE;
    if (t0 == "DROP" && t1 == "DATABASE")
        return stmtDrop;
    // RECREATE takes every object CREATE does (table, view, procedure, trigger, exception, package,
    // package body...): the engine judges the rest, as for CREATE.
    if (OneOf(t0, {"DECLARE", "CREATE", "RECREATE", "ALTER", "GRANT", "REVOKE", "DROP"}))
        return stmtDDL;
    if (t0 == "COMMENT" && t1 == "ON")
        return stmtDDL;
    if (t0 == "SET") {
        if (t1 == "GENERATOR" || (t1 == "STATISTICS" && t2 == "INDEX"))
            return stmtDDL;
        if (t1 == "TERM" && count == 3)
            return stmtTERM;
        if (t1 == "SQL" && count == 4 && t2 == "DIALECT")
            return stmtSET;
        if (OneOf(t1, {"AUTODDL", "STATISTICS", "NAMES", "SAVEPOINTS"}) && count == 3)
            return stmtSET;
    }
    return stmtERR;
}

void TIBSQLParser::Reset(const std::vector<std::string>& lines) {
    lines_ = &lines;
    nextLine_ = 0;
    included_.clear();
    nextIncluded_ = 0;
    ClearBuffer();
    statement_.clear();
    tokens_.clear();
    error_.clear();
    startLine_ = 0;
}

void TIBSQLParser::Include(std::vector<std::string> lines) {
    lines.insert(lines.end(),
                 std::make_move_iterator(included_.begin() + static_cast<std::ptrdiff_t>(nextIncluded_)),
                 std::make_move_iterator(included_.end()));
    included_ = std::move(lines);
    nextIncluded_ = 0;
}

void TIBSQLParser::Consume(std::size_t n) {
    head_ += n;
    if (head_ >= buffer_.size()) {
        ClearBuffer();
    } else if (head_ >= kCompactAt && head_ > buffer_.size() / 2) {
        buffer_.erase(0, head_);
        blankTo_ = blankTo_ > head_ ? blankTo_ - head_ : 0;
        head_ = 0;
    }
}

void TIBSQLParser::ClearBuffer() {
    buffer_.clear();
    head_ = 0;
    blankTo_ = 0;
}

bool TIBSQLParser::MoreLines() const {
    return nextIncluded_ < included_.size() || (lines_ && nextLine_ < lines_->size());
}

// Blanks already seen are not looked at again: the scan goes on where the last one stopped.
bool TIBSQLParser::BufferBlank() const {
    std::size_t i = std::max(blankTo_, head_);
    while (i < buffer_.size() && IsBlank(buffer_[i]))
        ++i;
    blankTo_ = i;
    return i == buffer_.size();
}

bool TIBSQLParser::Finished() const {
    return !MoreLines() && BufferBlank();
}

void TIBSQLParser::ReadLine() {
    buffer_ += "\r\n";
    if (nextIncluded_ < included_.size())
        buffer_ += included_[nextIncluded_++];
    else
        buffer_ += (*lines_)[nextLine_++];
}

void TIBSQLParser::ReadLines() {
    do
        ReadLine();
    while (BufferBlank() && MoreLines());
}

void TIBSQLParser::SkipLeadingBlanks() {
    const std::string_view pending = Pending();
    std::size_t n = 0;
    while (n < pending.size() && IsBlank(pending[n]))
        ++n;
    Consume(n);
}

// Removes blanks and whole comments ("/* */" and "--" to the end of the line) ahead of the
// statement; false when a "/*" comment is never closed.
bool TIBSQLParser::SkipLeadingComments() {
    SkipLeadingBlanks();
    for (;;) {
        // The statement, or the comment never closed, begins on the last script line read (not
        // while reading an included file).
        if (nextIncluded_ >= included_.size())
            startLine_ = nextLine_ ? nextLine_ - 1 : 0;
        const std::string_view opening = Pending().substr(0, 2);
        if (opening == "--") {
            // The buffer always ends at the end of a line, so the comment is whole.
            Consume(LineCommentLength(Pending()));
        } else if (opening == "/*") {
            // The search for the comment's end goes on after each line read where the last one stopped.
            std::size_t from = 2, close;
            while ((close = Pending().find("*/", from)) == std::string_view::npos) {
                if (!MoreLines())
                    return false;
                from = std::max<std::size_t>(from, Pending().size() - 1);
                ReadLine();
            }
            Consume(close + 2);
        } else {
            break;
        }
        SkipLeadingBlanks();
        if (Pending().empty() && MoreLines()) {
            ReadLines();
            SkipLeadingBlanks();
        }
    }
    return true;
}

// Ends the token that runs from the buffer's start to `at`, taking the blanks after it along.
void TIBSQLParser::EndToken(std::size_t at) {
    const std::string_view pending = Pending();
    while (at < pending.size() && IsBlank(pending[at]))
        ++at;
    const std::string_view text = pending.substr(0, at);
    statement_ += text;
    const std::string token = Trim(text);
    Consume(at);
    if (!token.empty())
        AddToken(token);
}

void TIBSQLParser::AddToken(const std::string& token) {
    const std::string upper = Upper(token);
    if (blockMode_ && upper == "END;") {
        tokens_.push_back("END");
        tokens_.push_back(";");
    } else if (blockMode_ && tokens_.size() == 3 && Upper(tokens_[0]) == "ALTER" &&
               Upper(tokens_[1]) == "TRIGGER" && (upper == "ACTIVE;" || upper == "INACTIVE;")) {
        tokens_.push_back(upper.substr(0, upper.size() - 1));
        tokens_.push_back(";");
    } else {
        tokens_.push_back(token);
    }
    // Procedure and trigger bodies written without SET TERM hold ";" of their own.
    if (tokens_.size() == 2 && terminator_ == ";" && OneOf(Upper(tokens_[0]), {"CREATE", "ALTER"}) &&
        OneOf(Upper(tokens_[1]), {"PROCEDURE", "TRIGGER"}))
        blockMode_ = true;
}

bool TIBSQLParser::BlockEnded() const {
    const std::size_t n = tokens_.size();
    if (n >= 2 && tokens_[n - 2] == "END" && tokens_[n - 1] == ";")
        return true;
    return n == 5 && Upper(tokens_[0]) == "ALTER" && Upper(tokens_[1]) == "TRIGGER" &&
           (tokens_[3] == "ACTIVE" || tokens_[3] == "INACTIVE") && tokens_[4] == ";";
}

TIBParseKind TIBSQLParser::NextStatement(const std::string& terminator) {
    tokens_.clear();
    statement_.clear();
    error_.clear();
    blockMode_ = false;
    terminator_ = terminator;
    if (BufferBlank() && MoreLines())
        ReadLines();
    if (!SkipLeadingComments()) {
        ClearBuffer();
        error_ = "Invalid Comment";
        return stmtERR;
    }

    bool inSingle = false, inDouble = false, inComment = false;
    std::size_t i = 0;
    auto finishBlock = [this] {
        const std::size_t semicolon = statement_.rfind(';');
        if (semicolon != std::string::npos)
            statement_.erase(semicolon);
        if (Pending().substr(0, 1) == "\r")
            Consume(1);
        return ClassifyStatement(tokens_);
    };
    for (;;) {
        const std::string_view pending = Pending(); // valid until the buffer changes
        if (i >= pending.size()) {
            // The end of a line ends a token unless a quote or a comment is still open.
            if (!inSingle && !inDouble && !inComment && i > 0) {
                EndToken(i);
                i = 0;
                if (blockMode_ && BlockEnded())
                    return finishBlock();
            }
            if (!MoreLines())
                break;
            ReadLines();
            continue;
        }
        const char c = pending[i];
        if (inComment) {
            if (pending.compare(i, 2, "*/") == 0) {
                inComment = false;
                i += 2;
            } else {
                ++i;
            }
            continue;
        }
        if (!inSingle && !inDouble && pending.compare(i, 2, "/*") == 0) {
            inComment = true;
            i += 2;
            continue;
        }
        if (!inSingle && !inDouble && pending.compare(i, 2, "--") == 0) {
            // A comment to the end of the line ends the token before it. It stays in the statement
            // text but is no token, and quotes, "/*" and the terminator inside it do nothing.
            EndToken(i);
            i = 0;
            if (blockMode_ && BlockEnded())
                return finishBlock();
            const std::string_view comment = Pending();
            const std::size_t length = LineCommentLength(comment);
            statement_ += comment.substr(0, length);
            Consume(length);
            continue;
        }
        if ((c == '\'' && !inDouble) || (c == '"' && !inSingle)) {
            bool& flag = c == '\'' ? inSingle : inDouble;
            flag = !flag;
            ++i;
            if (!flag) {
                EndToken(i);
                i = 0;
                if (blockMode_ && BlockEnded())
                    return finishBlock();
            }
            continue;
        }
        if (!inSingle && !inDouble) {
            if (!blockMode_ && !terminator.empty() &&
                pending.compare(i, terminator.size(), terminator) == 0) {
                const std::string_view piece = pending.substr(0, i);
                statement_ += piece;
                const std::string last = Upper(Trim(piece));
                Consume(i + terminator.size());
                if (!last.empty())
                    tokens_.push_back(last);
                return ClassifyStatement(tokens_);
            }
            if (c == ' ') {
                EndToken(i);
                i = 0;
                if (blockMode_ && BlockEnded())
                    return finishBlock();
                continue;
            }
        }
        ++i;
    }
    // The lines ran out: what was gathered is the statement.
    statement_ += Pending();
    const std::string last = Trim(Pending());
    ClearBuffer();
    if (!last.empty())
        tokens_.push_back(last);
    return ClassifyStatement(tokens_);
}

} // namespace vadoveru::scripts
