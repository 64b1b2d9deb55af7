#include "support/Mariadb.h"

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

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

std::string RunMariadbSql(std::string_view sql, const std::string& database) {
    const MariadbServer server = Mariadb();
    TempDir temp;
    const std::string input = temp.Write("input.sql", sql);
    const std::string command = "mariadb --no-defaults --protocol=tcp --default-character-set=latin1 --batch "
                                "--skip-column-names -h " +
                                server.host + " -P " + std::to_string(server.port) + " -u " +
                                server.rootUser + " '-p" + server.rootPassword + "' " +
                                (database.empty() ? "" : "'" + database + "'") + " <'" + input + "' >'" +
                                temp.File("out") + "' 2>'" + temp.File("err") + "'";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("mariadb client failed: " + ReadFile(temp.File("err")));
    return ReadFile(temp.File("out"));
}

std::string CreateMariadbDatabase(std::string_view prefix) {
    const std::string name = std::string(prefix) + "_" + std::to_string(::getpid());
    RunMariadbSql("DROP DATABASE IF EXISTS " + name + "; CREATE DATABASE " + name + ";");
    return name;
}

} // namespace vadoveru::test
