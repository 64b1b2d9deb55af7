/*
 * Helpers for tests that need a Firebird database. RunIsql writes a SQL script to a temporary
 * file, runs the isql-fb client on it and returns its combined output, or throws when the client
 * cannot start or exits nonzero. CreateFirebirdDatabase builds a database through RunIsql.
 * Firebird() finds the test server started outside the test process by reading its port from a
 * file under VADOVERU_BINARY_DIR.
 */
#include "support/Firebird.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <sys/wait.h>

#include "support/TempDir.h"

namespace vadoveru::test {

std::string RunIsql(std::string_view script) {
    TempDir dir;
    const std::string input = dir.Write("script.sql", script);
    // 2>&1 merges the client's errors into the captured output, which the failure message then
    // carries.
    const std::string command = "isql-fb -q -b -i '" + input + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot start isql-fb");
    std::string output;
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        output.append(chunk, n);
    // pclose returns the wait status, so any nonzero exit or a kill by signal throws.
    const int status = ::pclose(pipe);
    if (status != 0)
        throw std::runtime_error("isql-fb failed (status " + std::to_string(status) + "): " + output);
    return output;
}

void CreateFirebirdDatabase(const std::string& path, int dialect) {
    RunIsql("SET SQL DIALECT " + std::to_string(dialect) + ";\nCREATE DATABASE '" + path +
            "' USER 'ROOT' PASSWORD '418637';\n");
}

std::string FirebirdServer::Remote(const std::string& path) const {
    return "127.0.0.1/" + std::to_string(port) + ":" + path;
}

FirebirdServer Firebird() {
    const char* binary = std::getenv("VADOVERU_BINARY_DIR");
    if (!binary)
        throw std::runtime_error("VADOVERU_BINARY_DIR is not set: run the test through ctest");
    const std::string dir = std::string(binary) + "/services/firebird";
    const std::string port = ReadFile(dir + "/port");
    // An empty port reading is taken to mean the server is not running.
    if (port.empty())
        throw std::runtime_error("the private Firebird server is not running (fixture firebird-server, " +
                                 dir + ")");
    FirebirdServer server;
    server.port = static_cast<unsigned>(std::stoul(port));
    server.dataDir = dir + "/data";
    return server;
}

} // namespace vadoveru::test

// The embedded engine loads ICU, whose tables stay allocated until the process ends: under
// LeakSanitizer those are the engine's, not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libicuuc.so\n";
}
