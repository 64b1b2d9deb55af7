// Times the script executor's statement splitter alone on script files, cutting every statement and
// following SET TERM as the executor does, without a database. Usage: ibscript_split [-r RUNS] SCRIPT...
// Prints, per file, its size, the statements cut and the fastest of RUNS runs (default 5).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "scripts/IBSQLParser.h"

namespace {

std::vector<std::string> ReadLines(const char* path, std::size_t& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(2);
    }
    std::vector<std::string> lines;
    bytes = 0;
    for (std::string line; std::getline(in, line);) {
        bytes += line.size() + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

} // namespace

int main(int argc, char** argv) {
    using namespace vadoveru::scripts;
    int runs = 5;
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "-r") {
        runs = std::atoi(argv[2]);
        first = 3;
    }
    if (first >= argc || runs < 1) {
        std::fprintf(stderr, "usage: %s [-r RUNS] SCRIPT...\n", argv[0]);
        return 2;
    }
    for (int f = first; f < argc; ++f) {
        std::size_t bytes = 0;
        const std::vector<std::string> lines = ReadLines(argv[f], bytes);
        double best = 1e300;
        std::size_t statements = 0;
        for (int r = 0; r < runs; ++r) {
            const auto start = std::chrono::steady_clock::now();
            TIBSQLParser parser;
            parser.Reset(lines);
            std::string terminator = ";";
            statements = 0;
            while (!parser.Finished()) {
                const TIBParseKind kind = parser.NextStatement(terminator);
                if (kind == stmtTERM)
                    terminator = parser.Tokens()[2];
                if (kind != stmtEMPTY)
                    ++statements;
                if (kind == stmtERR)
                    break;
            }
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            best = seconds < best ? seconds : best;
        }
        std::printf("%s: %.1f MB, %zu lines, %zu statements, split in %.3f s (fastest of %d)\n", argv[f],
                    static_cast<double>(bytes) / 1e6, lines.size(), statements, best, runs);
    }
    return 0;
}
