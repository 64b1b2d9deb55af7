// A released script as the script runner hands it to the executor: the text field's lines, lines
// holding "COMMIT WORK" blanked, then every statement cut and classified in a loop that follows
// SET TERM, takes INPUT's lines in and stops at a parse error, as the executor's main loop does.
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "db/BdeField.h"
#include "scripts/IBSQLParser.h"

namespace {

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vadoveru;
    const bde::TField field("texto", std::string(reinterpret_cast<const char*>(data), size));
    std::vector<std::string> lines = field.AsLines();
    for (std::string& line : lines)
        if (Upper(line).find("COMMIT WORK") != std::string::npos)
            line = " ";

    scripts::TIBSQLParser parser;
    parser.Reset(lines);
    std::string terminator = ";";
    std::size_t statements = 0, included = 0;
    while (!parser.Finished()) {
        const scripts::TIBParseKind kind = parser.NextStatement(terminator);
        const std::vector<std::string>& tokens = parser.Tokens();
        for (const std::string& token : tokens)
            if (token.empty() || token.starts_with("--"))
                __builtin_trap(); // tokens are trimmed and never empty; a "--" comment is no token
        if (kind == scripts::stmtTERM)
            terminator = tokens.at(2);
        if (kind == scripts::stmtINPUT && included++ < 4) // the included file's lines
            parser.Include({"insert into t values ('" + tokens.at(1) + "');", "/* included */ commit;"});
        if (kind == scripts::stmtERR)
            break;
        // Each statement takes at least one byte or one line, so the loop ends.
        if (++statements > size + lines.size() + 4 * 2 + 1)
            __builtin_trap();
    }
    return 0;
}
