// The throwaway MariaDB server that the `mariadb` ctest fixture starts: where its port and password
// are, for the tests of every platform.
#include <cstdlib>
#include <stdexcept>

#include "support/Mariadb.h"
#include "support/TempDir.h"

namespace vadoveru::test {
namespace {

std::string ServiceDir() {
    const char* binary = std::getenv("VADOVERU_BINARY_DIR");
    if (!binary || !*binary)
        throw std::runtime_error("VADOVERU_BINARY_DIR is not set: run the test through ctest");
    return std::string(binary) + "/services/mariadb";
}

std::string ReadLine(const std::string& path) {
    std::string text = ReadFile(path);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

} // namespace

MariadbServer Mariadb() {
    const std::string dir = ServiceDir();
    MariadbServer server;
    const std::string port = ReadLine(dir + "/port");
    if (port.empty())
        throw std::runtime_error("No MariaDB server is running in " + dir +
                                 " (the test needs the ctest fixture 'mariadb')");
    server.port = static_cast<unsigned>(std::stoul(port));
    server.rootPassword = ReadLine(dir + "/password");
    return server;
}

} // namespace vadoveru::test
