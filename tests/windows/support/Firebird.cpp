// The Firebird test helpers as a Windows program. No Windows Firebird client is available to this
// build (Debian has none), so every helper raises: the tests that need a Firebird database run on
// Linux only, and the Windows run checks the message for a missing client instead.
#include "support/Firebird.h"

#include <stdexcept>

namespace vadoveru::test {

namespace {

[[noreturn]] void NoFirebird() {
    throw std::runtime_error("no Firebird for Windows in this test run (the tests with Firebird databases "
                             "run on Linux)");
}

} // namespace

std::string RunIsql(std::string_view) {
    NoFirebird();
}

void CreateFirebirdDatabase(const std::string&, int) {
    NoFirebird();
}

std::string FirebirdServer::Remote(const std::string& path) const {
    return "127.0.0.1/" + std::to_string(port) + ":" + path;
}

FirebirdServer Firebird() {
    NoFirebird();
}

} // namespace vadoveru::test
